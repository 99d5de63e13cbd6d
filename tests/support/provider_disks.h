// Disks as enumeration would describe them, for provider tests.
#pragma once

#include "sensors/disk/records.h"

#include <string>

namespace vorix::test {

// The device path of provider_disk().
inline constexpr const char* kProviderDiskPath = R"(\\.\PhysicalDrive2)";

inline sensors::disk::PhysicalDiskInfo provider_disk(std::string bus_type, uint32_t bus_type_code,
                                                     std::string internal_protocol = "", bool removable = false) {
    sensors::disk::PhysicalDiskInfo d;
    d.disk_number = 2;
    d.device_path = kProviderDiskPath;
    d.drive_letters = {'E'};
    d.model = "Test Disk 1TB";
    d.serial_number = "SN0001";
    d.firmware_revision = "1.0";
    d.bus_type = std::move(bus_type);
    d.bus_type_code = bus_type_code;
    d.internal_protocol = std::move(internal_protocol);
    d.removable = removable;
    return d;
}

}  // namespace vorix::test
