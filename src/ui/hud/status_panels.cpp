#include "ui/hud/status_panels.h"

namespace vorix::ui::hud {

// Not drawn yet.
void draw_memory_panel(const sensors::MemorySnapshot&) {}
void draw_network_panel(const sensors::network::NetworkSnapshot&) {}
void draw_uptime_panel(const sensors::uptime::UptimeInfo&) {}
void draw_display_fps_panel(const std::vector<sensors::monitors::MonitorRate>&) {}
void draw_battery_panel(const sensors::power::BatteryInfo&) {}
void cpu_power_value(toolkit::RowSide&, const sensors::power::PowerInfo&) {}
void gpu_power_value(toolkit::RowSide&, const sensors::power::PowerInfo&) {}
void total_power_value(toolkit::RowSide&, const sensors::power::PowerInfo&) {}

}  // namespace vorix::ui::hud
