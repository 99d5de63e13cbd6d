// The look every panel of the wide and narrow layouts shares: a dark translucent box with a
// thin border, corner brackets, a title row and the body below it; red with an "⚠ ALERT"
// badge while the panel's alert is raised.
#pragma once

#include "ui/toolkit/colour.h"
#include "ui/toolkit/fn_ref.h"
#include "ui/toolkit/layout.h"

#include <cstdint>
#include <string_view>

namespace vorix::ui::hud {

// Fill alpha for the frame's opacity: (o × 0.95) × 255, fraction dropped, clamped to 0..255.
std::uint8_t panel_fill_alpha(float opacity);

struct PanelChrome {
    toolkit::Color fill;
    toolkit::Stroke border;
    toolkit::Stroke brackets;
    toolkit::Color title;
};
PanelChrome panel_chrome(bool alert, float opacity);

inline constexpr float kPanelMargin = 8.0f;
inline constexpr float kPanelBracketLength = 6.0f;
inline constexpr float kPanelTitleSize = 13.5f;
inline constexpr float kAlertBadgeSize = 10.5f;
inline constexpr const char* kAlertBadgeText = "⚠ ALERT";

// One framed panel at the cursor: title row, a space of 6, then the body.
void draw_hud_panel(std::string_view title, bool alert, float opacity,
                    toolkit::FnRef<void()> body);
void panel_title_row(std::string_view title, bool alert);
// The badge in the title row's right part; nothing when the alert is false.
void alert_badge(toolkit::RowSide& ui, bool alert);

}  // namespace vorix::ui::hud
