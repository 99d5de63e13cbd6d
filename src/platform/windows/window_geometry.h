// Where the main window may be and how large: numbers from config.toml, the setup screen or a
// resize command made into ones the window can really have. Portable: plain numbers and monitor
// rectangles, so the decisions are tested natively.
#pragma once

#include <cstddef>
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

// A side that is not a finite number above 0 and at most kMaxExtent takes the fallback's; then
// each side is raised to the minimum. Rounded to whole pixels.
Extent usable_size(float width, float height, Extent minimum, Extent fallback);

// Both coordinates finite and within Windows' range, rounded; otherwise nothing.
std::optional<Point> usable_position(float x, float y);

// The placement of a windowed HUD at start. The window lands on one monitor: the one whose work
// area holds the largest part of it, else the work area nearest its top-left corner; without a
// usable position, work_areas[primary], where the system puts a window it places itself. Its size
// (usable_size) is bounded by that work area, never below the minimum, and a position is moved
// as little as needed for the whole window to lie on it. Without work areas nothing can be
// checked: no position is given.
Placement usable_placement(std::optional<float> x, std::optional<float> y, float width, float height,
                           const std::vector<display::enumeration::MonitorRect>& work_areas, std::size_t primary,
                           Extent minimum, Extent fallback);

// Where a size or move command puts a window's outer rectangle `wanted`: a window that may be
// resized stays on its monitor's work area by usable_placement's rule (bounded by it, moved as
// little as needed, never below `minimum`), except that one placed exactly over its whole
// `monitor` stays there; a window that may not be resized (the full-screen HUD) takes `wanted`.
display::enumeration::MonitorRect commanded_rect(const display::enumeration::MonitorRect& wanted,
                                                 const display::enumeration::MonitorRect& monitor,
                                                 const display::enumeration::MonitorRect& work, Extent minimum,
                                                 bool resizable);

// What a drag from a point of a borderless window does: resize it from an edge or a corner, or
// reach the client. The values are Windows' hit-test codes (HTCLIENT, HTLEFT ... HTBOTTOMRIGHT).
enum class Hit : int {
    Client = 1,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

// Width of the resizing band along the edges, in logical pixels.
inline constexpr float kResizeBand = 6.0f;

// The hit of point p (client pixels) in a client area of `size`: an edge within `band` pixels of
// it, a corner where that edge's band meets the last 2 x band pixels of the next edge (so a
// corner is easier to catch than a line), else the client. A window that is not resizable, as
// the full-screen HUD, has no edges.
Hit resize_hit(Point p, Extent size, std::int32_t band, bool resizable);

}  // namespace vorix::platform::windows::geometry
