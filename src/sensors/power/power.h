// Battery state and the power estimate.
#pragma once

#include "sensors/power/types.h"

#include <cstdint>
#include <optional>

namespace vorix::sensors::power {

// The system power status fields as the system reports them.
struct PowerStatus {
    std::uint8_t ac_line_status = 255;        // 0 offline, 1 online, 255 unknown
    std::uint8_t battery_flag = 255;          // bit flags; 255 unknown
    std::uint8_t battery_life_percent = 255;  // 255 unknown
    std::uint32_t battery_life_time = 0xFFFFFFFF;  // seconds; all ones unknown
};

inline constexpr std::uint8_t kBatteryFlagCharging = 8;
inline constexpr std::uint8_t kBatteryFlagNoBattery = 128;
inline constexpr std::uint8_t kBatteryFlagUnknown = 255;

class PowerStatusReader {
public:
    virtual ~PowerStatusReader() = default;
    // Empty when the query fails.
    virtual std::optional<PowerStatus> read() = 0;
};

BatteryInfo battery_from_status(const std::optional<PowerStatus>& status);
BatteryInfo read_battery(PowerStatusReader& reader);

// Watts the rest of the system is assumed to draw.
inline constexpr float kRestOfSystemWatts = 18.0f;
PowerInfo combine_power_readings(const SensorValue<float>& cpu_power, const SensorValue<float>& gpu_power);

}  // namespace vorix::sensors::power
