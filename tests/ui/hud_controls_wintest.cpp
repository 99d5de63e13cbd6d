// The HUD's controls against the real system under Wine: the auto-start switch writes and
// removes the Run value, and the tray's settings entry brings up the setup screen.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/windows/auto_start.h"
#include "platform/windows/tray.h"
#include "support/hud_rig.h"
#include "support/module_path_win32.h"
#include "support/run_value_win32.h"

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

using vorix::testing::kRunKey;
using vorix::testing::kRunValue;
using vorix::testing::module_path;

std::optional<std::wstring> run_value() {
    wchar_t buffer[2048] = {};
    DWORD bytes = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

struct AutoStartSwitch : vorix::testing::ClearedRunValue {};

}  // namespace

TEST_F(AutoStartSwitch, OnWritesTheQuotedExecutableAndOffRemovesIt) {
    vorix::testing::HudRig rig;
    rig.services.set_auto_start = [](bool enable) { return vorix::platform::windows::auto_start::set_auto_start(enable); };
    rig.state.config.auto_start = false;
    rig.click("Windows Auto Start");
    EXPECT_TRUE(rig.state.config.auto_start);
    EXPECT_EQ(run_value(), L"\"" + module_path() + L"\"");
    rig.click("Windows Auto Start");
    EXPECT_FALSE(rig.state.config.auto_start);
    EXPECT_EQ(run_value(), std::nullopt);
}

TEST(TraySettingsEntry, ShowsTheSetupScreenOverTheHud) {
    vorix::testing::HudRig rig;
    rig.state.show_setup = false;
    rig.state.config.window.selected_monitor_index = 0;
    rig.state.hidden_to_tray = true;  // the entry also brings the window back
    auto tray = vorix::platform::windows::tray::TrayHandle::start();
    ASSERT_TRUE(tray.tray_hwnd().has_value());
    const HWND tray_hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*tray.tray_hwnd()));

    auto [tx, rx] = vorix::util::make_channel<vorix::sensors::SensorSnapshot>();
    vorix::sensors::manager::SensorCollectorHandle collector(std::move(rx), std::make_shared<std::atomic<bool>>(true));
    vorix::app::AppServices services;
    services.window_layer = &rig.layer;
    services.exit_process = [](int) {};
    services.draw_panel = [&](vorix::app::AppState& state, float opacity, vorix::platform::windows::FrameContext& frame) {
        vorix::ui::ScopedUiServices installed(rig.services);
        return vorix::ui::draw_central_panel(state, opacity, frame);
    };
    vorix::app::App app(std::move(rig.state), std::move(tray), std::move(collector), std::move(services));
    auto frame = [&] { rig.ui.raw_frame([&] { app.update(rig.frame); }); };
    frame();
    EXPECT_FALSE(rig.shows(vorix::testing::kSetupTitle));

    // The menu's "設定" entry, as the popup menu sends it.
    PostMessageW(tray_hwnd, WM_COMMAND, MAKEWPARAM(vorix::platform::windows::tray::kMenuSettings, 0), 0);
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!app.state().show_setup && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
        frame();
    }
    EXPECT_TRUE(app.state().show_setup);
    EXPECT_FALSE(app.state().hidden_to_tray);
    EXPECT_TRUE(rig.shows(vorix::testing::kSetupTitle));
    EXPECT_TRUE(rig.shows("CPU STATUS"));  // over the HUD
}
