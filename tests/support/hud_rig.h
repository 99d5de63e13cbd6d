// The HUD as the application draws it, headless: the central panel over a populated state with
// two monitors, a config.toml in a private folder, a fake frame context, a recording window
// layer and fake services (auto start, elevation, the driver switch). Clicks go through Dear
// ImGui's input one transition per frame, and each frame's setup-confirmation flag is kept.
#pragma once

#include "support/fake_frame_context.h"
#include "support/fake_window_layer.h"
#include "support/headless_ui.h"
#include "support/hud_state.h"
#include "support/temp_config.h"
#include "config/widget_config.h"
#include "ui/central_panel.h"
#include "ui/services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace vorix::testing {

// The setup screen's title, by which tests tell whether it is shown.
inline constexpr const char* kSetupTitle = "◈ SYSTEM DISPLAY & OPACITY CONFIGURATION";

inline std::vector<display::enumeration::MonitorInfo> two_test_monitors() {
    display::enumeration::MonitorInfo a;
    a.device_name = "\\\\.\\DISPLAY1";
    a.hardware_id = "MON\\A";
    a.name = "Display 1";
    a.index = 1;
    a.rect = {0, 0, 1920, 1080};
    a.is_primary = true;
    display::enumeration::MonitorInfo b = a;
    b.device_name = "\\\\.\\DISPLAY2";
    b.hardware_id = "MON\\B";
    b.name = "Display 2";
    b.index = 2;
    b.rect = {-2560, -200, 2560, 1440};
    b.refresh_rate_hz = 144;
    b.scale = 1.5f;
    b.is_primary = false;
    return {a, b};
}

class HudRig {
public:
    explicit HudRig(ImVec2 size = ImVec2(1920, 1080)) : ui(size) {
        state = populated_app_state();
        state.config_store = dir.store();
        state.config.ping_target = "127.0.0.1";
        state.monitors = two_test_monitors();
        state.main_hwnd = 0x20050;
        frame.rect = {{0, 0}, {size.x, size.y}};
        services.window_layer = &layer;
        services.set_auto_start = [this](bool enable) -> std::optional<std::string> {
            auto_start_calls.push_back(enable);
            return auto_start_error;
        };
        services.is_elevated = [this] { return elevated; };
        services.restart_self_elevated = [this] {
            ++restarts;
            return restart_started;
        };
        services.temperature_driver_enabled = &driver;
        services.temperature_driver_built_in = true;  // a build that carries the driver's image
    }

    // One frame of the central panel; returns its confirmation flag.
    bool draw() {
        bool applied = false;
        ui.raw_frame([&] {
            ui::ScopedUiServices installed(services);
            applied = ui::draw_central_panel(state, opacity, frame);
        });
        applies.push_back(applied);
        return applied;
    }
    // Frames until the queued input is used up.
    void run_input() {
        while (ui.input_pending()) draw();
    }
    // Clicks the centre of a rectangle: move, press, release, one frame each. The state after
    // the call is the state right after the release frame.
    void click_at(ImVec2 pos) {
        ui.click(pos);
        run_input();
    }
    // Draws a frame, then clicks the centre of the item showing `text`.
    void click(std::string_view text) {
        draw();
        const ui::toolkit::DrawRecord* r = ui.recorder().find_text(text);
        ASSERT_NE(r, nullptr) << "missing: " << text;
        click_at(r->rect.center());
    }
    bool shows(std::string_view text) const { return ui.recorder().find_text(text) != nullptr; }
    // The configuration as saved in config.toml now.
    std::optional<config::WidgetConfig> saved() const {
        auto text = dir.read();
        if (!text) return std::nullopt;
        auto parsed = config::deserialize(*text);
        if (!parsed.value) return std::nullopt;
        return *parsed.value;
    }

    TempConfigDir dir;
    HeadlessUi ui;
    FakeFrameContext frame;
    FakeWindowLayer layer;
    ui::UiServices services;
    app::AppState state;
    float opacity = 0.7f;
    std::vector<bool> applies;

    std::vector<bool> auto_start_calls;
    std::optional<std::string> auto_start_error;
    bool elevated = false;
    bool restart_started = false;
    int restarts = 0;
    std::atomic<bool> driver{false};
};

}  // namespace vorix::testing
