// The HUD's own control panel: transparency slider, auto-start check box and the settings,
// tray and quit buttons. One design in the narrow and the wide size.
#pragma once

#include "app/state.h"
#include "ui/hud/layout_rules.h"

namespace vorix::ui::hud {

// `variant` is the layout being drawn: Narrow or Wide.
void system_status_controls(app::AppState& state, float opacity, HudLayout variant);

}  // namespace vorix::ui::hud
