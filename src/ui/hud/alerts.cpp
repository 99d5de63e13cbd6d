#include "ui/hud/alerts.h"

#include <algorithm>

namespace vorix::ui::hud {

namespace {

bool reading_at_least(const sensors::SensorF32& reading, float level) {
    return reading.has_value() && reading.value() >= level;
}

bool low_disk(const app::AppState& s, float level) {
    const auto& monitored = s.config.monitored_disks;
    for (const sensors::disk::DriveInfo& drive : s.drives) {
        if (!monitored.empty() &&
            std::find(monitored.begin(), monitored.end(), drive.mount_point) == monitored.end())
            continue;
        if (drive.available_gb < level) return true;
    }
    return false;
}

}  // namespace

AlertFlags evaluate_alerts(const app::AppState& s) {
    const config::AlertThresholds& t = s.config.alert_thresholds;
    AlertFlags f;
    if (!t.enabled) return f;
    f.cpu_temp = reading_at_least(s.cpu.temperature, t.cpu_temp_warning);
    f.gpu_temp = reading_at_least(s.gpu.nvidia.temperature, t.gpu_temp_warning);
    f.cpu_usage = s.cpu.usage >= t.cpu_usage_warning;
    f.gpu_usage = s.gpu.usage >= t.gpu_usage_warning;
    f.ram_usage = s.memory.usage_percent >= t.ram_usage_warning;
    f.vram_usage = s.gpu.nvidia.vram_usage_percent >= t.vram_usage_warning;
    f.disk_free = low_disk(s, t.disk_free_gb_warning);
    f.battery_low = s.battery.present && !s.battery.charging && !s.battery.on_ac &&
                    s.battery.percent <= t.battery_low_pct;
    return f;
}

}  // namespace vorix::ui::hud
