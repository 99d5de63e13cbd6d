// The windowed HUD: a translucent rounded background over the whole window, a thin cyan
// border with corner brackets, a 32-point title bar (title, version, drag area, hide, mode,
// always-on-top and click-through buttons) and the HUD below it. In fullscreen mode the
// central panel runs hud_content_closure directly and none of this is drawn.
#pragma once

#include "state/state.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/recorder.h"

#include <cstdint>

namespace vorix::ui::hud {

inline constexpr float kTitleBarHeight = 32.0f;
inline constexpr float kTitleBarButtonRoom = 120.0f;
// The compact HUD's window, in logical pixels.
inline constexpr float kCompactWidth = 300.0f;
inline constexpr float kCompactHeight = 140.0f;

void draw_hud_window_frame(app::AppState& state, float opacity);
// The HUD inside the current area.
void hud_content_closure(app::AppState& state, float opacity);
void hud_title_bar(app::AppState& state, const toolkit::Rect& bar);

// Which title-bar buttons were clicked in this frame.
struct TitleBarClicks {
    bool hide = false, mode = false, top = false, ghost = false;
};
// Lays the four buttons into the row's right part (the first is the rightmost); the row
// reports their clicks into `clicks` when it ends.
void title_bar_toggles(const app::AppState& state, toolkit::RowSide& right, TitleBarClicks& clicks);
// Hides the window to the tray, as the title bar's ✕ and the tray button do.
void hide_hud_to_tray(app::AppState& state);
// Each clicked button's effect.
void apply_title_bar_clicks(app::AppState& state, const TitleBarClicks& clicks);

// Background alpha: opacity × 255, clamped to 0..255, fraction dropped.
std::uint8_t window_fill_alpha(float opacity);
// Width of the drag area for the width left after the version label: that less the buttons'
// room, at least 10 (also for a width that is not a number).
float drag_area_width(float available_width);

}  // namespace vorix::ui::hud
