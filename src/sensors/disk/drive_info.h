// One mounted volume of the drive list. It carries no drive letter: readers take it from
// mount_point.
#pragma once

#include "sensors/disk/health_status.h"
#include "sensors/sensor_value.h"

#include <string>

namespace vorix::sensors::disk {

struct DriveInfo {
    std::string name;           // volume label, or the mount point when the label is empty
    std::string mount_point;    // e.g. C:\ (backslash)
    SensorValue<float> temperature;  // degrees C
    float total_gb = 0.0f;      // GiB
    float used_gb = 0.0f;
    float available_gb = 0.0f;
    float usage_percent = 0.0f;  // 0 to 100
    float read_rate_mb_s = 0.0f;   // nothing measures it: always 0
    float write_rate_mb_s = 0.0f;  // likewise
    HealthStatus health = HealthStatus::Unavailable;

    bool operator==(const DriveInfo&) const = default;
};

}  // namespace vorix::sensors::disk
