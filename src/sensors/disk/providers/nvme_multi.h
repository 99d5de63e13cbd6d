// Disk provider for NVMe disks: the two storage temperature properties, then the NVMe SMART /
// Health Information log page through the protocol-specific property query.
#pragma once

#include "sensors/disk/device_io.h"
#include "sensors/disk/provider.h"

#include <string_view>

namespace vorix::sensors::disk::providers {

class NvmeMultiProvider final : public provider::DiskProvider {
public:
    explicit NvmeMultiProvider(device::DeviceOpener& opener = device::system_device_opener()) : opener_(opener) {}

    std::string_view name() const override;
    bool supports(const PhysicalDiskInfo& disk) const override;
    provider::ReadResult read(const PhysicalDiskInfo& disk) const override;

private:
    device::DeviceOpener& opener_;
};

}  // namespace vorix::sensors::disk::providers
