// The central panel's screens: hidden, the setup screen alone, the HUD (fullscreen or in its
// windowed frame) and the HUD with the setup screen over it.
#include "app/startup.h"
#include "support/hud_rig.h"
#include "ui/toolkit/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using vorix::testing::HudRig;
using vorix::testing::kSetupTitle;

namespace {

constexpr const char* kHudPanel = "CPU STATUS";
constexpr const char* kTitleBar = "◈ VORIX MONITOR";

TEST(CentralPanel, FourScreens) {
    struct Case {
        const char* name;
        bool hidden, show_setup, monitor_saved, fullscreen;
        bool setup, hud, title_bar;
    } cases[] = {
        {"hidden", true, true, true, true, false, false, false},
        {"setup alone", false, true, false, true, true, false, false},
        {"fullscreen HUD", false, false, true, true, false, true, false},
        {"windowed HUD", false, false, true, false, false, true, true},
        {"HUD under the setup screen", false, true, true, true, true, true, false},
        {"no monitor, setup closed", false, false, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        HudRig rig;
        rig.state.hidden_to_tray = c.hidden;
        rig.state.show_setup = c.show_setup;
        if (c.monitor_saved) {
            rig.state.config.window.selected_monitor_index = 0;
        } else {
            rig.state.config.window.selected_monitor_index.reset();
        }
        rig.state.config.window.fullscreen = c.fullscreen;
        rig.draw();
        EXPECT_EQ(rig.shows(kSetupTitle), c.setup) << c.name;
        EXPECT_EQ(rig.shows(kHudPanel), c.hud) << c.name;
        EXPECT_EQ(rig.shows(kTitleBar), c.title_bar) << c.name;
        if (c.hidden) {
            EXPECT_TRUE(rig.ui.recorder().records.empty());
        }
    }
}

TEST(CentralPanel, FullscreenHudKeepsSixteenPointsFromEveryEdge) {
    HudRig rig;
    rig.state.show_setup = false;
    rig.state.config.window.selected_monitor_index = 0;
    rig.draw();
    float min_x = 1e9f, min_y = 1e9f;
    for (const auto& r : rig.ui.recorder().records) {
        min_x = std::min(min_x, r.rect.min.x);
        min_y = std::min(min_y, r.rect.min.y);
    }
    EXPECT_EQ(min_x, 16.0f);
    EXPECT_EQ(min_y, 16.0f);
}

// Every vertex of every draw list is used by the indices of the command it belongs to, and no
// index points past its list: a primitive that reserves room without claiming it leaves the
// next one drawing with the wrong corners.
void expect_whole_geometry(const ImDrawData* data) {
    ASSERT_NE(data, nullptr);
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        std::vector<bool> used(static_cast<std::size_t>(list->VtxBuffer.Size), false);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const unsigned v = cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
                ASSERT_LT(v, used.size()) << list->_OwnerName;
                used[v] = true;
            }
        }
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << list->_OwnerName;
    }
}

TEST(CentralPanel, EveryScreenBuildsWholeGeometry) {
    for (bool windowed : {false, true}) {
        HudRig rig;
        rig.state.show_setup = true;  // the HUD with the setup screen over it
        rig.state.config.window.selected_monitor_index = 0;
        rig.state.config.window.fullscreen = !windowed;
        rig.draw();
        rig.draw();
        expect_whole_geometry(rig.ui.draw_data());
    }
}

// After an unreadable config.toml the defaults hold no monitor: the window shows the setup
// screen alone rather than an empty HUD.
TEST(CentralPanel, StartAfterAnUnreadableConfigurationShowsTheSetupScreen) {
    HudRig rig;
    rig.dir.write("window = [not toml");
    auto store = rig.dir.store();
    auto config = store.load_config();
    EXPECT_FALSE(config.window.selected_monitor_index.has_value());
    rig.state = vorix::app::startup::build_app_state(std::move(config), std::move(store), vorix::testing::two_test_monitors(),
                                                     {}, std::chrono::steady_clock::time_point{});
    rig.draw();
    EXPECT_TRUE(rig.shows(kSetupTitle));
    EXPECT_FALSE(rig.shows(kHudPanel));
    EXPECT_FALSE(rig.shows(" ✕ "));  // no way out but OK
    EXPECT_EQ(*rig.dir.read(), "window = [not toml");  // the file the user may still want stays
}

}  // namespace

