#include "sensors/power/power.h"

namespace vorix::sensors::power {

BatteryInfo battery_from_status(const std::optional<PowerStatus>& status) {
    if (!status) return {};
    const std::uint8_t flag = status->battery_flag;
    // 255 is "status unknown", not a set of bits: it says nothing about the battery being
    // absent or charging.
    const bool flag_known = flag != kBatteryFlagUnknown;
    if ((flag_known && (flag & kBatteryFlagNoBattery)) || status->battery_life_percent == 255) return {};
    BatteryInfo info;
    info.present = true;
    info.percent = static_cast<float>(status->battery_life_percent);
    info.on_ac = status->ac_line_status == 1;
    info.charging = flag_known && (flag & kBatteryFlagCharging) != 0;
    if (status->battery_life_time != 0xFFFFFFFFu) info.remaining_seconds = status->battery_life_time;
    return info;
}

BatteryInfo read_battery(PowerStatusReader& reader) { return battery_from_status(reader.read()); }

PowerInfo combine_power_readings(const SensorValue<float>& cpu_power, const SensorValue<float>& gpu_power) {
    PowerInfo info;
    info.cpu_power_w = cpu_power;
    info.gpu_power_w = gpu_power;
    if (cpu_power.has_value() || gpu_power.has_value()) {
        float total = 0.0f;
        if (cpu_power.has_value()) total += cpu_power.value();
        if (gpu_power.has_value()) total += gpu_power.value();
        info.total_power_w = SensorValue<float>::of(total + kRestOfSystemWatts);
    } else {
        info.total_power_w = SensorValue<float>::error("Sensors Not Available");
    }
    return info;
}

}  // namespace vorix::sensors::power
