// Battery state and the estimate of the power draw.
#pragma once

#include "sensors/sensor_value.h"

#include <cstdint>
#include <optional>

namespace vorix::sensors::power {

struct BatteryInfo {
    std::optional<std::uint32_t> remaining_seconds;  // absent when unknown
    float percent = 0.0f;                            // 0 to 100
    bool present = false;                            // a battery reports valid data
    bool on_ac = false;
    bool charging = false;

    bool operator==(const BatteryInfo&) const = default;
};

struct PowerInfo {
    SensorValue<float> cpu_power_w;
    SensorValue<float> gpu_power_w;
    SensorValue<float> total_power_w;  // estimate including the rest of the system

    bool operator==(const PowerInfo&) const = default;
};

}  // namespace vorix::sensors::power
