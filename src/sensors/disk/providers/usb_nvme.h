// Disk provider for NVMe drives behind USB bridges: the NVMe health log page through the vendor
// pass-through commands of the ASMedia, JMicron and Realtek bridges.
#pragma once

#include "sensors/disk/device_io.h"
#include "sensors/disk/provider.h"

#include <string_view>

namespace vorix::sensors::disk::providers {

class UsbNvmeBridgeProvider final : public provider::DiskProvider {
public:
    explicit UsbNvmeBridgeProvider(device::DeviceOpener& opener = device::system_device_opener()) : opener_(opener) {}

    std::string_view name() const override;
    bool supports(const PhysicalDiskInfo& disk) const override;
    provider::ReadResult read(const PhysicalDiskInfo& disk) const override;

private:
    device::DeviceOpener& opener_;
};

}  // namespace vorix::sensors::disk::providers
