#include "ui/hud/painters.h"

#include "ui/toolkit/layout.h"
#include "ui/toolkit/text.h"

#include <algorithm>
#include <cmath>

namespace vorix::ui::hud {

namespace tk = toolkit;

namespace {
constexpr tk::Color kTrack = tk::Color::unmultiplied(20, 30, 48, 180);
constexpr tk::Stroke kBorder{0.5f, tk::Color::unmultiplied(0, 243, 255, 60)};
constexpr float kRounding = 2.0f;
}  // namespace

float bar_fill_width(float track_width, float fraction) {
    if (std::isnan(fraction)) return 0.0f;
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    const float w = track_width * f;
    return (w > 0.0f) ? w : 0.0f;  // also NaN
}

void paint_bar_gauge(float fraction, tk::Color fill, float height) {
    const float width = std::max(tk::available_width(), 0.0f);
    const tk::Rect r = tk::allocate(ImVec2(width, height), tk::Sense::Hover).rect;
    tk::paint_rect_filled(r, kRounding, kTrack);
    const float w = bar_fill_width(r.max.x - r.min.x, fraction);
    if (w > 0.0f)
        tk::paint_rect_filled(tk::Rect{r.min, ImVec2(r.min.x + w, r.min.y + height)}, kRounding,
                              fill);
    tk::paint_rect_stroke(r, kRounding, kBorder);
}

void paint_corner_brackets(const tk::Rect& rect, tk::Stroke stroke, float length) {
    const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
    const float l = length;
    tk::paint_elbow(ImVec2(x0, y0), ImVec2(x0 + l, y0), ImVec2(x0, y0 + l), stroke);
    tk::paint_elbow(ImVec2(x1, y0), ImVec2(x1 - l, y0), ImVec2(x1, y0 + l), stroke);
    tk::paint_elbow(ImVec2(x0, y1), ImVec2(x0 + l, y1), ImVec2(x0, y1 - l), stroke);
    tk::paint_elbow(ImVec2(x1, y1), ImVec2(x1 - l, y1), ImVec2(x1, y1 - l), stroke);
}

}  // namespace vorix::ui::hud
