// The setup screen as a user drives it: choosing a monitor, the ways out, the apply flag, the
// opacity, SMART and temperature-graph controls.
#include "support/log_lines.h"
#include "support/hud_rig.h"
#include "ui/font.h"
#include "ui/hud/palette.h"
#include "ui/setup/monitor_selection.h"
#include "ui/setup/setup_screen.h"
#include "util/channel.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>

namespace tk = vorix::ui::toolkit;
namespace setup = vorix::ui::setup;
namespace pal = vorix::ui::hud::palette;
using vorix::testing::HudRig;
using vorix::testing::kSetupTitle;

namespace {

// The OK control's exact label, spaces and arrow included; rig.click finds a control by its drawn
// text, so this string has to match the screen's label character for character.
constexpr const char* kOk = " OK / 設定を適用して開始 ❯ ";

// Each case's panel comes from the window size. At most 720 x 620, it is centred, so 1920 x 1080
// gives (600, 230) to (1320, 850). A smaller window keeps a 20 pixel margin on every side, so 600
// x 500 gives (20, 20) to (580, 480). At 760 x 660 both rules give the same rectangle.
TEST(SetupGeometry, PanelAndScrollAreaForTheWindowSize) {
    struct Case {
        float w, h;
        tk::Rect panel;
        float scroll;
    } cases[] = {
        {600, 500, {{20, 20}, {580, 480}}, 329},
        {1920, 1080, {{600, 230}, {1320, 850}}, 489},
        {760, 660, {{20, 20}, {740, 640}}, 489},
        {300, 200, {{20, 20}, {280, 180}}, 180},
    };
    for (const Case& c : cases) {
        const tk::Rect p = setup::setup_panel_rect(tk::Rect{{0, 0}, {c.w, c.h}});
        EXPECT_EQ(p.min.x, c.panel.min.x) << c.w;
        EXPECT_EQ(p.min.y, c.panel.min.y) << c.w;
        EXPECT_EQ(p.max.x, c.panel.max.x) << c.w;
        EXPECT_EQ(p.max.y, c.panel.max.y) << c.w;
        // The call gets the panel height less 36. The expected values follow that height less 95,
        // with a floor of 180: 584 gives 489, 424 gives 329, and 124 is raised to 180.
        EXPECT_EQ(setup::setup_scroll_height(p.height() - 36.0f), c.scroll) << c.w;
    }
}

TEST(SetupValues, SlidersSnapToTheirSteps) {
    struct Minutes {
        float value;
        std::uint32_t stored;
    } minutes[] = {{5, 5}, {7.4f, 5}, {7.5f, 10}, {12.6f, 15}, {60, 60}, {62.4f, 60}, {0, 5}, {NAN, 5}};
    for (const Minutes& m : minutes) EXPECT_EQ(setup::snap_interval_minutes(m.value), m.stored) << m.value;
    struct Opacity {
        float value, stored;
    } opacities[] = {{0.2f, 0.2f}, {0.53f, 0.55f}, {0.71f, 0.7f}, {1.0f, 1.0f}, {0.1f, 0.2f}};
    // Multiples of 0.05 are not exact in float, so the check allows a tolerance instead of exact
    // equality.
    for (const Opacity& o : opacities) EXPECT_NEAR(setup::snap_opacity(o.value), o.stored, 1e-6f) << o.value;
}

// The surface is inset by 16 on each side before the boxes are fitted. One scale, the smaller of
// the two axis ratios, keeps the desktop's proportions.
TEST(SetupTopology, BoxesKeepTheDesktopsShapeCentredInTheSurface) {
    const tk::Rect surface{{100, 50}, {700, 210}};  // 600 x 160: usable 568 x 128
    auto monitors = vorix::testing::two_test_monitors();
    const auto single = setup::topology_boxes({monitors[0]}, surface);
    ASSERT_EQ(single.size(), 1u);
    // 1920 x 1080 at scale 128/1080: as high as the usable surface, centred across.
    EXPECT_NEAR(single[0].height(), 128.0f, 1e-3f);
    // The surface top at 50 plus the 16 inset gives 66. The centre 400 is halfway between 100 and
    // 700.
    EXPECT_NEAR(single[0].min.y, 66.0f, 1e-3f);
    EXPECT_NEAR(single[0].center().x, 400.0f, 1e-3f);

    // The second monitor lies left of and above the first: the smallest corner is its own.
    const auto both = setup::topology_boxes(monitors, surface);
    ASSERT_EQ(both.size(), 2u);
    // Together the two monitors span 2560 + 1920 = 4480 across and -200 to 1240, that is 1440,
    // down. 568/4480 is about 0.127 and 128/1440 is about 0.089, so height limits the scale.
    const float scale = std::min(568.0f / 4480.0f, 128.0f / 1440.0f);
    // The second monitor starts highest, so its box takes the top of the usable surface.
    EXPECT_NEAR(both[1].min.y, 66.0f, 1e-3f);
    EXPECT_NEAR(both[0].min.x - both[1].min.x, 2560.0f * scale, 1e-3f);
    EXPECT_NEAR(both[0].min.y - both[1].min.y, 200.0f * scale, 1e-3f);
    EXPECT_NEAR(both[0].width(), 1920.0f * scale, 1e-3f);
}

// First-run state: no monitor saved, the screen shown and the first monitor pending. In this state
// the close controls are hidden and only OK leaves.
struct FirstRun : ::testing::Test {
    HudRig rig;
    FirstRun() {
        rig.state.config.window.selected_monitor_index.reset();
        rig.state.show_setup = true;
        rig.state.setup_monitor_index = 0;
    }
    // The last painted text (the setup screen draws after the HUD).
    const tk::DrawRecord* box_number(const char* n) {
        const tk::DrawRecord* found = nullptr;
        for (const tk::DrawRecord* r : rig.ui.recorder().of(tk::RecordKind::Text))
            if (r->text == n) found = r;
        return found;
    }
};

// An empty rig.dir.read() means nothing was written out, so the backdrop click neither closed the
// screen nor saved.
TEST_F(FirstRun, OnlyOkLeavesAndItAppliesOnlyInItsFrame) {
    rig.draw();
    EXPECT_FALSE(rig.shows(" ✕ "));
    EXPECT_FALSE(rig.shows("✕ 閉じる"));
    rig.click_at(ImVec2(5, 5));  // the backdrop
    EXPECT_TRUE(rig.state.show_setup);
    EXPECT_FALSE(rig.dir.read().has_value());

    rig.applies.clear();
    rig.click(kOk);
    EXPECT_FALSE(rig.state.show_setup);
    // One click spans four recorded frames, and the apply flag is raised only in the frame of the
    // release.
    EXPECT_EQ(rig.applies, (std::vector<bool>{false, false, false, true}));  // the release frame only
    EXPECT_TRUE(rig.saved().has_value());
    rig.draw();
    // The flag lasts a single frame: the next draw reports it down again.
    EXPECT_FALSE(rig.applies.back());
}

// Clicking a topology box picks that monitor. It also copies the monitor's device name and
// hardware id into the window config, yet writes nothing out.
TEST_F(FirstRun, ClickingAMonitorChoosesItWithoutSaving) {
    rig.draw();
    const tk::DrawRecord* second = box_number("2");
    ASSERT_NE(second, nullptr);
    // Box numbers are drawn at size 22.
    EXPECT_EQ(second->style.size, 22.0f);
    rig.click_at(second->rect.center());
    const auto& w = rig.state.config.window;
    EXPECT_EQ(rig.state.setup_monitor_index, 1u);
    EXPECT_EQ(w.selected_monitor_index, 1u);
    EXPECT_EQ(w.monitor_device_name, "\\\\.\\DISPLAY2");
    EXPECT_EQ(w.monitor_hardware_id, "MON\\B");
    EXPECT_FALSE(rig.dir.read().has_value());
    rig.draw();
    // The choice brings the HUD behind the screen and the close controls.
    EXPECT_TRUE(rig.shows("CPU STATUS"));
    EXPECT_TRUE(rig.shows(" ✕ "));
    EXPECT_TRUE(rig.shows("✕ 閉じる"));
    EXPECT_EQ(box_number("2")->colour, tk::Color::rgb(255, 255, 255));
    EXPECT_TRUE(rig.shows("Monitor 2:"));
    EXPECT_TRUE(rig.shows("DPIスケール: 150% | リフレッシュレート: 144Hz | デバイス名: Display 2"));
    EXPECT_TRUE(rig.shows("解像度: 2560 × 1440 | 座標オフセット: (-2560, -200)"));
}

// With an empty monitor list the notice is drawn in red and the details section is left out. The
// topology heading is still drawn.
TEST_F(FirstRun, WithoutMonitorsTheListShowsTheNoticeAndNoDetails) {
    rig.state.monitors.clear();
    rig.draw();
    EXPECT_EQ(rig.ui.recorder().find_text("ディスプレイが検出されませんでした。")->colour, pal::kRed);
    EXPECT_FALSE(rig.shows("ACTIVE MONITOR PROPERTIES (選択中ディスプレイ詳細)"));
    EXPECT_TRUE(rig.shows("DESKTOP DISPLAY TOPOLOGY (相対位置関係)"));
}

// Scrolls the sections to their end with the mouse wheel.
void scroll_to_the_end(HudRig& rig) {
    // The mouse is placed in the middle of the 1920 x 1080 area that the panel rectangle below is
    // computed for. A wheel step of -30 reaches the end of the sections. run_input handles the
    // event, and the final draw records the scrolled layout.
    rig.draw();
    rig.ui.move_mouse(ImVec2(960, 540));
    rig.ui.wheel(-30.0f);
    rig.run_input();
    rig.draw();
}

// A monitor is already saved, so every way out is offered: backdrop, header cross and footer
// close.
struct OverTheHud : ::testing::Test {
    HudRig rig;
    OverTheHud() {
        rig.state.config.window.selected_monitor_index = 0;
        rig.state.show_setup = true;
    }
};

// The screen counts as a backdrop click only a press and a release that both land outside the
// panel. It closes and saves on that click but never raises the apply flag.
TEST_F(OverTheHud, BackdropClosesOnlyForClicksOutsideThePanel) {
    rig.draw();
    const tk::Rect panel = setup::setup_panel_rect(tk::Rect{{0, 0}, {1920, 1080}});
    // Inside the panel: its empty corner, a heading, the instruction text.
    rig.click_at(ImVec2(panel.max.x - 4.0f, panel.max.y - 4.0f));
    EXPECT_TRUE(rig.state.show_setup);
    rig.click("DESKTOP DISPLAY TOPOLOGY (相対位置関係)");
    rig.click("WINDOWS 11 TOPOLOGY ENGINE");
    EXPECT_TRUE(rig.state.show_setup);
    EXPECT_FALSE(rig.dir.read().has_value());
    // A press that starts inside and ends outside is no backdrop click either.
    rig.ui.move_mouse(ImVec2(panel.min.x + 30.0f, panel.max.y - 4.0f));
    rig.ui.mouse_down();
    rig.ui.move_mouse(ImVec2(panel.min.x - 30.0f, panel.max.y + 20.0f));
    rig.ui.mouse_up();
    rig.run_input();
    EXPECT_TRUE(rig.state.show_setup);

    // Here both press and release fall 30 pixels left of the panel, so the screen closes.
    rig.click_at(ImVec2(panel.min.x - 30.0f, 300.0f));
    EXPECT_FALSE(rig.state.show_setup);
    EXPECT_TRUE(rig.saved().has_value());
    EXPECT_FALSE(std::find(rig.applies.begin(), rig.applies.end(), true) != rig.applies.end());
}

TEST_F(OverTheHud, HeaderAndFooterCloseWithoutApplying) {
    // show_setup and the apply record are reset on each pass, so each control is checked from the
    // same open state.
    for (const char* control : {" ✕ ", "✕ 閉じる"}) {
        rig.state.show_setup = true;
        rig.applies.clear();
        rig.click(control);
        EXPECT_FALSE(rig.state.show_setup) << control;
        EXPECT_EQ(std::count(rig.applies.begin(), rig.applies.end(), true), 0) << control;
    }
}

// An opacity button sets both the config's window opacity and setup_opacity. rig.shows reads the
// frame of the click, so the label must change in that same frame.
TEST_F(OverTheHud, OpacityButtonsWriteBothCopiesAndTheLabelFollowsInTheSameFrame) {
    rig.state.setup_opacity = 0.7f;
    rig.click("100%");
    EXPECT_EQ(rig.state.config.window.opacity, 1.0f);
    EXPECT_EQ(rig.state.setup_opacity, 1.0f);
    EXPECT_TRUE(rig.shows("(現在: 100%)"));
    rig.click("40%");
    EXPECT_EQ(rig.state.setup_opacity, 0.4f);
    EXPECT_TRUE(rig.shows("(現在: 40%)"));
    EXPECT_FALSE(rig.dir.read().has_value());  // saved when the screen closes
}

// The interval row and the last-fetch time appear only while SMART is on. While it is off, a note
// about the 5 to 60 minute range takes their place.
TEST_F(OverTheHud, SmartSectionShowsTheIntervalRowOnlyWhileOn) {
    rig.state.config.smart.enabled = false;
    rig.draw();
    EXPECT_TRUE(rig.shows("※ 有効にすると、5分〜60分ごとの定期監視周期を設定できます。"));
    EXPECT_FALSE(rig.shows("SMART監視周期:"));
    EXPECT_FALSE(rig.shows("(最終取得: 10:00:00)"));

    rig.click("ディスクの状態をチェックする（SMART詳細情報を更新）");
    EXPECT_TRUE(rig.state.config.smart.enabled);
    // A loaded 7 is displayed as it stands; the display does not snap it to 5.
    rig.state.config.smart.interval_minutes = 7;  // loaded, no multiple of 5
    rig.state.last_smart_timestamp = "10:00:00";
    rig.draw();
    EXPECT_TRUE(rig.shows("SMART監視周期:"));
    EXPECT_TRUE(rig.shows("7 分"));
    EXPECT_TRUE(rig.shows("7 分間隔"));
    EXPECT_TRUE(rig.shows("(最終取得: 10:00:00)"));
    // This note shows while the rig reports a non-elevated process, and the draw after
    // rig.elevated is set removes it.
    EXPECT_TRUE(rig.shows("※ 通常ユーザー権限で実行中のため、初回SMART取得時にWindows UACの確認が行われます。"));
    EXPECT_EQ(rig.ui.recorder().find_text("ディスクの状態をチェックする（SMART詳細情報を更新）")->colour, pal::kCyan);
    EXPECT_FALSE(rig.dir.read().has_value());  // no save, no request

    rig.elevated = true;
    rig.draw();
    EXPECT_FALSE(rig.shows("※ 通常ユーザー権限で実行中のため、初回SMART取得時にWindows UACの確認が行われます。"));
}

// The interval list is reached only after scrolling to the end. The current value "15 分間隔" opens
// it, and the 30 entry is found in the next draw.
TEST_F(OverTheHud, SmartIntervalListOpensAboveThePanelAndItsChoiceIsSaved) {
    rig.state.config.smart.enabled = true;
    rig.state.config.smart.interval_minutes = 15;
    scroll_to_the_end(rig);
    ASSERT_FALSE(rig.shows("30 分間隔"));
    rig.click("15 分間隔");
    rig.draw();
    const tk::DrawRecord* entry = rig.ui.recorder().find_text("30 分間隔");
    ASSERT_NE(entry, nullptr) << "the list did not open";
    rig.click_at(entry->rect.center());
    EXPECT_EQ(rig.state.config.smart.interval_minutes, 30u);
    rig.draw();
    // Choosing an entry closes the list, so other entries are no longer drawn. The value is
    // written out only when the screen closes.
    EXPECT_FALSE(rig.shows("45 分間隔"));  // the list closed with the choice
    EXPECT_TRUE(rig.state.show_setup);
    rig.click("✕ 閉じる");
    ASSERT_TRUE(rig.saved().has_value());
    EXPECT_EQ(rig.saved()->smart.interval_minutes, 30u);
}

// The probe service's request channel and busy flag, read by the test.
struct ProbeChannel {
    vorix::util::Receiver<vorix::sensors::disk::probe::SmartProbeRequest> requests;
    std::shared_ptr<std::atomic<bool>> busy = std::make_shared<std::atomic<bool>>(false);

