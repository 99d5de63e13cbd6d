#include "support/fake_frame_context.h"
#include "support/headless_ui.h"
#include "support/hud_rig.h"
#include "support/hud_state.h"
#include "ui/frame_context.h"
#include "ui/hud/hud.h"
#include "ui/hud/palette.h"
#include "ui/hud/panel_chrome.h"
#include "ui/toolkit/layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tk = vorix::ui::toolkit;
namespace hud = vorix::ui::hud;
using vorix::app::AppState;
using vorix::testing::HeadlessUi;

namespace {

struct Title {
    std::string text;
    tk::Color colour;
    float x;
    float y;
};

// Panel titles are the only 13.5-pt strong labels of the HUD besides the calendar's month
// ("2024年 03月").
std::vector<Title> titles(const tk::DrawRecorder& rec) {
    std::vector<Title> out;
    for (const auto* r : rec.of(tk::RecordKind::Label))
        if (r->style == tk::TextStyle{hud::kPanelTitleSize, false, true} &&
            r->text.find("年") == std::string::npos)
            out.push_back(Title{r->text, r->colour, r->rect.min.x, r->rect.min.y});
    return out;
}

std::vector<std::string> texts_of(const std::vector<Title>& ts) {
    std::vector<std::string> out;
    for (const Title& t : ts) out.push_back(t.text);
    return out;
}

// Titles whose left edge lies in [x0, x1), top to bottom.
std::vector<std::string> column(const std::vector<Title>& ts, float x0, float x1) {
    std::vector<std::string> out;
    for (const Title& t : ts)
        if (t.x >= x0 && t.x < x1) out.push_back(t.text);
    return out;
}

const Title* find(const std::vector<Title>& ts, const std::string& text) {
    for (const Title& t : ts)
        if (t.text == text) return &t;
    return nullptr;
}

int badges(const tk::DrawRecorder& rec) {
    int n = 0;
    for (const auto* r : rec.of(tk::RecordKind::Label)) n += r->text == hud::kAlertBadgeText;
    return n;
}

class HudFrames : public ::testing::Test {
protected:
    AppState state = vorix::testing::populated_app_state();

