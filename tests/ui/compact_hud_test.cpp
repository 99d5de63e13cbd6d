#include "support/fake_frame_context.h"
#include "support/headless_ui.h"
#include "ui/frame_context.h"
#include "ui/hud/compact_hud.h"
#include "ui/hud/layout_rules.h"
#include "ui/hud/palette.h"

#include <gtest/gtest.h>

namespace tk = vorix::ui::toolkit;
namespace hud = vorix::ui::hud;
namespace pal = vorix::ui::hud::palette;
using vorix::sensors::SensorF32;
using vorix::testing::HeadlessUi;

namespace {

TEST(CompactTexts, LinesOfTheCompactHud) {
    struct Load {
        float usage;
        const char* text;
    } loads[] = {{7.4f, "   7%"}, {0.0f, "   0%"}, {99.6f, " 100%"}, {100.0f, " 100%"}, {42.5f, "  42%"}};
    for (const Load& l : loads) EXPECT_EQ(hud::compact_load_text(l.usage), l.text) << l.usage;

    EXPECT_EQ(hud::compact_memory_text(7.94f, 15.9f), "7.9 / 16GB");
    EXPECT_EQ(hud::compact_memory_text(0.0f, 0.0f), "0.0 / 0GB");
    EXPECT_EQ(hud::compact_network_text("12.0 Mbps", "980 bps"), "↓12.0 Mbps ↑980 bps");

    // The temperature texts the layout prepares: no decimals, "--°C" for anything but a number.
    EXPECT_EQ(hud::compact_temperature_text(SensorF32::of(45.6f)), "46°C");
    for (const SensorF32& r : {SensorF32::loading(), SensorF32::not_available(), SensorF32::admin_required(),
                               SensorF32::error("x")})
        EXPECT_EQ(hud::compact_temperature_text(r), "--°C");
}

struct CompactFrame : ::testing::Test {
    HeadlessUi ui{ImVec2(300, 140)};
    vorix::testing::FakeFrameContext context;
    vorix::ui::ScopedFrameContext installed{context};
    bool compact_mode = true;

    void body() {
        const hud::CompactHudValues values{.time_text = "09:05:07",
                                           .cpu_temp_text = "46°C",
                                           .gpu_temp_text = "--°C",
                                           .cpu_usage = 7.4f,
                                           .gpu_usage = 55.0f,
                                           .memory_used_gb = 7.94f,
                                           .memory_total_gb = 15.9f,
                                           .download_text = "12.0 Mbps",
                                           .upload_text = "1.0 Kbps"};
        hud::draw_compact_hud(values, 1280.0f, 720.0f, compact_mode);
    }
    void draw() { ui.frame([&] { body(); }); }
    const tk::DrawRecord& text(std::string_view t) const {
        const tk::DrawRecord* r = ui.recorder().find_text(t);
        if (r == nullptr) {
            ADD_FAILURE() << "missing text: " << t;
            static tk::DrawRecord none;
            return none;
        }
        return *r;
    }
};

TEST_F(CompactFrame, SixLinesTopToBottom) {
    draw();
    const auto& rec = ui.recorder();
    EXPECT_EQ(rec.texts(), (std::vector<std::string>{"COMPACT HUD", "09:05:07", "CPU", "   7%", "46°C", "GPU",
                                                     "  55%", "--°C", "RAM", "7.9 / 16GB", "NET",
                                                     "↓12.0 Mbps ↑1.0 Kbps"}));
    EXPECT_EQ(text("COMPACT HUD").style, (tk::TextStyle{9.5f, false, true}));
    EXPECT_EQ(text("COMPACT HUD").colour, pal::kCyan);
    const auto* full = rec.find_text("◱ Full");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->kind, tk::RecordKind::Button);
    EXPECT_EQ(full->colour, pal::kGreyBlue);
    EXPECT_FLOAT_EQ(full->rect.max.x, 300.0f);
    EXPECT_TRUE(rec.of(tk::RecordKind::RectFilled).empty());  // text only: no frame

    EXPECT_EQ(text("09:05:07").style, (tk::TextStyle{17.0f, true, true}));
    EXPECT_EQ(text("09:05:07").colour, pal::kWhiteBlue);
    EXPECT_EQ(text("CPU").style, (tk::TextStyle{10.0f, false, true}));
    EXPECT_EQ(text("CPU").colour, pal::kGreyBlue);
    EXPECT_EQ(text("   7%").style, (tk::TextStyle{10.5f, true, true}));
    EXPECT_EQ(text("   7%").colour, pal::kCyan);
    EXPECT_EQ(text("46°C").style, (tk::TextStyle{10.0f, true, false}));
    EXPECT_EQ(text("46°C").colour, pal::kGreyBlue);
    EXPECT_EQ(text("  55%").colour, pal::kGreen);
    EXPECT_EQ(text("7.9 / 16GB").style, (tk::TextStyle{10.5f, true, false}));
    EXPECT_EQ(text("7.9 / 16GB").colour, pal::kWhiteBlue);
    EXPECT_EQ(text("↓12.0 Mbps ↑1.0 Kbps").style, (tk::TextStyle{10.0f, true, false}));
    EXPECT_EQ(text("↓12.0 Mbps ↑1.0 Kbps").colour, pal::kCyan);

    // Lines follow each other downwards; items of a line left to right.
    float y = 0.0f;
    for (const char* first : {"COMPACT HUD", "09:05:07", "CPU", "GPU", "RAM", "NET"}) {
        EXPECT_GE(text(first).rect.min.y, y) << first;
        EXPECT_FLOAT_EQ(text(first).rect.min.x, 0.0f) << first;
        y = text(first).rect.max.y;
    }
    EXPECT_LT(text("CPU").rect.max.x, text("   7%").rect.min.x);
    EXPECT_LT(text("   7%").rect.max.x, text("46°C").rect.min.x);
    EXPECT_TRUE(context.inner_sizes.empty());
}

TEST_F(CompactFrame, FullButtonLeavesCompactModeAndRestoresTheSize) {
    draw();
    ui.click(text("◱ Full").rect.center());
    ui.run_input([&] { body(); });
    EXPECT_FALSE(compact_mode);
    EXPECT_EQ(context.inner_sizes, (std::vector<vorix::platform::windows::Vec2>{{1280.0f, 720.0f}}));
}

}  // namespace
