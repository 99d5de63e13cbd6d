#include "ui/hud/layout_rules.h"

#include <gtest/gtest.h>

namespace hud = vorix::ui::hud;
using vorix::sensors::SensorF32;

namespace {

TEST(HudLayoutChoice, WideOnlyWhenTheColumnsFit) {
    const float both = hud::wide_layout_min_width(true, true);
    const float one = hud::wide_layout_min_width(true, false);
    EXPECT_FLOAT_EQ(one, 1376.0f);
    EXPECT_FLOAT_EQ(hud::wide_layout_min_width(false, true), 1376.0f);
    EXPECT_FLOAT_EQ(hud::wide_layout_min_width(false, false), 1376.0f);
    EXPECT_FLOAT_EQ(both, 1422.0f);  // storage 340 + 6 + process 400 need a wider centre

    struct Case {
        bool compact;
        float width, min_width;
        hud::HudLayout expected;
    } cases[] = {
        {true, 3000.0f, one, hud::HudLayout::Compact},
        {true, 100.0f, one, hud::HudLayout::Compact},
        {false, 1099.9f, one, hud::HudLayout::Narrow},
        {false, 1100.0f, one, hud::HudLayout::Narrow},  // 1280/1366 screens stay narrow
        {false, 1334.0f, one, hud::HudLayout::Narrow},
        {false, 1375.9f, one, hud::HudLayout::Narrow},
        {false, 1376.0f, one, hud::HudLayout::Wide},
        {false, 1421.9f, both, hud::HudLayout::Narrow},
        {false, 1422.0f, both, hud::HudLayout::Wide},
        {false, 1888.0f, both, hud::HudLayout::Wide},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hud::choose_hud_layout(c.compact, c.width, c.min_width), c.expected)
            << c.compact << " " << c.width;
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
