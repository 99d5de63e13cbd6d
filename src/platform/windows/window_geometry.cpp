#include "platform/windows/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorix::platform::windows::geometry {
namespace {

using display::enumeration::MonitorRect;

std::int32_t usable_side(float value, std::int32_t minimum, std::int32_t fallback) {
    const std::int32_t side =
        std::isfinite(value) && value > 0.0f && value <= kMaxExtent ? static_cast<std::int32_t>(std::lround(value))
                                                                      : fallback;
    return std::max(side, minimum);
}

// Edges in 64 bits: x + width of a monitor may pass the 32-bit range.
struct Edges {
    std::int64_t left, top, right, bottom;
};

Edges edges(const MonitorRect& r) {
    return {r.x, r.y, static_cast<std::int64_t>(r.x) + r.width, static_cast<std::int64_t>(r.y) + r.height};
}

bool title_bar_on(const Edges& a, Point p, Extent size) {
    const std::int64_t left = std::max<std::int64_t>(p.x, a.left);
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(p.x) + size.width, a.right);
    const std::int64_t grip = std::min<std::int64_t>(kGripWidth, size.width);
    return right - left >= grip && p.y >= a.top && static_cast<std::int64_t>(p.y) + kTitleBarHeight <= a.bottom;
}

std::int64_t distance_squared(const Edges& a, Point p) {
    const std::int64_t dx = p.x < a.left ? a.left - p.x : p.x >= a.right ? p.x - (a.right - 1) : 0;
    const std::int64_t dy = p.y < a.top ? a.top - p.y : p.y >= a.bottom ? p.y - (a.bottom - 1) : 0;
    return dx * dx + dy * dy;
}

std::int64_t clamp_start(std::int64_t start, std::int64_t low, std::int64_t high, std::int64_t length) {
    return std::clamp(start, low, std::max(low, high - length));
}

}  // namespace

Extent usable_size(float width, float height, Extent minimum, Extent fallback) {
    const Extent floor{std::max(minimum.width, 1), std::max(minimum.height, 1)};
    return {usable_side(width, floor.width, fallback.width), usable_side(height, floor.height, fallback.height)};
}

std::optional<Point> usable_position(float x, float y) {
    const auto ok = [](float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; };
    if (!ok(x) || !ok(y)) return std::nullopt;
    return Point{static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))};
}

Placement usable_placement(std::optional<float> x, std::optional<float> y, float width, float height,
                           const std::vector<MonitorRect>& work_areas, Extent minimum, Extent fallback) {
    Placement placement;
    placement.size = usable_size(width, height, minimum, fallback);
    if (!x || !y) return placement;
    const auto position = usable_position(*x, *y);
    if (!position) return placement;

    const Edges* nearest = nullptr;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    std::vector<Edges> areas;
    for (const MonitorRect& r : work_areas)
        if (r.width > 0 && r.height > 0) areas.push_back(edges(r));
    for (const Edges& a : areas) {
        if (title_bar_on(a, *position, placement.size)) {
            placement.position = position;
            return placement;
        }
        if (const std::int64_t d = distance_squared(a, *position); d < best) {
            best = d;
            nearest = &a;
        }
    }
    if (!nearest) return placement;
    const Edges& a = *nearest;
    placement.position =
        Point{static_cast<std::int32_t>(clamp_start(position->x, a.left, a.right, placement.size.width)),
              static_cast<std::int32_t>(clamp_start(position->y, a.top, a.bottom, placement.size.height))};
    return placement;
}

}  // namespace vorix::platform::windows::geometry