    explicit ProbeChannel(vorix::app::AppState& state) {
        auto [tx, rx] = vorix::util::make_channel<vorix::sensors::disk::probe::SmartProbeRequest>();
        requests = std::move(rx);
        state.smart_probe.request_sender = std::move(tx);
        state.smart_probe.busy = busy;
    }
    // Drains the queue while counting, so each call reports only the requests sent since the
    // previous call.
    int taken() {
        int n = 0;
        while (requests.try_recv()) ++n;
        return n;
    }
};

// Closing the screen queues one first SMART request only when SMART is on, no result is held and
// no probe runs. It logs the line that matches the elevation state. In every case it saves and
// leaves last_probe as it was.
TEST(SetupClosing, AsksForTheFirstSmartReportOnlyWhenNoneIsHeldOrRunning) {
    struct Case {
        const char* name;
        bool smart_on, result_held, busy, elevated;
        int requests;
        const char* log;
    } cases[] = {
        {"standard user", true, false, false, false, 1,
         "Standard user: SMART data not yet acquired, requesting initial update with UAC"},
        {"elevated", true, false, false, true, 1,
         "Elevated process: silently updating SMART data in background without UAC prompt"},
        {"result held", true, true, false, false, 0, nullptr},
        {"probe running", true, false, true, false, 0, nullptr},
        {"SMART off", false, false, false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        HudRig rig;
        rig.state.config.window.selected_monitor_index = 0;
        rig.state.show_setup = true;
        rig.state.config.smart.enabled = c.smart_on;
        // Any entry in smart_by_letter, even a default-built report, counts as a result already
        // held.
        if (c.result_held) rig.state.smart_by_letter['C'] = std::make_shared<const vorix::sensors::disk::DiskHealthData>();
        rig.elevated = c.elevated;
        ProbeChannel probe(rig.state);
        *probe.busy = c.busy;
        // Closing may queue a request but must not stamp last_probe itself.
        const auto last_probe = rig.state.last_probe;
        vorix::testing::LogLines log;
        rig.click("✕ 閉じる");
        EXPECT_FALSE(rig.state.show_setup) << c.name;
        EXPECT_EQ(probe.taken(), c.requests) << c.name;
        EXPECT_EQ(rig.state.last_probe, last_probe) << c.name;
        std::vector<std::string> lines;
        for (const auto& e : log.lines())
            if (e.target == setup::kLogTarget) lines.push_back(e.message);
        EXPECT_EQ(lines, c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{}) << c.name;
        ASSERT_TRUE(rig.saved().has_value()) << c.name;
        EXPECT_EQ(rig.saved()->smart.enabled, c.smart_on) << c.name;
    }
}

// The refresh button queues one request. While busy is set it turns into an orange busy label, and
// clicking that label queues nothing.
TEST_F(OverTheHud, RefreshButtonSendsOneRequestWhileNoProbeRuns) {
    ProbeChannel probe(rig.state);
    rig.click(" ⟳ 今すぐ更新 ");
    EXPECT_EQ(probe.taken(), 1);
    EXPECT_FALSE(rig.dir.read().has_value());
    *probe.busy = true;
    rig.draw();
    const tk::DrawRecord* busy = rig.ui.recorder().find_text(" ⟳ 取得中... ");
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->colour, pal::kOrange);
    rig.click(" ⟳ 取得中... ");
    EXPECT_EQ(probe.taken(), 0);
}

TEST_F(OverTheHud, TemperatureSwitchWithTheElevationItHas) {
    constexpr const char* kSwitch = "CPU温度・GPU温度のグラフを表示する";
    constexpr const char* kOnNote =
        "✓ 管理者権限で稼働中: カーネルドライバ経由でCPU MSR/SMUおよびGPU NVML温度をリアルタイム計測しています。";
    constexpr const char* kOffNote =
        "※ OFFの場合、ハードウェアドライバ通信は完全に停止し、グラフ領域には「温度非表示」と表示されます。";
    constexpr const char* kNoDriverNote =
        "※ このプログラムにはCPU温度用のカーネルドライバがないため、CPU温度は計測されません(「--」と表示)。"
        "GPU温度(NVML)は管理者権限なしでグラフに表示されます。";
    // Every character of the note has a glyph in the interface's fonts.
    const std::u32string glyphs = vorix::ui::font::interface_characters();
    // ImTextCharFromUtf8 decodes one code point and returns how many bytes it used, which moves p
    // along the note. Code points up to 0xFF are skipped; every one above must be in the interface
    // character set.
    for (const char* p = kNoDriverNote; *p != 0;) {
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, nullptr);
        if (c > 0xFF) {
            EXPECT_NE(glyphs.find(static_cast<char32_t>(c)), std::u32string::npos) << std::hex << c;
        }
    }
    constexpr const char* kNoDriverLog =
        "Temperature graphs enabled. This build carries no CPU temperature driver: showing the GPU temperatures "
        "without an elevation restart.";
    // Fields: built_in says whether the build carries the driver image, and restart_started is
    // what the rig's elevation restart reports. restarts, graphs and driver are the expected
    // restart count, setting and driver state after the click.
    struct Case {
        const char* name;
        bool built_in, elevated, restart_started;
        int restarts;
        bool graphs, driver;
        const char* note;  // in the click frame
        std::vector<std::string> log;
    } cases[] = {
        {"elevated", true, true, false, 0, true, true, kOnNote,
         {"Process is elevated. Enabling temperature monitoring without UAC prompt."}},
        {"restart refused", true, false, false, 1, false, false, nullptr,
         {"Standard user: Requesting UAC elevation restart to enable hardware temperature sensors.",
          "UAC elevation cancelled or failed. Reverting temperature graphs option to OFF."}},
        {"restart started", true, false, true, 1, true, false, nullptr,
         {"Standard user: Requesting UAC elevation restart to enable hardware temperature sensors."}},
        // Without the driver's image nothing needs the rights, and nothing claims to read the CPU.
        {"no driver image", false, false, true, 0, true, false, kNoDriverNote, {kNoDriverLog}},
        {"no driver image, elevated", false, true, false, 0, true, false, kNoDriverNote, {kNoDriverLog}},
    };
    // Each case builds a fresh rig so restarts, the driver flag and saved settings do not carry
    // over between cases.
    for (const Case& c : cases) {
        HudRig rig;
        rig.state.config.window.selected_monitor_index = 0;
        rig.state.show_setup = true;
        rig.state.config.show_temperature_graphs = false;
        rig.services.temperature_driver_built_in = c.built_in;
        rig.elevated = c.elevated;
        rig.restart_started = c.restart_started;
        scroll_to_the_end(rig);
        EXPECT_TRUE(rig.shows(kOffNote)) << c.name;
        vorix::testing::LogLines log;
        rig.click(kSwitch);
        // A restart is asked for only when the driver image is built in and the process is not
        // elevated. When it does not start, as in "restart refused", the setting reverts to off.
        EXPECT_EQ(rig.restarts, c.restarts) << c.name;
        EXPECT_EQ(rig.state.config.show_temperature_graphs, c.graphs) << c.name;
        EXPECT_EQ(rig.driver.load(), c.driver) << c.name;
        std::vector<std::string> lines;
        for (const auto& e : log.lines())
            if (e.target == setup::kLogTarget) lines.push_back(e.message);
        EXPECT_EQ(lines, c.log) << c.name;
        ASSERT_TRUE(rig.saved().has_value()) << c.name;
        EXPECT_EQ(rig.saved()->show_temperature_graphs, c.graphs) << c.name;
        // The note follows the switch as it was drawn in the click frame.
        for (const char* note : {kOnNote, kNoDriverNote, kOffNote})
            EXPECT_EQ(rig.shows(note), c.note == note) << c.name << ": " << note;
        // A further draw shows the off note exactly when the graphs stayed off.
        rig.draw();
        EXPECT_EQ(rig.shows(kOffNote), !c.graphs) << c.name;
    }

    // Switching off while elevated stops the driver during the click itself, saves off and shows
    // the off note.
    HudRig rig;  // switching off while elevated stops the driver at once
    rig.state.config.window.selected_monitor_index = 0;
    rig.state.show_setup = true;
    rig.state.config.show_temperature_graphs = true;
    rig.elevated = true;
    rig.driver = true;
    scroll_to_the_end(rig);
    rig.click(kSwitch);
    EXPECT_FALSE(rig.driver.load());
    EXPECT_FALSE(rig.saved()->show_temperature_graphs);
    EXPECT_TRUE(rig.shows(kOffNote));
}

}  // namespace