    std::vector<Title> draw(float width, float height = 3000.0f, float opacity = 0.7f) {
        ui.set_display(ImVec2(width, height));
        ui.frame([&] { hud::draw_hud(state, opacity); });
        return titles(ui.recorder());
    }
    HeadlessUi ui;
    // Texture uploads of the wide layout's character picture.
    vorix::testing::FakeFrameContext context;
    vorix::ui::ScopedFrameContext installed{context};
};

TEST_F(HudFrames, WideLayoutColumnsInOrder) {
    const auto ts = draw(1920.0f);
    // Columns: left 0..380, centre 388..1632, right 1640..1920.
    EXPECT_EQ(column(ts, 0, 388),
              (std::vector<std::string>{"CPU STATUS", "GPU STATUS", "MEMORY (RAM)"}));
    EXPECT_EQ(column(ts, 388, 1640),
              (std::vector<std::string>{"CPU USAGE & TEMPERATURE HISTORY (60 SEC)",
                                        "GPU USAGE & TEMPERATURE HISTORY (60 SEC)",
                                        "STORAGE (DISKS)", "TOP PROCESS MONITOR"}));
    EXPECT_EQ(column(ts, 1640, 1920),
              (std::vector<std::string>{"CHRONOMETER", "CALENDAR", "NETWORK MONITOR",
                                        "SYSTEM STATUS", "SYSTEM SETTINGS"}));
    // The process column sits right of the storage column, 6 apart, in the same row.
    const Title* storage = find(ts, "STORAGE (DISKS)");
    const Title* procs = find(ts, "TOP PROCESS MONITOR");
    ASSERT_TRUE(storage && procs);
    EXPECT_FLOAT_EQ(storage->x, 388.0f + 8.0f);
    EXPECT_FLOAT_EQ(procs->x, 388.0f + 340.0f + 6.0f + 8.0f);
    EXPECT_FLOAT_EQ(storage->y, procs->y);
    EXPECT_FLOAT_EQ(find(ts, "CHRONOMETER")->x, 1640.0f + 8.0f);
    for (const Title& t : ts) EXPECT_EQ(t.colour, hud::palette::kCyan) << t.text;
    EXPECT_EQ(badges(ui.recorder()), 0);
    // Both graph rows with their plots.
    EXPECT_EQ(ui.recorder().of(tk::RecordKind::Plot).size(), 4u);
}

TEST_F(HudFrames, WidePanelsSpanTheirColumns) {
    draw(1920.0f);
    float left_max = 0, right_max = 0;
    for (const auto* r : ui.recorder().of(tk::RecordKind::RectFilled)) {
        if (r->colour != hud::palette::panel_fill(hud::panel_fill_alpha(0.7f))) continue;
        if (r->rect.min.x == 0.0f) left_max = std::max(left_max, r->rect.max.x);
        if (r->rect.min.x == 1640.0f) right_max = std::max(right_max, r->rect.max.x);
    }
    EXPECT_FLOAT_EQ(left_max, 380.0f);
    EXPECT_FLOAT_EQ(right_max, 1920.0f);
}

TEST_F(HudFrames, AlertsColourTheirPanelsInTheWideLayout) {
    state.cpu.usage = 95.0f;           // cpu_usage
    state.battery.on_ac = false;       // battery_low below
    state.battery.percent = 10.0f;
    state.drives[0].available_gb = 2.0f;  // disk_free
    const auto ts = draw(1920.0f);
    const std::vector<std::string> red{"CPU STATUS", "CPU USAGE & TEMPERATURE HISTORY (60 SEC)",
                                       "STORAGE (DISKS)", "SYSTEM STATUS"};
    for (const Title& t : ts) {
        const bool alerted = std::find(red.begin(), red.end(), t.text) != red.end();
        EXPECT_EQ(t.colour, alerted ? hud::palette::kRed : hud::palette::kCyan) << t.text;
    }
    EXPECT_EQ(badges(ui.recorder()), 4);
}

TEST_F(HudFrames, GpuAlertsMarkBothGpuPanels) {
    state.gpu.nvidia.vram_usage_percent = 95.0f;
    const auto ts = draw(1920.0f);
    EXPECT_EQ(find(ts, "GPU STATUS")->colour, hud::palette::kRed);
    EXPECT_EQ(find(ts, "GPU USAGE & TEMPERATURE HISTORY (60 SEC)")->colour, hud::palette::kRed);
    EXPECT_EQ(find(ts, "CPU STATUS")->colour, hud::palette::kCyan);
    EXPECT_EQ(badges(ui.recorder()), 2);
}

TEST_F(HudFrames, NarrowLayoutPanelsInOrder) {
    const auto ts = draw(1280.0f);
    EXPECT_EQ(texts_of(ts),
              (std::vector<std::string>{"CHRONOMETER", "CALENDAR", "CPU MONITOR", "GPU MONITOR",
                                        "DISPLAY / FPS", "MEMORY (RAM)", "POWER CONSUMPTION",
                                        "PROCESS RANKINGS", "STORAGE (DISKS)", "NETWORK MONITOR",
                                        "BATTERY STATUS", "SYSTEM UPTIME", "SYSTEM STATUS"}));
    for (const Title& t : ts) EXPECT_FLOAT_EQ(t.x, 8.0f) << t.text;
    EXPECT_EQ(ui.recorder().of(tk::RecordKind::Plot).size(), 4u);
}

TEST_F(HudFrames, NarrowAlertsLeaveTheSettingsPanelAlone) {
    state.battery.on_ac = false;
    state.battery.percent = 10.0f;
    state.memory.usage_percent = 95.0f;
    const auto ts = draw(1280.0f);
    EXPECT_EQ(find(ts, "BATTERY STATUS")->colour, hud::palette::kRed);
    EXPECT_EQ(find(ts, "MEMORY (RAM)")->colour, hud::palette::kRed);
    EXPECT_EQ(find(ts, "SYSTEM STATUS")->colour, hud::palette::kCyan);
    EXPECT_EQ(badges(ui.recorder()), 2);
}

TEST_F(HudFrames, LayoutFollowsTheWidthThatFits) {
    // 1366-wide screen: the three columns do not fit, so the narrow layout is drawn.
    EXPECT_NE(find(draw(1366.0f), "CPU MONITOR"), nullptr);
    // The process grid needs 1613, and the wide layout keeps room for a scroll bar of 14.
    EXPECT_NE(find(draw(1626.0f), "CPU MONITOR"), nullptr);
    EXPECT_NE(find(draw(1627.0f), "CPU STATUS"), nullptr);
    state.config.visible_modules.processes = false;
    EXPECT_NE(find(draw(1390.0f), "CPU STATUS"), nullptr);
    EXPECT_NE(find(draw(1389.0f), "CPU MONITOR"), nullptr);
    // Fullscreen does not force the wide layout onto a screen it does not fit.
    state.config.window.fullscreen = true;
    EXPECT_NE(find(draw(1248.0f), "CPU MONITOR"), nullptr);
}

// The windowed HUD as the application draws it: the content area is the window less 12 across
// and 40 down (1440 x 900 leaves 1428 x 860).
struct WindowedHud : ::testing::Test {
    void open(ImVec2 window) {
        rig.emplace(window);
        rig->state.config.window.fullscreen = false;
    }
    std::optional<vorix::testing::HudRig> rig;
};

TEST_F(WindowedHud, KeepsOneLayoutFromFrameToFrame) {
    struct Case {
        ImVec2 window;
        const char* title;
    } cases[] = {
        {{1440, 900}, "CPU MONITOR"},  // too narrow for the process grid beside its neighbours
        {{1652, 900}, "CPU STATUS"},   // wide, taller than the area: its scroll bar comes
    };
    for (const Case& c : cases) {
        open(c.window);
        for (int frame = 0; frame < 4; ++frame) {
            rig->draw();
            EXPECT_TRUE(rig->shows(c.title)) << c.window.x << " frame " << frame;
        }
    }
}

TEST_F(WindowedHud, WidePanelsStayWholeAndScrollIntoView) {
    open(ImVec2(1652, 900));
    rig->draw();
    rig->draw();
    const auto& rec = rig->ui.recorder();
    // The grid ends inside the process panel, left of the right column's panels.
    const tk::DrawRecord* memory = rec.find_text("MEMORY");
    const tk::DrawRecord* settings = rec.find_text("SYSTEM SETTINGS");
    ASSERT_TRUE(memory && settings);
    EXPECT_LT(memory->rect.max.x + 6.0f + hud::kPanelMargin, settings->rect.min.x - hud::kPanelMargin);

    // Every panel can be brought above the window's bottom edge.
    rig->ui.move_mouse(ImVec2(800, 500));
    rig->ui.wheel(-50.0f);
    rig->run_input();
    rig->draw();
    float bottom = 0.0f;
    for (const auto* r : rig->ui.recorder().of(tk::RecordKind::RectFilled))
        if (r->colour == hud::palette::panel_fill(hud::panel_fill_alpha(rig->opacity)))
            bottom = std::max(bottom, r->rect.max.y);
    EXPECT_GT(bottom, 0.0f);
    EXPECT_LE(bottom, 900.0f - 6.0f);
}

TEST_F(HudFrames, CompactLayoutDrawsNoPanelsAndNoAlerts) {
    state.config.window.compact_mode = true;
    state.cpu.usage = 99.0f;
    EXPECT_TRUE(draw(1920.0f).empty());
    EXPECT_EQ(badges(ui.recorder()), 0);
    EXPECT_TRUE(draw(300.0f).empty());
}

TEST_F(HudFrames, AllSwitchesOff) {
    state.config.visible_modules = vorix::config::VisibleModules{false, false, false, false,
                                                                 false, false, false, false,
                                                                 false, false, false, false};
    EXPECT_EQ(texts_of(draw(1920.0f)),
              (std::vector<std::string>{"SYSTEM STATUS", "SYSTEM SETTINGS"}));
    EXPECT_EQ(ui.recorder().of(tk::RecordKind::Plot).size(), 0u);
    EXPECT_EQ(texts_of(draw(1000.0f)), (std::vector<std::string>{"SYSTEM STATUS"}));
}

TEST_F(HudFrames, SwitchesRemoveTheirPanels) {
    state.config.visible_modules.cpu = false;
    state.battery.present = false;
    auto ts = draw(1920.0f);
    EXPECT_EQ(find(ts, "CPU STATUS"), nullptr);
    EXPECT_EQ(find(ts, "CPU USAGE & TEMPERATURE HISTORY (60 SEC)"), nullptr);
    EXPECT_NE(find(ts, "GPU STATUS"), nullptr);
    ts = draw(1000.0f);
    EXPECT_EQ(find(ts, "CPU MONITOR"), nullptr);
    EXPECT_EQ(find(ts, "BATTERY STATUS"), nullptr);
    EXPECT_NE(find(ts, "SYSTEM UPTIME"), nullptr);
}

}  // namespace
