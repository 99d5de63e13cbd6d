// Bodies of the small status panels (memory, network, uptime, displays and FPS, battery) and
// the value texts of the power panel's rows.
#pragma once

#include "sensors/monitors/types.h"
#include "sensors/network/types.h"
#include "sensors/power/types.h"
#include "sensors/snapshot.h"
#include "sensors/uptime/types.h"
#include "ui/toolkit/layout.h"

#include <vector>

namespace vorix::ui::hud {

void draw_memory_panel(const sensors::MemorySnapshot& memory);
void draw_network_panel(const sensors::network::NetworkSnapshot& network);
void draw_uptime_panel(const sensors::uptime::UptimeInfo& uptime);
void draw_display_fps_panel(const std::vector<sensors::monitors::MonitorRate>& monitors);
// Draws nothing when no battery is present.
void draw_battery_panel(const sensors::power::BatteryInfo& battery);

// Right parts of the power panel's rows.
void cpu_power_value(toolkit::RowSide& ui, const sensors::power::PowerInfo& power);
void gpu_power_value(toolkit::RowSide& ui, const sensors::power::PowerInfo& power);
void total_power_value(toolkit::RowSide& ui, const sensors::power::PowerInfo& power);

}  // namespace vorix::ui::hud
