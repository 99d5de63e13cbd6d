// The HUD's own control panel: transparency slider, auto-start check box and the settings,
// tray and quit buttons. One design in the narrow and the wide size.
#pragma once

#include "state/state.h"
#include "ui/hud/layout_rules.h"

#include <cstdint>
#include <string>

namespace vorix::ui::hud {

inline constexpr const char* kSettingsLogTarget = "vorix_system_monitor::ui::hud::settings_controls";

// `variant` is the layout being drawn: Narrow or Wide.
void system_status_controls(app::AppState& state, float opacity, HudLayout variant);

void transparency_slider(float& opacity_setting, HudLayout variant);
// Calls the auto-start setter on a change; a failure to switch it on is logged and the check
// box goes back off, so it never shows on while Windows would not start the program.
void auto_start_checkbox(bool& auto_start, HudLayout variant);
void hud_action_buttons(app::AppState& state, float opacity, HudLayout variant);

// The value text of the transparency slider.
std::string transparency_value_text(float value);
// Fill alpha of the three buttons: min(opacity × 1.1, 1) × 255, fraction dropped.
std::uint8_t action_button_alpha(float opacity);

}  // namespace vorix::ui::hud
