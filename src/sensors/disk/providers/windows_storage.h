// Disk provider for Windows storage temperature: the device and adapter temperature properties of
// the storage property query. Opens the disk without access rights, so it works unelevated.
#pragma once

#include "sensors/disk/device_io.h"
#include "sensors/disk/provider.h"

#include <string_view>

namespace vorix::sensors::disk::providers {

class WindowsStorageProvider final : public provider::DiskProvider {
public:
    explicit WindowsStorageProvider(device::DeviceOpener& opener = device::system_device_opener()) : opener_(opener) {}

    std::string_view name() const override;
    bool supports(const PhysicalDiskInfo& disk) const override;
    provider::ReadResult read(const PhysicalDiskInfo& disk) const override;

private:
    device::DeviceOpener& opener_;
};

}  // namespace vorix::sensors::disk::providers
