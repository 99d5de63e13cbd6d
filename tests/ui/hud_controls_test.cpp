// The HUD's own controls as a user drives them: the settings panel's slider, auto-start switch
// and buttons, and the windowed frame's title bar.
#include "support/log_lines.h"
#include "support/hud_rig.h"
#include "ui/hud/palette.h"
#include "ui/hud/settings_controls.h"
#include "ui/hud/window_frame.h"
#include "ui/setup/setup_screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tk = vorix::ui::toolkit;
namespace hud = vorix::ui::hud;
namespace pal = vorix::ui::hud::palette;
using vorix::platform::windows::Vec2;
using vorix::testing::HudRig;
using vorix::testing::kSetupTitle;

namespace {


TEST(HudControlTexts, SliderLabelsAndFillAlphas) {
    struct Label {
        double value;
        std::string percent, minutes;
    } labels[] = {{0.55, "55%", "1 分"}, {0.2, "20%", "0 分"}, {1.0, "100%", "1 分"}, {15.0, "1500%", "15 分"},
                  {59.6, "5960%", "60 分"}};
    for (const Label& l : labels) {
        EXPECT_EQ(vorix::ui::setup::format_percent_label(l.value), l.percent) << l.value;
        EXPECT_EQ(vorix::ui::setup::format_minutes_label(l.value), l.minutes) << l.value;
    }
    EXPECT_EQ(hud::transparency_value_text(0.2f), "0.20");
    EXPECT_EQ(hud::transparency_value_text(0.7f), "0.70");

    struct Alpha {
        float opacity;
        int button, frame;
    } alphas[] = {{0.1f, 28, 25}, {0.7f, 196, 178}, {0.91f, 255, 232}, {1.0f, 255, 255}, {NAN, 0, 0}};
    for (const Alpha& a : alphas) {
        EXPECT_EQ(hud::action_button_alpha(a.opacity), a.button) << a.opacity;
        EXPECT_EQ(hud::window_fill_alpha(a.opacity), a.frame) << a.opacity;
    }
    EXPECT_EQ(hud::drag_area_width(500.0f), 380.0f);
    EXPECT_EQ(hud::drag_area_width(129.0f), 10.0f);  // a narrow window
    EXPECT_EQ(hud::drag_area_width(NAN), 10.0f);
}

struct SettingsPanel : ::testing::Test {
    HudRig rig;  // fullscreen wide HUD
};

TEST_F(SettingsPanel, SettingsButtonOpensTheSetupScreenOverTheHudInTheClickFrame) {
    rig.state.config.window.selected_monitor_index = 1;
    rig.state.config.window.opacity = 0.05f;  // copied as stored, not clamped
    rig.state.setup_monitor_index = 0;
    rig.click("⚙ 設定");
    EXPECT_TRUE(rig.state.show_setup);
    EXPECT_EQ(rig.state.setup_monitor_index, 1u);
    EXPECT_EQ(rig.state.setup_opacity, 0.05f);
    EXPECT_TRUE(rig.shows(kSetupTitle));       // drawn in the frame of the click
    EXPECT_TRUE(rig.shows("SYSTEM SETTINGS"));  // over the HUD
}

TEST_F(SettingsPanel, SettingsButtonWithoutASavedMonitorKeepsTheSetupIndex) {
    // Opened from the tray or a later start the index may already point at a chosen monitor.
    rig.state.show_setup = false;
    rig.state.config.window.selected_monitor_index.reset();
    rig.state.setup_monitor_index = 1;
    rig.state.config.window.fullscreen = true;
    rig.state.config.window.opacity = 0.4f;
    rig.click("⚙ 設定");
    EXPECT_TRUE(rig.state.show_setup);
    EXPECT_EQ(rig.state.setup_monitor_index, 1u);
    EXPECT_EQ(rig.state.setup_opacity, 0.4f);
}

TEST_F(SettingsPanel, TrayButtonHidesAndQuitButtonAsksForShutdown) {
    rig.click("📥 タスクトレイ");
    EXPECT_TRUE(rig.state.hidden_to_tray);
    EXPECT_EQ(rig.layer.calls, std::vector<std::string>{"hide 20050"});
    EXPECT_EQ(rig.frame.visibility_changes, std::vector<bool>{false});
    rig.draw();
    EXPECT_TRUE(rig.ui.recorder().records.empty());  // hidden: nothing is drawn

    HudRig unknown_window;
    unknown_window.state.main_hwnd.reset();
    unknown_window.click("📥 タスクトレイ");
    EXPECT_TRUE(unknown_window.layer.calls.empty());
    EXPECT_EQ(unknown_window.frame.visibility_changes, std::vector<bool>{false});

    rig.state.hidden_to_tray = false;
    rig.click("✕ 終了");
    EXPECT_TRUE(rig.state.quit_requested);
}

TEST_F(SettingsPanel, AutoStartSwitchCallsTheSetterOncePerChange) {
    rig.state.config.auto_start = false;
    rig.click("Windows Auto Start");
    EXPECT_TRUE(rig.state.config.auto_start);
    EXPECT_EQ(rig.auto_start_calls, std::vector<bool>{true});
    rig.draw();
    rig.draw();
    EXPECT_EQ(rig.auto_start_calls, std::vector<bool>{true});
    rig.click("Windows Auto Start");
    EXPECT_FALSE(rig.state.config.auto_start);
    EXPECT_EQ(rig.auto_start_calls, (std::vector<bool>{true, false}));
}

TEST_F(SettingsPanel, AutoStartFailureIsLoggedAndTheSwitchKeepsWhatWindowsDoes) {
    for (const bool was_on : {false, true}) {
        SCOPED_TRACE(was_on ? "switching off" : "switching on");
        vorix::testing::LogLines log;
        rig.auto_start_calls.clear();
        rig.state.config.auto_start = was_on;
        rig.auto_start_error = "Registry operation failed: WIN32_ERROR(5)";
        rig.click("Windows Auto Start");
        EXPECT_EQ(rig.auto_start_calls, std::vector<bool>{!was_on});
        EXPECT_EQ(rig.state.config.auto_start, was_on);
        std::vector<std::string> warnings;
        for (const auto& e : log.lines())
            if (e.level == vorix::log::Level::Warn && e.target == hud::kSettingsLogTarget)
                warnings.push_back(e.message);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("WIN32_ERROR(5)"), std::string::npos);
        rig.draw();
        EXPECT_EQ(rig.ui.recorder().find_text("Windows Auto Start")->kind, tk::RecordKind::CheckBox);
    }
}

