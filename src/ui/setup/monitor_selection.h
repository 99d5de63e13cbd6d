// The setup screen's six sections: the desktop's monitor topology (a click chooses the
// monitor), the chosen monitor's properties, the HUD opacity, the SMART schedule, the
// temperature graphs switch (which restarts the program elevated when it must) and the version
// notes. Each is a heading over a framed box.
#pragma once

#include "state/state.h"
#include "display/enumeration.h"
#include "ui/toolkit/recorder.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vorix::ui::setup {

void display_topology_section(app::AppState& state);
void active_monitor_section(app::AppState& state);
void opacity_section(app::AppState& state, float& opacity);
void smart_config_section(app::AppState& state, float& opacity);
void temperature_graphs_section(app::AppState& state, float& opacity);
void version_section(app::AppState& state, float& opacity);

void active_monitor_details(const app::AppState& state, const display::enumeration::MonitorInfo& monitor);
// The temperature graphs check box and what switching it does.
void temperature_graphs_toggle(app::AppState& state);

// Where each monitor's box goes on a topology surface: the desktop's bounding box scaled by
// one factor to fit the surface less a 16-point margin, centred.
std::vector<toolkit::Rect> topology_boxes(const std::vector<display::enumeration::MonitorInfo>& monitors,
                                          const toolkit::Rect& surface);

// The SMART interval for a slider value: the nearest multiple of 5 (halves away from zero),
// kept within 5..60.
std::uint32_t snap_interval_minutes(float value);
// The opacity for a slider value: the nearest multiple of 0.05 within 0.2..1.0.
float snap_opacity(float value);

// Chooses the monitor at list position i: the setup index and the saved choice (index, device
// name, hardware id); nothing is saved here.
void choose_monitor(app::AppState& state, std::size_t i);

}  // namespace vorix::ui::setup
