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

// The area of the window that lies on a work area.
std::int64_t overlap(const Edges& a, Point p, Extent size) {
    const std::int64_t w = std::min<std::int64_t>(static_cast<std::int64_t>(p.x) + size.width, a.right) -
                           std::max<std::int64_t>(p.x, a.left);
    const std::int64_t h = std::min<std::int64_t>(static_cast<std::int64_t>(p.y) + size.height, a.bottom) -
                           std::max<std::int64_t>(p.y, a.top);
    return w > 0 && h > 0 ? w * h : 0;
}

std::int64_t distance_squared(const Edges& a, Point p) {
    const std::int64_t dx = p.x < a.left ? a.left - p.x : p.x >= a.right ? p.x - (a.right - 1) : 0;
    const std::int64_t dy = p.y < a.top ? a.top - p.y : p.y >= a.bottom ? p.y - (a.bottom - 1) : 0;
    return dx * dx + dy * dy;
}

std::int64_t clamp_start(std::int64_t start, std::int64_t low, std::int64_t high, std::int64_t length) {
    return std::clamp(start, low, std::max(low, high - length));
}

// The work area the window lands on; none without work areas.
std::optional<Edges> landing_area(const std::optional<Point>& position, Extent size,
                                  const std::vector<MonitorRect>& work_areas, std::size_t primary) {
    std::vector<Edges> areas;
    std::size_t primary_at = 0;
    for (std::size_t i = 0; i < work_areas.size(); ++i) {
        if (work_areas[i].width == 0 || work_areas[i].height == 0) continue;
        if (i == primary) primary_at = areas.size();
        areas.push_back(edges(work_areas[i]));
    }
    if (areas.empty()) return std::nullopt;
    if (!position) return areas[primary_at];
    const Edges* most = nullptr;
    const Edges* nearest = nullptr;
    std::int64_t largest = 0;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const Edges& a : areas) {
        if (const std::int64_t o = overlap(a, *position, size); o > largest) {
            largest = o;
            most = &a;
        }
        if (const std::int64_t d = distance_squared(a, *position); d < best) {
            best = d;
            nearest = &a;
        }
    }
    return most ? *most : *nearest;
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
                           const std::vector<MonitorRect>& work_areas, std::size_t primary, Extent minimum,
                           Extent fallback) {
    Placement placement;
    placement.size = usable_size(width, height, minimum, fallback);
    const std::optional<Point> position = x && y ? usable_position(*x, *y) : std::nullopt;
    const std::optional<Edges> area = landing_area(position, placement.size, work_areas, primary);
    if (!area) return placement;

    const Edges& a = *area;
    const auto bounded = [](std::int32_t side, std::int64_t room, std::int32_t least) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(std::max(least, 1), std::min<std::int64_t>(side, room)));
    };
    placement.size = {bounded(placement.size.width, a.right - a.left, minimum.width),
                      bounded(placement.size.height, a.bottom - a.top, minimum.height)};
    if (position)
        placement.position =
            Point{static_cast<std::int32_t>(clamp_start(position->x, a.left, a.right, placement.size.width)),
                  static_cast<std::int32_t>(clamp_start(position->y, a.top, a.bottom, placement.size.height))};
    return placement;
}

Hit resize_hit(Point p, Extent size, std::int32_t band, bool resizable) {
    if (!resizable || band <= 0 || p.x < 0 || p.y < 0 || p.x >= size.width || p.y >= size.height) return Hit::Client;
    const auto near = [&](std::int32_t from_start, std::int32_t length, std::int32_t within) {
        return from_start < within ? -1 : from_start >= length - within ? 1 : 0;
    };
    const int x = near(p.x, size.width, band), y = near(p.y, size.height, band);
    const int corner_x = near(p.x, size.width, 2 * band), corner_y = near(p.y, size.height, 2 * band);
    const int h = x != 0 ? x : y != 0 ? corner_x : 0;  // -1 left, 1 right
    const int v = y != 0 ? y : x != 0 ? corner_y : 0;  // -1 top, 1 bottom
    if (h < 0) return v < 0 ? Hit::TopLeft : v > 0 ? Hit::BottomLeft : Hit::Left;
    if (h > 0) return v < 0 ? Hit::TopRight : v > 0 ? Hit::BottomRight : Hit::Right;
    return v < 0 ? Hit::Top : v > 0 ? Hit::Bottom : Hit::Client;
}

display::enumeration::MonitorRect commanded_rect(const display::enumeration::MonitorRect& wanted,
                                                 const display::enumeration::MonitorRect& monitor,
                                                 const display::enumeration::MonitorRect& work, Extent minimum,
                                                 bool resizable) {
    if (!resizable || wanted == monitor) return wanted;
    const Extent size{static_cast<std::int32_t>(wanted.width), static_cast<std::int32_t>(wanted.height)};
    const Placement placed = usable_placement(static_cast<float>(wanted.x), static_cast<float>(wanted.y),
                                              static_cast<float>(wanted.width), static_cast<float>(wanted.height),
                                              {work}, 0, minimum, size);
    if (!placed.position) return wanted;
    return {placed.position->x, placed.position->y, static_cast<std::uint32_t>(placed.size.width),
            static_cast<std::uint32_t>(placed.size.height)};
}

}  // namespace vorix::platform::windows::geometry
