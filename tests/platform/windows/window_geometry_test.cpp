// The main window's numbers made usable, whatever config.toml, the setup screen or a resize
// command hands over.
#include "platform/windows/window_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorix::platform::windows::geometry;
using vorix::display::enumeration::MonitorRect;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr Extent kMinimum{260, 140};
constexpr Extent kDefault{1920, 1080};

// Work areas: the primary monitor above its task bar, one to its right, one to its left and lower.
const std::vector<MonitorRect> kAreas = {
    {0, 0, 1920, 1040}, {1920, 0, 1280, 1024}, {-1280, 200, 1280, 984}};
constexpr std::size_t kPrimary = 0;

}  // namespace

TEST(WindowGeometry, PlacementTable) {
    struct Case {
        const char* what;
        std::optional<float> x, y;
        float width, height;
        Placement want;
    };
    const Case cases[] = {
        {"as saved", 100.0f, 50.0f, 800.0f, 600.0f, {Point{100, 50}, {800, 600}}},
        {"rounded to pixels", 100.4f, 49.6f, 799.5f, 600.2f, {Point{100, 50}, {800, 600}}},
        {"below the minimum", 100.0f, 50.0f, 100.0f, 50.0f, {Point{100, 50}, {260, 140}}},
        // A side that is no size takes the default, bounded by the work area like any other.
        {"zero and negative", 100.0f, 50.0f, 0.0f, -100.0f, {Point{0, 0}, {1920, 1040}}},
        {"not a number", 100.0f, 50.0f, 800.0f, kNaN, {Point{100, 0}, {800, 1040}}},
        {"infinite", 100.0f, 50.0f, kInf, -kInf, {Point{0, 0}, {1920, 1040}}},
        {"largest side, bounded by the monitor", 0.0f, 0.0f, 16384.0f, 600.0f, {Point{0, 0}, {1920, 600}}},
        {"huge", 0.0f, 0.0f, 16385.0f, 1e30f, {Point{0, 0}, {1920, 1040}}},
        // No usable position: the system places the window, on the primary monitor.
        {"position far out of range", 1e12f, 0.0f, 800.0f, 600.0f, {std::nullopt, {800, 600}}},
        {"position not a number", 100.0f, kNaN, 800.0f, 600.0f, {std::nullopt, {800, 600}}},
        {"position infinite", -kInf, 100.0f, 800.0f, 600.0f, {std::nullopt, {800, 600}}},
        {"only x saved", 100.0f, std::nullopt, 800.0f, 600.0f, {std::nullopt, {800, 600}}},
        {"nothing saved", std::nullopt, std::nullopt, 800.0f, 600.0f, {std::nullopt, {800, 600}}},
        {"4K size of a monitor that is gone", std::nullopt, std::nullopt, 3840.0f, 2160.0f, {std::nullopt, {1920, 1040}}},
        {"5000 x 3000", std::nullopt, std::nullopt, 5000.0f, 3000.0f, {std::nullopt, {1920, 1040}}},
        // Off every monitor: onto the nearest, bounded by it.
        {"far right and below", 5000.0f, 5000.0f, 800.0f, 600.0f, {Point{2400, 424}, {800, 600}}},
        {"far left", -3000.0f, 300.0f, 800.0f, 600.0f, {Point{-1280, 300}, {800, 600}}},
        {"in the gap below the right monitor", 2000.0f, 1030.0f, 800.0f, 600.0f, {Point{2000, 424}, {800, 600}}},
        {"larger than the nearest monitor", 5000.0f, 5000.0f, 3000.0f, 2000.0f, {Point{1920, 0}, {1280, 1024}}},
        // Partly on monitors: onto the one that holds most of it, moved as little as needed.
        {"title bar above the top", 100.0f, -20.0f, 800.0f, 600.0f, {Point{100, 0}, {800, 600}}},
        {"title bar under the task bar", 100.0f, 1020.0f, 800.0f, 600.0f, {Point{100, 440}, {800, 600}}},
        {"only 50 px on the right monitor", 3150.0f, 100.0f, 800.0f, 600.0f, {Point{2400, 100}, {800, 600}}},
        {"across two monitors, more on the primary", 1500.0f, 100.0f, 800.0f, 600.0f, {Point{1120, 100}, {800, 600}}},
        {"across two monitors, more on the left one", -700.0f, 0.0f, 800.0f, 600.0f, {Point{-800, 200}, {800, 600}}},
        {"minimum size half off the right edge", 3070.0f, 0.0f, 100.0f, 50.0f, {Point{2940, 0}, {260, 140}}},
        {"4K size at the primary's corner", 0.0f, 0.0f, 3840.0f, 2160.0f, {Point{0, 0}, {1920, 1040}}},
        {"4K size mostly on the right monitor", 1800.0f, 100.0f, 3840.0f, 2160.0f, {Point{1920, 0}, {1280, 1024}}},
        // Wholly on a monitor already: kept.
        {"left monitor", -1000.0f, 300.0f, 800.0f, 600.0f, {Point{-1000, 300}, {800, 600}}},
        {"exactly the right monitor's work area", 1920.0f, 0.0f, 1280.0f, 1024.0f, {Point{1920, 0}, {1280, 1024}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(usable_placement(c.x, c.y, c.width, c.height, kAreas, kPrimary, kMinimum, kDefault), c.want);
    }
}

TEST(WindowGeometry, WithoutAPositionThePrimaryMonitorBoundsTheSize) {
    EXPECT_EQ(usable_placement(std::nullopt, std::nullopt, 3840.0f, 2160.0f, kAreas, 2, kMinimum, kDefault),
              (Placement{std::nullopt, {1280, 984}}));
    // A primary that is no monitor: the first one.
    EXPECT_EQ(usable_placement(std::nullopt, std::nullopt, 3840.0f, 2160.0f, {{0, 0, 0, 0}, {1920, 0, 1280, 1024}}, 0,
                               kMinimum, kDefault),
              (Placement{std::nullopt, {1280, 1024}}));
    EXPECT_EQ(usable_placement(std::nullopt, std::nullopt, 3840.0f, 2160.0f, kAreas, 7, kMinimum, kDefault),
              (Placement{std::nullopt, {1920, 1040}}));
}

TEST(WindowGeometry, WithoutMonitorsNoPositionIsGiven) {
    EXPECT_EQ(usable_placement(100.0f, 50.0f, 800.0f, 600.0f, {}, 0, kMinimum, kDefault),
              (Placement{std::nullopt, {800, 600}}));
    // An empty work area is no monitor either.
    EXPECT_EQ(usable_placement(100.0f, 50.0f, 800.0f, 600.0f, {{0, 0, 0, 0}}, 0, kMinimum, kDefault),
              (Placement{std::nullopt, {800, 600}}));
}

// The window shell's use: a resize command keeps the current size for a side that is no size,
// and never goes below the minimum; a move that is no position is not made.
TEST(WindowGeometry, ResizeCommandsAndMoves) {
    EXPECT_EQ(usable_size(300.0f, 140.0f, kMinimum, {1000, 700}), (Extent{300, 140}));
    EXPECT_EQ(usable_size(kNaN, 50.0f, kMinimum, {1000, 700}), (Extent{1000, 140}));
    EXPECT_EQ(usable_size(kNaN, kNaN, {0, 0}, {0, 0}), (Extent{1, 1}));  // never an empty window
    EXPECT_EQ(usable_position(-32767.0f, 32767.0f), (Point{-32767, 32767}));
    EXPECT_EQ(usable_position(32768.0f, 0.0f), std::nullopt);
    EXPECT_EQ(usable_position(0.0f, kNaN), std::nullopt);
}

// Size and move commands on a 1920 x 1080 monitor whose task bar leaves 1920 x 1040.
TEST(WindowGeometry, CommandsKeepAResizableWindowOnItsWorkArea) {
    const MonitorRect monitor{0, 0, 1920, 1080};
    const MonitorRect work{0, 0, 1920, 1040};
    struct Case {
        const char* what;
        MonitorRect wanted;
        bool resizable;
        MonitorRect want;
    };
    const Case cases[] = {
        {"inside: as asked", {100, 100, 800, 600}, true, {100, 100, 800, 600}},
        {"full size at a corner: moved back", {1600, 900, 1280, 800}, true, {640, 240, 1280, 800}},
        {"larger than the work area: bounded", {0, 0, 2400, 1200}, true, {0, 0, 1920, 1040}},
        {"below the minimum: raised", {10, 10, 100, 50}, true, {10, 10, 260, 140}},
        {"exactly over its monitor: stays", monitor, true, monitor},
        {"not resizable (full screen): as asked", {1600, 900, 1280, 800}, false, {1600, 900, 1280, 800}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commanded_rect(c.wanted, monitor, work, kMinimum, c.resizable), c.want) << c.what;
}

// A borderless window's edges: a band of 9 pixels (6 logical at 150 %) on a 400 x 300 client,
// corners reaching 18 pixels along each edge; nothing but the client when full screen.
TEST(WindowGeometry, ResizeHitTable) {
    constexpr Extent kClient{400, 300};
    struct Case {
        Point p;
        Hit want;
    };
    const Case cases[] = {
        {{200, 150}, Hit::Client},     {{9, 150}, Hit::Client},        {{200, 290}, Hit::Client},
        {{0, 150}, Hit::Left},         {{8, 150}, Hit::Left},          {{399, 150}, Hit::Right},
        {{391, 150}, Hit::Right},      {{200, 0}, Hit::Top},           {{200, 299}, Hit::Bottom},
        {{0, 0}, Hit::TopLeft},        {{399, 0}, Hit::TopRight},      {{0, 299}, Hit::BottomLeft},
        {{399, 299}, Hit::BottomRight},
        // A corner is wider than the band: the last 18 pixels of the neighbouring edge.
        {{382, 295}, Hit::BottomRight}, {{395, 282}, Hit::BottomRight}, {{381, 295}, Hit::Bottom},
        {{395, 281}, Hit::Right},      {{17, 2}, Hit::TopLeft},        {{18, 2}, Hit::Top},
        // Outside the client: no edge.
        {{-1, 150}, Hit::Client},      {{400, 150}, Hit::Client},      {{200, 300}, Hit::Client},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(resize_hit(c.p, kClient, 9, true), c.want);
        EXPECT_EQ(resize_hit(c.p, kClient, 9, false), Hit::Client);
    }
    EXPECT_EQ(static_cast<int>(Hit::BottomRight), 17);  // HTBOTTOMRIGHT
}
