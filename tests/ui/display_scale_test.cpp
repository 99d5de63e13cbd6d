// The HUD on a display scale: the shell hands Dear ImGui the window's physical size and pointer
// divided by the scale, so a 2880 x 1620 window at 150 % is the HUD of a 1920 x 1080 one.
#include "platform/windows/window_scale.h"
#include "support/hud_rig.h"
#include "ui/hud/hud.h"
#include "ui/toolkit/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace pw = vorix::platform::windows;
namespace tk = vorix::ui::toolkit;
using vorix::testing::HudRig;

namespace {

// The rig's display as the shell sets it for a window of `physical` pixels at `scale`.
void show_at(HudRig& rig, ImVec2 physical, float scale) {
    ImGui::SetCurrentContext(rig.ui.context());
    pw::set_logical_display(ImGui::GetIO(), physical.x, physical.y, scale);
    const ImVec2 logical = ImGui::GetIO().DisplaySize;
    rig.frame.rect = {{0.0f, 0.0f}, {logical.x, logical.y}};
    rig.frame.scale = scale;
}

// The clock shows the real time, which may move on a second between two rigs: its digits are
// masked, its box is kept.
std::string without_clock_digits(const std::string& text) {
    static const std::regex clock_time("[0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_match(text, clock_time) ? std::string("hh:mm:ss") : text;
}

// Every text drawn, with its box.
using DrawnText = std::tuple<std::string, float, float, float, float>;
std::vector<DrawnText> drawn_texts(const tk::DrawRecorder& rec) {
    std::vector<DrawnText> out;
    for (const auto& r : rec.records)
        if (!r.text.empty())
            out.emplace_back(without_clock_digits(r.text), r.rect.min.x, r.rect.min.y, r.rect.max.x, r.rect.max.y);
    return out;
}

std::vector<DrawnText> full_screen_hud(ImVec2 physical, float scale) {
    HudRig rig(physical);
    show_at(rig, physical, scale);
    rig.draw();  // the first frame registers the character picture
    rig.draw();
    return drawn_texts(rig.ui.recorder());
}

// Draws a frame and clicks the item showing `text` where the pointer is on the screen: its
// logical centre times the scale, handed back through the shell's conversion.
bool click_on_screen(HudRig& rig, const char* text, float scale) {
    rig.draw();
    const tk::DrawRecord* item = rig.ui.recorder().find_text(text);
    if (!item) return false;
    const ImVec2 centre = item->rect.center();
    rig.click_at(pw::to_logical(ImVec2(centre.x * scale, centre.y * scale), scale));
    return true;
}

}  // namespace

TEST(DisplayScale, A2880By1620ScreenAt150PercentDrawsThe1920By1080Hud) {
    const auto reference = full_screen_hud(ImVec2(1920, 1080), 1.0f);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(full_screen_hud(ImVec2(2880, 1620), 1.5f), reference);
    // At 100 % the same screen is a wider HUD.
    EXPECT_NE(full_screen_hud(ImVec2(2880, 1620), 1.0f), reference);
}

TEST(DisplayScale, TheLayoutChoiceComparesLogicalWidths) {
    struct Case {
        ImVec2 physical;
        float scale;
        const char* title;  // "CPU STATUS": wide, "CPU MONITOR": narrow
    } cases[] = {
        {{1652, 900}, 1.0f, "CPU STATUS"},
        {{2478, 1350}, 1.5f, "CPU STATUS"},   // 1652 x 900 logical
        {{2160, 1350}, 1.0f, "CPU STATUS"},
        {{2160, 1350}, 1.5f, "CPU MONITOR"},  // 1440 logical: the process grid does not fit
        // The windowed content is the window less 12: wide from a logical window of 1639.
        {{2049, 1125}, 1.25f, "CPU STATUS"},   // 1639.2 logical
        {{2048, 1125}, 1.25f, "CPU MONITOR"},  // 1638.4 logical
        {{2048, 1125}, 1.0f, "CPU STATUS"},
    };
    for (const Case& c : cases) {
        HudRig rig(c.physical);
        rig.state.config.window.fullscreen = false;
        show_at(rig, c.physical, c.scale);
        rig.draw();
        rig.draw();
        EXPECT_TRUE(rig.shows(c.title)) << c.physical.x << " at " << c.scale;
    }
}

// On a 1920 x 1080 screen at 125 and 150 % the HUD over the whole screen is drawn at the scale
// chosen for it: larger than at 96 DPI, in the wide layout with its columns inside the screen,
// and one DPI further up it would be narrow, so no larger scale fits.
TEST(DisplayScale, TheFullSizeHudOnA1920By1080ScreenIsWideAtTheScaleChosen) {
    const ImVec2 screen(1920, 1080);
    for (const bool fullscreen : {true, false}) {
        for (const float monitor_scale : {1.25f, 1.5f}) {
            HudRig rig(screen);
            rig.state.config.window.fullscreen = fullscreen;
            ImGui::SetCurrentContext(rig.ui.context());
            const float s = vorix::ui::hud::hud_draw_scale(rig.state.config, {monitor_scale, screen.x, true});
            const std::string what = (fullscreen ? "full screen at " : "windowed at ") + std::to_string(monitor_scale);
            EXPECT_GT(s, 1.1f) << what;
            show_at(rig, screen, s);
            rig.draw();
            rig.draw();
            EXPECT_TRUE(rig.shows("CPU STATUS")) << what;
            float right = 0.0f;
            for (const auto& r : rig.ui.recorder().records) right = std::max(right, r.rect.max.x);
            EXPECT_LE(right, screen.x / s) << what;
            show_at(rig, screen, s + 1.0f / 96.0f);
            rig.draw();
            rig.draw();
            EXPECT_TRUE(rig.shows("CPU MONITOR")) << what;
        }
    }
}

TEST(DisplayScale, AClickAtPhysicalPixelsHitsTheControlDrawnAtLogicalOnes) {
    const float scale = 1.5f;
    const ImVec2 physical(2478, 1350);
    HudRig rig(physical);
    auto& w = rig.state.config.window;
    w.fullscreen = false;
    w.width = physical.x;
    w.height = physical.y;
    show_at(rig, physical, scale);
    ASSERT_TRUE(click_on_screen(rig, "▫ Mini", scale));
    EXPECT_TRUE(w.compact_mode);
    // The compact window is 300 x 140 logical: physical pixels for the window.
    EXPECT_EQ(rig.frame.inner_sizes, (std::vector<pw::Vec2>{{450.0f, 210.0f}}));
    ASSERT_TRUE(click_on_screen(rig, "▣ Full", scale));
    EXPECT_FALSE(w.compact_mode);
    EXPECT_EQ(rig.frame.inner_sizes.back(), (pw::Vec2{2478.0f, 1350.0f}));  // the saved size, as saved
}
