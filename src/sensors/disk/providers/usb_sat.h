// Disk provider for USB and removable disks behind SATA bridges: the storage temperature
// properties, then SMART READ DATA wrapped in the SAT ATA PASS-THROUGH commands and the vendor
// commands of common bridge chips.
#pragma once

#include "sensors/disk/device_io.h"
#include "sensors/disk/provider.h"

#include <string_view>

namespace vorix::sensors::disk::providers {

class UsbSatBridgeProvider final : public provider::DiskProvider {
public:
    explicit UsbSatBridgeProvider(device::DeviceOpener& opener = device::system_device_opener()) : opener_(opener) {}

    std::string_view name() const override;
    bool supports(const PhysicalDiskInfo& disk) const override;
    provider::ReadResult read(const PhysicalDiskInfo& disk) const override;

private:
    device::DeviceOpener& opener_;
};

}  // namespace vorix::sensors::disk::providers
