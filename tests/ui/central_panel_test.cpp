// The central panel's screens: hidden, the setup screen alone, the HUD (fullscreen or in its
// windowed frame) and the HUD with the setup screen over it.
#include "app/startup.h"
#include "support/hud_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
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
