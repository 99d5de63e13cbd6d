// Where the main window may be and how large: numbers from config.toml, the setup screen or a
// resize command made into ones the window can really have. Portable: plain numbers and monitor
// rectangles, so the decisions are tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/enumeration.h"

namespace vorix::platform::windows::geometry {

struct Extent {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Extent&) const = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Placement {
    std::optional<Point> position;  // absent: the system places the window
    Extent size;                    // client area
    bool operator==(const Placement&) const = default;
};

// A larger side fits no monitor, and swap chains refuse it.
inline constexpr float kMaxExtent = 16384.0f;
// Windows' coordinate range.
inline constexpr float kMaxCoordinate = 32767.0f;
// The HUD draws its own title bar along the window's top edge; at least this much of it (or the
// whole width of a narrower window) must lie on a monitor for the window to be dragged.
inline constexpr std::int32_t kTitleBarHeight = 32;
inline constexpr std::int32_t kGripWidth = 100;

// A side that is not a finite number above 0 and at most kMaxExtent takes the fallback's; then
// each side is raised to the minimum. Rounded to whole pixels.
Extent usable_size(float width, float height, Extent minimum, Extent fallback);

// Both coordinates finite and within Windows' range, rounded; otherwise nothing.
std::optional<Point> usable_position(float x, float y);

// The placement of a windowed HUD at start: the size from usable_size; the position from
// usable_position, moved onto the nearest work area (as much of the window as fits there, its
// top-left corner first) when the title bar would not be on any. Without work areas the
// position cannot be checked, and none is given.
Placement usable_placement(std::optional<float> x, std::optional<float> y, float width, float height,
                           const std::vector<display::enumeration::MonitorRect>& work_areas, Extent minimum,
                           Extent fallback);

}  // namespace vorix::platform::windows::geometry
