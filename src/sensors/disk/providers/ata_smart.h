// Disk provider for ATA and SATA disks: SMART READ DATA through IOCTL_ATA_PASS_THROUGH, parsed into
// temperature, wear and health.
#pragma once

#include "sensors/disk/device_io.h"
#include "sensors/disk/provider.h"

#include <string_view>

namespace vorix::sensors::disk::providers {

class AtaSmartProvider final : public provider::DiskProvider {
public:
    explicit AtaSmartProvider(device::DeviceOpener& opener = device::system_device_opener()) : opener_(opener) {}

    std::string_view name() const override;
    bool supports(const PhysicalDiskInfo& disk) const override;
    provider::ReadResult read(const PhysicalDiskInfo& disk) const override;

private:
    device::DeviceOpener& opener_;
};

}  // namespace vorix::sensors::disk::providers