TEST_F(SettingsPanel, TransparencySliderAtItsLeftEndStoresTheMinimum) {
    rig.draw();
    const tk::DrawRecord* slider = rig.ui.recorder().find_text("0.70");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->kind, tk::RecordKind::Slider);
    rig.click_at(ImVec2(slider->rect.min.x + 1.0f, slider->rect.center().y));
    EXPECT_FLOAT_EQ(rig.state.config.window.opacity, 0.2f);
    rig.draw();
    EXPECT_TRUE(rig.shows("0.20"));
}

TEST_F(SettingsPanel, NarrowAndWideBodiesHaveTheirOwnSizes) {
    rig.draw();
    EXPECT_EQ(rig.ui.recorder().find_text("⚙ 設定")->rect.width(), 72.0f);
    EXPECT_EQ(rig.ui.recorder().find_text("📥 タスクトレイ")->rect.height(), 26.0f);
    EXPECT_EQ(rig.ui.recorder().find_text("Transparency:")->style.size, 12.0f);

    HudRig narrow(ImVec2(700, 3000));
    narrow.draw();
    ASSERT_TRUE(narrow.shows("SYSTEM STATUS"));
    EXPECT_EQ(narrow.ui.recorder().find_text("⚙ 設定")->rect.width(), 68.0f);
    EXPECT_EQ(narrow.ui.recorder().find_text("📥 タスクトレイ")->rect.width(), 84.0f);
    EXPECT_EQ(narrow.ui.recorder().find_text("Transparency:")->style.size, 10.0f);
    const tk::DrawRecord* quit = narrow.ui.recorder().find_text("✕ 終了");
    EXPECT_EQ(quit->colour, pal::kRed);
    EXPECT_EQ(quit->style, (tk::TextStyle{10.5f, false, true}));
}

struct TitleBar : ::testing::Test {
    HudRig rig{ImVec2(1200, 800)};
    TitleBar() {
        rig.state.config.window.fullscreen = false;
        rig.state.config.window.width = 1200.0f;
        rig.state.config.window.height = 800.0f;
    }
};

