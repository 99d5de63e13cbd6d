// Bodies of the small status panels (memory, network, uptime, displays and FPS, battery) and
// the value texts of the power panel's rows.
#pragma once

#include "sensors/monitors/types.h"
#include "sensors/network/types.h"
#include "sensors/power/types.h"
#include "sensors/snapshot.h"
#include "sensors/uptime/types.h"
#include "ui/toolkit/colour.h"
#include "ui/toolkit/layout.h"

#include <cstdint>
#include <string>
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

// ---- texts and colours the bodies show

struct ColouredText {
    std::string text;
    toolkit::Color colour;

    bool operator==(const ColouredText&) const = default;
};

// "Ping: 12 ms" green below 50, orange below 120, red from 120; "Ping: Timeout" grey-blue.
ColouredText ping_label(const sensors::network::PingResult& ping);

// "CHARGING" green; else "AC CONNECTED" or "DISCHARGING", red below 20 % and cyan otherwise.
ColouredText battery_state(const sensors::power::BatteryInfo& battery);
// "Remaining: 1h 2m".
std::string battery_remaining_text(std::uint32_t seconds);

// "Display 2 [Main]:" for the 0-based index.
std::string display_label(std::size_t index, bool primary);

// The power rows' readings: the template applied to a number, else the reading's text form.
std::string cpu_power_text(const sensors::power::PowerInfo& power);   // "{:.1} W"
std::string gpu_power_text(const sensors::power::PowerInfo& power);   // "{:.1} W"
std::string total_power_text(const sensors::power::PowerInfo& power); // "~{:.0} W"

}  // namespace vorix::ui::hud
