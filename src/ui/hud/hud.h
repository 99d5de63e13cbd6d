// The HUD's content area, drawn anew every frame from the application state: the compact,
// wide or narrow layout and their panels.
#pragma once

#include "platform/windows/window.h"
#include "state/state.h"
#include "ui/hud/alerts.h"
#include "ui/hud/layout_rules.h"

namespace vorix::ui::hud {

// Picks the layout for the available width and draws it. `opacity` is the frame's opacity,
// already bounded to 0.1..1.0.
void draw_hud(app::AppState& state, float opacity);

// The layout draw_hud picks for an area `width` wide before any scroll bar of its own.
HudLayout current_hud_layout(const app::AppState& state, float width);

// The scale the HUD of this configuration draws at in a window placed as given (hud_draw_scale
// with the configuration's layout facts and the style's scroll bar).
float hud_draw_scale(const config::WidgetConfig& config, const platform::windows::WindowPlacement& placement);

void draw_compact_layout(app::AppState& state);
// The row of three columns.
void draw_wide_layout(app::AppState& state, float opacity);
void wide_left_column(app::AppState& state, const AlertFlags& alerts, float opacity);
void wide_center_column(app::AppState& state, const AlertFlags& alerts, float opacity,
                        const WideColumns& columns);
void wide_right_column(app::AppState& state, const AlertFlags& alerts, float opacity);
// The scroll area of panels.
void draw_narrow_layout(app::AppState& state, float opacity);

}  // namespace vorix::ui::hud
