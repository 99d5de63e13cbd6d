#include "ui/hud/layout_rules.h"

#include "ui/hud/clock.h"
#include "ui/hud/panel_chrome.h"
#include "ui/widgets/processes.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorix::ui::hud {

WideColumns wide_columns(float w) {
    WideColumns c;
    c.center = std::max(w - 16.0f - kLeftColumnWidth - kRightColumnWidth, kMinCenterColumnWidth);
    c.process = std::max(c.center - kBottomRowGap - kStorageColumnWidth, kMinProcessColumnWidth);
    return c;
}

float wide_layout_min_width(bool processes_shown) {
    float center = kMinCenterColumnWidth;
    if (processes_shown)
        center = std::max(center, kStorageColumnWidth + kBottomRowGap + widgets::kProcessGridMinWidth + 2.0f * kPanelMargin);
    return kLeftColumnWidth + kColumnGap + center + kColumnGap + kRightColumnWidth;
}

HudLayout choose_hud_layout(bool compact_mode, float width, float scrollbar, float wide_min_width) {
    if (compact_mode) return HudLayout::Compact;
    if (width - scrollbar >= wide_min_width) return HudLayout::Wide;
    return HudLayout::Narrow;
}

std::string compact_temperature_text(const sensors::SensorF32& reading) {
    if (reading.has_value()) return fmt::format("{:.0f}°C", reading.value());
    return "--°C";
}

std::string compact_time_text(const LocalDateTime& t) { return clock_time_text(t); }

}  // namespace vorix::ui::hud
