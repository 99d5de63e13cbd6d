// The setup screen ("◈ SYSTEM DISPLAY & OPACITY CONFIGURATION"): a dimmed backdrop over the
// whole window, a centred panel with header, instructions, the six scrolling sections and the
// footer buttons. It chooses the monitor, the opacity, the SMART schedule and the temperature
// graphs. While no monitor has been confirmed the OK button is its only way out.
#pragma once

#include "state/state.h"
#include "ui/toolkit/recorder.h"

#include <string>

namespace vorix::ui::setup {

inline constexpr const char* kLogTarget = "vorix_system_monitor::ui::setup::monitor_selection";

// Draws the screen for this frame in a foreground area over the whole window. `apply` must be
// false on entry; it is true on return exactly when the OK button was pressed in this frame
// (the screen has then closed itself and saved).
void show_setup_screen(app::AppState& state, float& opacity, bool& apply);

// The panel for a screen rectangle: the screen less 40 on each axis, at most 720 × 620, centred.
toolkit::Rect setup_panel_rect(const toolkit::Rect& screen);
// Maximum height of the scrolling sections for the panel's inner height.
float setup_scroll_height(float inner_height);

void setup_panel(const toolkit::Rect& screen, app::AppState& state, const toolkit::Rect& panel, float& opacity,
                 bool& apply);
void setup_content(app::AppState& state, const toolkit::Rect& inner, float& opacity, bool& apply);
void setup_header(app::AppState& state);
void setup_sections(app::AppState& state, float& opacity);
void setup_footer_buttons(bool& apply, app::AppState& state);

// Closes the screen: clears show_setup, saves the configuration, and asks for a first SMART
// report when monitoring is on, none is held and no probe is running.
void finish_setup(app::AppState& state);

// Value texts of the SMART interval and opacity sliders.
std::string format_minutes_label(double value);
std::string format_percent_label(double value);

}  // namespace vorix::ui::setup