namespace {

// Each family is baked only at the sizes it is drawn at (every baked size costs a glyph table):
// every text of every screen must find its own size baked, not a neighbour scaled.
TEST(CentralPanel, EveryTextIsDrawnAtASizeItsFamilyBakes) {
    namespace tk = vorix::ui::toolkit;
    using Setup = std::function<void(HudRig&)>;
    const std::pair<const char*, Setup> screens[] = {
        {"fullscreen HUD", [](HudRig&) {}},
        {"windowed HUD", [](HudRig& r) { r.state.config.window.fullscreen = false; }},
        {"compact HUD", [](HudRig& r) { r.state.config.window.compact_mode = true; }},
        {"HUD with temperature graphs", [](HudRig& r) { r.state.config.show_temperature_graphs = true; }},
        {"HUD with alerts", [](HudRig& r) {
             r.state.cpu.usage = 99.0f;
             r.state.memory.usage_percent = 97.0f;
         }},
        {"setup screen", [](HudRig& r) { r.state.show_setup = true; }},
        {"setup screen after a SMART probe", [](HudRig& r) {
             r.state.show_setup = true;
             r.state.last_smart_timestamp = "2024-05-01 12:00:00";
         }},
        {"SMART window", [](HudRig& r) {
             vorix::sensors::disk::DiskHealthData d;
             d.drive_letters = {'C'};
             d.model = "Samsung SSD 980 PRO 1TB";
             d.bus_type = "NVMe";
             d.temperature_celsius = 42.0f;
             d.raw_temperature = 315;
             d.temperature_sensors = {42.0f, 49.9f};
             d.wear_percentage = 3;
             vorix::sensors::disk::ProviderDiagnostic ok;
             ok.provider_name = "NVMe Multi";
             ok.result = "SUCCESS";
             ok.detail = "health log 512 bytes";
             ok.attribute_id = 194;
             ok.raw_value = 315;
             ok.scsi_op_code = 0xA1;
             d.provider_diagnostics = {ok};
             d.diagnostic_log = {"=== PhysicalDrive0 ==="};
             r.state.config.smart.enabled = true;
             r.state.smart_by_letter['C'] = std::make_shared<const vorix::sensors::disk::DiskHealthData>(d);
             r.state.smart_window_drive = 'C';
         }},
        {"SMART window without a reading", [](HudRig& r) {
             r.state.config.smart.enabled = true;
             vorix::sensors::disk::DiskHealthData d;
             d.drive_letters = {'C'};
             r.state.smart_by_letter['C'] = std::make_shared<const vorix::sensors::disk::DiskHealthData>(d);
             r.state.smart_window_drive = 'C';
         }},
        {"termination dialog", [](HudRig& r) {
             r.state.kill_target.pid = 77;
             r.state.kill_target.name = "victim.exe";
         }},
        {"termination dialog with an error", [](HudRig& r) {
             r.state.kill_target.pid = 77;
             r.state.kill_target.name = "victim.exe";
             r.state.kill_error = "アクセスが拒否されました。";
         }},
    };
    std::set<std::pair<bool, float>> drawn;
    for (const auto& [name, setup] : screens) {
        HudRig rig;
        rig.state.config.window.selected_monitor_index = 0;
        rig.state.show_setup = false;
        setup(rig);
        rig.draw();
        rig.draw();
        std::size_t texts = 0;
        for (const auto& r : rig.ui.recorder().records) {
            if (r.text.empty()) continue;
            const auto family = r.style.mono ? tk::FontFamily::Monospace : tk::FontFamily::Proportional;
            const auto sizes = tk::hud_text_sizes(family);
            EXPECT_NE(std::find(sizes.begin(), sizes.end(), r.style.size), sizes.end())
                << name << ": \"" << r.text << "\" at " << r.style.size << (r.style.mono ? " mono" : "");
            drawn.insert({r.style.mono, r.style.size});
            ++texts;
        }
        EXPECT_GT(texts, 0u) << name;
    }
    // And nothing is baked that no screen draws.
    for (bool mono : {false, true})
        for (float size : tk::hud_text_sizes(mono ? tk::FontFamily::Monospace : tk::FontFamily::Proportional))
            EXPECT_TRUE(drawn.count({mono, size})) << size << (mono ? " mono" : "") << " is baked but not drawn";
}

}  // namespace
