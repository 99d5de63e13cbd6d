#include "ui/hud/layout_rules.h"

#include <gtest/gtest.h>

namespace hud = vorix::ui::hud;
using vorix::sensors::SensorF32;

namespace {

TEST(HudLayoutChoice, WideOnlyWhenEveryPanelFitsBesideAScrollBar) {
    const float procs = hud::wide_layout_min_width(true);
    const float none = hud::wide_layout_min_width(false);
    EXPECT_FLOAT_EQ(none, 1376.0f);
    // The process column (centre less 346) holds the 575-wide grid and the panel's margins.
    EXPECT_FLOAT_EQ(procs, 1613.0f);
    const hud::WideColumns at_fit = hud::wide_columns(procs);
    EXPECT_FLOAT_EQ(at_fit.process, 575.0f + 16.0f);

    struct Case {
        bool compact;
        float width, scrollbar, min_width;
        hud::HudLayout expected;
    } cases[] = {
        {true, 3000.0f, 14.0f, procs, hud::HudLayout::Compact},
        {true, 100.0f, 14.0f, none, hud::HudLayout::Compact},
        {false, 1100.0f, 0.0f, none, hud::HudLayout::Narrow},  // 1280/1366 screens stay narrow
        {false, 1375.9f, 0.0f, none, hud::HudLayout::Narrow},
        {false, 1376.0f, 0.0f, none, hud::HudLayout::Wide},
        {false, 1389.9f, 14.0f, none, hud::HudLayout::Narrow},
        {false, 1390.0f, 14.0f, none, hud::HudLayout::Wide},
        // A 1440 x 900 window: its content area is 1428 wide.
        {false, 1428.0f, 14.0f, procs, hud::HudLayout::Narrow},
        {false, 1612.9f, 0.0f, procs, hud::HudLayout::Narrow},
        {false, 1613.0f, 0.0f, procs, hud::HudLayout::Wide},
        {false, 1626.9f, 14.0f, procs, hud::HudLayout::Narrow},
        {false, 1627.0f, 14.0f, procs, hud::HudLayout::Wide},
        {false, 1888.0f, 14.0f, procs, hud::HudLayout::Wide},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hud::choose_hud_layout(c.compact, c.width, c.scrollbar, c.min_width), c.expected)
            << c.compact << " " << c.width << " " << c.scrollbar;
}

// A full-size HUD on its monitor is drawn at the largest whole DPI up to the monitor's at which
// the wide layout fits: 1920 x 1080 needs a logical width of 1613 + 14 + 2 x 16 = 1659 full
// screen (1639 in the windowed frame), which 111 DPI gives (112 windowed).
TEST(HudDrawScale, LargestScaleUpToTheMonitorsAtWhichTheWideLayoutFits) {
    const float procs = hud::wide_layout_min_width(true);
    const float none = hud::wide_layout_min_width(false);
    const float full = hud::kFullscreenInset, windowed = hud::kWindowedInset;
    struct Case {
        float monitor_scale, monitor_width;
        bool covers, compact;
        float min_width, inset;
        float expected;
    } cases[] = {
        {1.0f, 1920.0f, true, false, procs, full, 1.0f},
        {1.25f, 1920.0f, true, false, procs, full, 111.0f / 96.0f},
        {1.5f, 1920.0f, true, false, procs, full, 111.0f / 96.0f},
        {1.5f, 1920.0f, true, false, procs, windowed, 112.0f / 96.0f},
        {1.5f, 1920.0f, true, false, none, full, 129.0f / 96.0f},  // 1376 + 46 = 1422 wide
        {1.25f, 1920.0f, true, false, none, full, 1.25f},
        {1.5f, 2880.0f, true, false, procs, full, 1.5f},
        {2.0f, 2560.0f, true, false, procs, full, 148.0f / 96.0f},
        {1.5f, 1659.0f * 1.5f, true, false, procs, full, 1.5f},  // fits exactly at the monitor's scale
        // Not even at 1: the narrow layout at the monitor's scale.
        {1.25f, 1366.0f, true, false, procs, full, 1.25f},
        {1.0f, 1366.0f, true, false, procs, full, 1.0f},
        {1.0f, 1658.0f, true, false, procs, full, 1.0f},
        // A window smaller than its monitor, compact mode, a monitor of unknown width.
        {1.25f, 1920.0f, false, false, procs, full, 1.25f},
        {1.5f, 1920.0f, true, true, procs, full, 1.5f},
        {1.5f, 0.0f, true, false, procs, full, 1.5f},
    };
    for (const Case& c : cases) {
        const float s = hud::hud_draw_scale({c.monitor_scale, c.monitor_width, c.covers, c.compact, c.min_width,
                                             c.inset, 14.0f});
        EXPECT_EQ(s, c.expected) << c.monitor_width << " at " << c.monitor_scale << " inset " << c.inset;
    }
}

TEST(HudLayoutChoice, ColumnWidths) {
    struct Case {
        float w, center, process;
    } cases[] = {
        {1376.0f, 700.0f, 400.0f}, {1422.0f, 746.0f, 400.0f}, {1500.0f, 824.0f, 478.0f},
        {1888.0f, 1212.0f, 866.0f}, {1000.0f, 700.0f, 400.0f},
    };
    for (const Case& c : cases) {
        const hud::WideColumns cols = hud::wide_columns(c.w);
        EXPECT_FLOAT_EQ(cols.left, 380.0f);
        EXPECT_FLOAT_EQ(cols.right, 280.0f);
        EXPECT_FLOAT_EQ(cols.storage, 340.0f);
        EXPECT_FLOAT_EQ(cols.center, c.center) << c.w;
        EXPECT_FLOAT_EQ(cols.process, c.process) << c.w;
        // From the threshold up the three columns and two gaps fill the width exactly.
        if (c.w >= 1376.0f) {
            EXPECT_FLOAT_EQ(cols.left + 8 + cols.center + 8 + cols.right, c.w);
        }
    }
}

TEST(CompactTexts, TemperatureAndTime) {
    EXPECT_EQ(hud::compact_temperature_text(SensorF32::of(45.6f)), "46°C");
    EXPECT_EQ(hud::compact_temperature_text(SensorF32::of(-3.2f)), "-3°C");
    for (const SensorF32& none : {SensorF32::not_available(), SensorF32::error("x"),
                                  SensorF32::admin_required(), SensorF32::loading()})
        EXPECT_EQ(hud::compact_temperature_text(none), "--°C");
    const hud::LocalDateTime t = hud::make_local_date_time(2024, 3, 15, 9, 5, 7);
    EXPECT_EQ(hud::compact_time_text(t), "09:05:07");
}

}  // namespace
