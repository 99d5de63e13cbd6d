#include "ui/hud/layout_rules.h"

#include "ui/hud/clock.h"
#include "ui/hud/panel_chrome.h"
#include "ui/widgets/processes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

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

float hud_draw_scale(const DrawScaleFacts& f) {
    const float monitor = f.monitor_scale >= 1.0f ? f.monitor_scale : 1.0f;
    if (f.compact_mode || !f.covers_monitor || !(f.monitor_width > 0.0f)) return f.monitor_scale;
    const auto wide_at = [&](float dpi) {
        return choose_hud_layout(false, f.monitor_width * 96.0f / dpi - 2.0f * f.inset, f.scrollbar,
                                 f.wide_min_width) == HudLayout::Wide;
    };
    // The last whole DPI at which the area is wide enough, checked with the layout's own test.
    float dpi = std::floor(f.monitor_width * 96.0f / (f.wide_min_width + f.scrollbar + 2.0f * f.inset));
    dpi = std::min(dpi, std::floor(monitor * 96.0f));
    while (dpi >= 96.0f && !wide_at(dpi)) dpi -= 1.0f;
    if (!(dpi >= 96.0f)) return f.monitor_scale;  // NaN too
    return std::min(dpi / 96.0f, f.monitor_scale);
}

std::string compact_temperature_text(const sensors::SensorF32& reading) {
    if (reading.has_value()) return fmt::format("{:.0f}°C", reading.value());
    return "--°C";
}

std::string compact_time_text(const LocalDateTime& t) { return clock_time_text(t); }

}  // namespace vorix::ui::hud