TEST_F(TitleBar, EachButtonFlipsItsSettingAndTellsTheWindow) {
    auto& w = rig.state.config.window;
    rig.click("▫ Mini");
    EXPECT_TRUE(w.compact_mode);
    EXPECT_EQ(rig.frame.inner_sizes, (std::vector<Vec2>{{300.0f, 140.0f}}));
    rig.draw();
    EXPECT_TRUE(rig.shows("▣ Full"));
    w.width = 1000.0f;  // the configured size, not the window's present one
    rig.click("▣ Full");
    EXPECT_FALSE(w.compact_mode);
    EXPECT_EQ(rig.frame.inner_sizes.back(), (Vec2{1000.0f, 800.0f}));

    ASSERT_TRUE(w.always_on_top);
    rig.layer.calls.clear();
    rig.click("📌 Top");
    EXPECT_FALSE(w.always_on_top);
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"topmost false", "click-through false"}));
    rig.draw();
    EXPECT_EQ(rig.ui.recorder().find_text("📌 Top")->colour, pal::kDimBlue);

    rig.layer.calls.clear();
    rig.click("🔓 Active");
    EXPECT_TRUE(w.click_through);
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"topmost false", "click-through true"}));
    rig.draw();
    EXPECT_EQ(rig.ui.recorder().find_text("🔒 Ghost")->colour, pal::kOrange);

    rig.layer.calls.clear();
    rig.click("✕");
    EXPECT_TRUE(rig.state.hidden_to_tray);
    EXPECT_EQ(rig.layer.calls, std::vector<std::string>{"hide 20050"});
    EXPECT_EQ(rig.frame.visibility_changes, std::vector<bool>{false});
}

TEST_F(TitleBar, WithoutAWindowHandleOnlyTheSettingsChange) {
    rig.state.main_hwnd.reset();
    rig.click("📌 Top");
    rig.click("🔓 Active");
    EXPECT_FALSE(rig.state.config.window.always_on_top);
    EXPECT_TRUE(rig.state.config.window.click_through);
    EXPECT_TRUE(rig.layer.calls.empty());
}

TEST_F(TitleBar, DragAreaStartsOneNativeDragPerDrag) {
    rig.draw();
    const tk::DrawRecord* version = rig.ui.recorder().find_text("v2.0.0");
    ASSERT_NE(version, nullptr);
    const ImVec2 start(version->rect.max.x + 40.0f, 16.0f);
    for (int drag = 1; drag <= 2; ++drag) {
        rig.ui.move_mouse(start);
        rig.ui.mouse_down();
        for (int step = 1; step <= 4; ++step) rig.ui.move_mouse(ImVec2(start.x + 20.0f * step, start.y + 5.0f * step));
        rig.ui.mouse_up();
        rig.run_input();
        EXPECT_EQ(rig.frame.drag_calls, drag);
    }
    // A press on the buttons' room never drags the window.
    rig.ui.move_mouse(ImVec2(1199.0f - 2.0f, 16.0f));
    rig.ui.mouse_down();
    rig.ui.move_mouse(ImVec2(1100.0f, 40.0f));
    rig.ui.mouse_up();
    rig.run_input();
    EXPECT_EQ(rig.frame.drag_calls, 2);
}

TEST_F(TitleBar, FrameFillFollowsTheOpacityAndTheBorderDoesNot) {
    for (float opacity : {0.1f, 1.0f}) {
        rig.opacity = opacity;
        rig.draw();
        const auto fills = rig.ui.recorder().of(tk::RecordKind::RectFilled);
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills[0]->colour, tk::Color::rgb(8, 12, 20).with_alpha(hud::window_fill_alpha(opacity)));
        EXPECT_EQ(fills[0]->rect.max.x, 1200.0f);
        EXPECT_EQ(fills[0]->rounding, 6.0f);
        const auto strokes = rig.ui.recorder().of(tk::RecordKind::RectStroke);
        EXPECT_EQ(strokes[0]->colour, tk::Color::unmultiplied(0, 243, 255, 100));
    }
    const tk::DrawRecord* title = rig.ui.recorder().find_text("◈ VORIX MONITOR");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->style, (tk::TextStyle{11.0f, false, true}));
    EXPECT_LT(title->rect.max.y, hud::kTitleBarHeight);
    const tk::DrawRecord* first_panel = rig.ui.recorder().find_text("CHRONOMETER");
    ASSERT_NE(first_panel, nullptr);
    EXPECT_GT(first_panel->rect.min.y, hud::kTitleBarHeight);
}

}  // namespace
