#include "app/app.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/log_lines.h"
#include "support/fake_frame_context.h"
#include "support/fake_window_layer.h"
#include "support/temp_config.h"

using namespace vorix;
using namespace vorix::app;
using namespace std::chrono_literals;
using platform::windows::Vec2;
using platform::windows::tray::TrayCommand;
using platform::windows::window::NativeWindow;

namespace {

using vorix::testing::FakeWindowLayer;

display::enumeration::MonitorInfo monitor(std::string device, std::string hardware, display::enumeration::MonitorRect r) {
    display::enumeration::MonitorInfo m;
    m.device_name = std::move(device);
    m.hardware_id = std::move(hardware);
    m.rect = r;
    return m;
}

sensors::SensorSnapshot snapshot(float cpu_usage, sensors::SensorValue<float> cpu_temp, float gpu_usage = 0.0f) {
    sensors::SensorSnapshot s;
    s.cpu.usage = cpu_usage;
    s.cpu.temperature = std::move(cpu_temp);
    s.gpu.usage = gpu_usage;
    return s;
}

struct AppRig {
    vorix::testing::TempConfigDir dir;
    FakeWindowLayer layer;
    vorix::testing::FakeFrameContext frame;
    Instant now{std::chrono::hours(1)};
    std::vector<int> exits;
    std::vector<bool> renderer_released_at_exit;
    int draws = 0;
    std::vector<float> drawn_opacity;
    bool confirm_setup = false;
    bool hidden_when_drawn = false;
    int tray_stops = 0;

    util::Sender<TrayCommand> tray_sender;
    util::Sender<sensors::SensorSnapshot> snapshot_sender;
    std::shared_ptr<platform::windows::tray::TrayShared> tray_shared = std::make_shared<platform::windows::tray::TrayShared>();
    std::shared_ptr<std::atomic<bool>> collector_running = std::make_shared<std::atomic<bool>>(true);
    // The probe thread's ends of a fake SMART probe service.
    util::Receiver<sensors::disk::probe::SmartProbeRequest> probe_requests;
    util::Sender<sensors::disk::probe::SmartProbeResult> probe_results;
    std::shared_ptr<std::atomic<bool>> probe_busy = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<App> app;

    explicit AppRig(config::WidgetConfig cfg = {}, std::vector<display::enumeration::MonitorInfo> monitors = {}) {
        frame.handle = 0x20050;
        tray_shared->icon_present = true;
        AppState state{.config = std::move(cfg), .config_store = dir.store()};
        state.monitors = std::move(monitors);
        state.last_save = now;
        state.show_setup = !state.config.window.selected_monitor_index;

        auto [tray_tx, tray_rx] = util::make_channel<TrayCommand>();
        tray_sender = std::move(tray_tx);
        platform::windows::tray::TrayHandle tray(std::move(tray_rx), tray_shared, std::uint64_t{0x777},
                                                 [this](std::uint64_t) { ++tray_stops; });
        auto [snap_tx, snap_rx] = util::make_channel<sensors::SensorSnapshot>();
        snapshot_sender = std::move(snap_tx);
        sensors::manager::SensorCollectorHandle collector(std::move(snap_rx), collector_running);
        auto [request_tx, request_rx] = util::make_channel<sensors::disk::probe::SmartProbeRequest>();
        auto [result_tx, result_rx] = util::make_channel<sensors::disk::probe::SmartProbeResult>();
        state.smart_probe.request_sender = std::move(request_tx);
        state.smart_probe.result_receiver = std::move(result_rx);
        state.smart_probe.busy = probe_busy;
        probe_requests = std::move(request_rx);
        probe_results = std::move(result_tx);

        AppServices services;
        services.window_layer = &layer;
        services.now = [this] { return now; };
        services.exit_process = [this](int code) {
            exits.push_back(code);
            renderer_released_at_exit.push_back(frame.renderer_releases > 0);
        };
        services.is_excluded_drive = [](sensors::disk::DriveLetter) { return false; };
        services.draw_panel = [this](AppState& s, float opacity, platform::windows::FrameContext&) {
            ++draws;
            drawn_opacity.push_back(opacity);
            hidden_when_drawn = s.hidden_to_tray;
            return confirm_setup;
        };
        app = std::make_unique<App>(std::move(state), std::move(tray), std::move(collector), std::move(services));
    }

    AppState& state() { return app->state(); }

    // SMART requests sent since the last call.
    int take_requests() {
        int n = 0;
        while (probe_requests.try_recv()) ++n;
        return n;
    }

    // One frame with fresh facts and commands.
    void frame_once() {
        vorix::testing::FakeFrameContext next;
        next.handle = frame.handle;
        frame = std::move(next);
        layer.calls.clear();
        app->update(frame);
    }
};

config::WidgetConfig on_monitor(std::uint64_t index) {
    config::WidgetConfig cfg;
    cfg.window.selected_monitor_index = index;
    return cfg;
}

std::vector<display::enumeration::MonitorInfo> two_monitors() {
    return {monitor("\\\\.\\DISPLAY1", "MON\\A", {0, 0, 1920, 1080}),
            monitor("\\\\.\\DISPLAY2", "MON\\B", {-2560, -200, 2560, 1440})};
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST(AppFrame, FirstFrameSetsUpTheWindowItCreatedOnTheSavedMonitor) {
    AppRig rig(on_monitor(1), two_monitors());
    vorix::testing::LogLines log;
    rig.frame_once();
    EXPECT_EQ(rig.state().main_hwnd, 0x20050u);
    EXPECT_EQ(rig.tray_shared->main_hwnd.load(), 0x20050u);
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"extend", "topmost true", "taskbar false", "register hotkey",
                                                         "borderless -2560,-200 2560x1440 true"}));
    EXPECT_EQ(rig.frame.positions, (std::vector<Vec2>{{-2560.0f, -200.0f}}));
    EXPECT_EQ(rig.frame.inner_sizes, (std::vector<Vec2>{{2560.0f, 1440.0f}}));
    EXPECT_EQ(rig.state().config.window.width, 2560.0f);
    EXPECT_EQ(rig.state().config.window.height, 1440.0f);
    EXPECT_TRUE(contains(log.messages(), "Successfully acquired native HWND: HWND(0x20050)"));

    rig.frame_once();  // once only
    EXPECT_TRUE(rig.layer.calls.empty());
    EXPECT_TRUE(rig.frame.positions.empty());
}

TEST(AppFrame, FirstFrameWithoutAHandleWarnsOnceAndSkipsTheWindowLayer) {
    AppRig rig(on_monitor(0), two_monitors());
    rig.frame.handle = 0;
    vorix::testing::LogLines log;
    rig.frame_once();
    rig.frame_once();
    EXPECT_TRUE(rig.layer.calls.empty());
    EXPECT_FALSE(rig.state().main_hwnd.has_value());
    EXPECT_TRUE(rig.state().first_frame_done);
    const auto messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Native HWND pointer is null"), 1);
}

TEST(AppFrame, NoPlacementWhileTheSetupScreenIsOpen) {
    AppRig rig(on_monitor(1), two_monitors());
    rig.state().show_setup = true;
    rig.frame_once();
    EXPECT_FALSE(contains(rig.layer.calls, "borderless -2560,-200 2560x1440 true"));
    EXPECT_TRUE(rig.frame.positions.empty());
    EXPECT_EQ(rig.state().config.window.width, 1920.0f);  // unchanged default
}

// A compact HUD outside full screen stays the small window start-up made: covering the monitor
// would leave a mostly empty window over the desktop, and "Full" needs the saved full size.
TEST(AppFrame, ACompactWindowIsNotSpreadOverItsMonitor) {
    config::WidgetConfig cfg = on_monitor(1);
    cfg.window.compact_mode = true;
    cfg.window.fullscreen = false;
    cfg.window.width = 1600.0f;
    AppRig rig(cfg, two_monitors());
    rig.frame_once();
    EXPECT_TRUE(contains(rig.layer.calls, "register hotkey"));
    EXPECT_FALSE(contains(rig.layer.calls, "borderless -2560,-200 2560x1440 true"));
    EXPECT_TRUE(rig.frame.positions.empty());
    EXPECT_TRUE(rig.frame.inner_sizes.empty());
    EXPECT_EQ(rig.state().config.window.width, 1600.0f);
    EXPECT_EQ(rig.frame.resizable, true);
}

// The shell hears every frame whether the HUD is full screen, after the panel: the confirmed
// setup turns it on in the frame that places the window over its monitor.
TEST(AppFrame, TheWindowIsResizableOutsideFullScreen) {
    config::WidgetConfig cfg;
    cfg.window.fullscreen = false;
    AppRig rig(cfg, two_monitors());
    rig.frame_once();
    EXPECT_EQ(rig.frame.resizable, true);
    rig.state().setup_monitor_index = 0;
    rig.confirm_setup = true;
    rig.frame_once();
    EXPECT_EQ(rig.frame.inner_sizes, (std::vector<Vec2>{{1920.0f, 1080.0f}}));
    EXPECT_EQ(rig.frame.resizable, false);
}

TEST(AppFrame, ClickThroughOnlyWithAWorkingHotKey) {
    config::WidgetConfig cfg = on_monitor(5);  // index beyond the list: no placement
    cfg.window.click_through = true;
    {
        AppRig rig(cfg);
        rig.frame_once();
        EXPECT_EQ(rig.layer.calls,
                  (std::vector<std::string>{"extend", "topmost true", "taskbar false", "register hotkey", "click-through true"}));
        EXPECT_TRUE(rig.state().config.window.click_through);
    }
    {
        AppRig rig(cfg);
        rig.layer.hotkey_ok = false;
        vorix::testing::LogLines log;
        rig.frame_once();
        EXPECT_FALSE(contains(rig.layer.calls, "click-through true"));
        EXPECT_FALSE(rig.state().config.window.click_through);
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& e) {
            return e.level == log::Level::Warn && e.message.find("Click-through not applied") == 0;
        }));
    }
}

TEST(AppFrame, HotKeyTogglesClickThroughPerPress) {
    AppRig rig(on_monitor(0), two_monitors());
    rig.frame_once();
    rig.frame.frame_input.hotkey_ids = {};
    auto press = [&](std::vector<int> ids) {
        vorix::testing::FakeFrameContext next;
        next.handle = rig.frame.handle;
        next.frame_input.hotkey_ids = std::move(ids);
        rig.frame = std::move(next);
        rig.layer.calls.clear();
        rig.app->update(rig.frame);
    };
    press({0x1001});
    EXPECT_TRUE(rig.state().config.window.click_through);
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"topmost true", "click-through true"}));
    press({0x2002});  // another program's id
    EXPECT_TRUE(rig.state().config.window.click_through);
    press({0x1001, 0x1001});
    EXPECT_TRUE(rig.state().config.window.click_through);
    press({0x1001});
    EXPECT_FALSE(rig.state().config.window.click_through);
}

TEST(AppFrame, CloseRequestHidesToTheTray) {
    AppRig rig(on_monitor(0), two_monitors());
    rig.frame_once();
    rig.frame.close_requested_value = true;
    rig.layer.calls.clear();
    rig.app->update(rig.frame);
    EXPECT_EQ(rig.frame.cancel_close_calls, 1);
    EXPECT_EQ(rig.frame.visibility_changes, (std::vector<bool>{false}));
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"hide 20050"}));
    EXPECT_TRUE(rig.state().hidden_to_tray);
    EXPECT_TRUE(rig.hidden_when_drawn);
    EXPECT_EQ(rig.frame.repaint_delays.back(), 200ms);
    EXPECT_EQ(rig.frame.close_calls, 0);
    EXPECT_TRUE(rig.exits.empty());

    rig.tray_sender.send(TrayCommand::ShowMain);
    rig.frame_once();
    EXPECT_FALSE(rig.state().hidden_to_tray);
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"show 20050"}));
    EXPECT_EQ(rig.frame.visibility_changes, (std::vector<bool>{true}));
    EXPECT_EQ(rig.frame.focus_calls, 1);
    EXPECT_EQ(rig.frame.repaint_now_calls, 1);
    EXPECT_EQ(rig.frame.repaint_delays.back(), 100ms);
}

TEST(AppFrame, CloseRequestWithoutATrayIconMinimizesInstead) {
    AppRig rig(on_monitor(0), two_monitors());
    rig.frame_once();
    rig.tray_shared->icon_present = false;
    rig.frame.close_requested_value = true;
    rig.layer.calls.clear();
    rig.app->update(rig.frame);
    EXPECT_EQ(rig.frame.cancel_close_calls, 1);
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"minimize"}));
    EXPECT_TRUE(rig.frame.visibility_changes.empty());
    EXPECT_FALSE(rig.state().hidden_to_tray);
}

TEST(AppFrame, OpenSettingsRestoresShowsSetupAndClearsClickThrough) {
    config::WidgetConfig cfg = on_monitor(0);
    cfg.window.click_through = true;
    AppRig rig(cfg, two_monitors());
    rig.frame_once();
    rig.state().hidden_to_tray = true;
    rig.tray_sender.send(TrayCommand::OpenSettings);
    rig.frame_once();
    EXPECT_TRUE(rig.state().show_setup);
    EXPECT_FALSE(rig.state().hidden_to_tray);
    EXPECT_FALSE(rig.state().config.window.click_through);
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"click-through false", "show 20050"}));
    EXPECT_EQ(rig.frame.visibility_changes, (std::vector<bool>{true}));
}

TEST(AppFrame, QuitAfterShowMainInOneFrameShutsDownCompletely) {
    AppRig rig(on_monitor(0), two_monitors());
    rig.frame_once();
    rig.state().config.window.opacity = 0.42f;
    rig.tray_sender.send(TrayCommand::Quit);
    rig.tray_sender.send(TrayCommand::ShowMain);
    vorix::testing::LogLines log;
    const int draws_before = rig.draws;
    rig.frame_once();
    std::vector<std::string> app_lines;
    for (const auto& e : log.lines())
        if (e.target == kLogTarget) app_lines.push_back(e.message);
    EXPECT_EQ(app_lines, (std::vector<std::string>{
                             "Received tray command: Quit - shutting down application",
                             "Received tray command: ShowMain - restoring main window",
                             "Processing complete shutdown: removing tray icon, saving config, and terminating process..."}));
    EXPECT_EQ(rig.tray_stops, 1);
    EXPECT_FALSE(rig.tray_shared->running.load());
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"show 20050", "unregister hotkey"}));
    EXPECT_EQ(rig.frame.close_calls, 1);
    EXPECT_EQ(rig.exits, (std::vector<int>{0}));
    EXPECT_EQ(rig.renderer_released_at_exit, (std::vector<bool>{true}));  // no GPU work left at the exit
    EXPECT_EQ(rig.draws, draws_before);  // nothing after the shutdown runs
    auto saved = config::deserialize(rig.dir.read().value_or(""));
    ASSERT_TRUE(saved.ok());
    EXPECT_FLOAT_EQ(saved.value->window.opacity, 0.42f);

    // The process would have ended: the destructor adds nothing.
    const int stops = rig.tray_stops;
    rig.app.reset();
    EXPECT_EQ(rig.tray_stops, stops);
}

// Windows may end the process right after: what is in memory reaches the file as at quit, and
// nothing is stopped, since a session end that is called off leaves the program running.
TEST(AppFrame, SessionEndSavesAsTheQuitDoesAndStopsNothing) {
    AppRig rig(on_monitor(0), two_monitors());
    rig.frame_once();
    rig.state().config.auto_start = true;
    rig.now += 5s;
    vorix::testing::LogLines log;
    rig.app->end_session();
    auto saved = config::deserialize(rig.dir.read().value_or(""));
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(saved.value->auto_start);
    EXPECT_TRUE(contains(log.messages(), "Windows session ending: saving config before the process is ended..."));
    EXPECT_EQ(rig.state().last_save, rig.now);
    EXPECT_EQ(rig.tray_stops, 0);
    EXPECT_TRUE(rig.tray_shared->running.load());
    EXPECT_TRUE(rig.exits.empty());
    const int draws = rig.draws;
    rig.frame_once();
    EXPECT_EQ(rig.draws, draws + 1);
}

TEST(AppFrame, DestructionOnAnotherPathSavesAndStopsEverything) {
    AppRig rig(on_monitor(0), two_monitors());
    rig.frame_once();
    rig.state().config.window.opacity = 0.33f;
    rig.layer.calls.clear();
    vorix::testing::LogLines log;
    rig.app.reset();
    EXPECT_TRUE(contains(log.messages(), "Application dropping/exiting. Saving window state and configuration..."));
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"unregister hotkey"}));
    EXPECT_GE(rig.tray_stops, 1);
    EXPECT_FALSE(rig.tray_shared->running.load());
    EXPECT_FALSE(rig.collector_running->load());
    EXPECT_FLOAT_EQ(config::deserialize(*rig.dir.read()).value->window.opacity, 0.33f);
    EXPECT_FALSE(rig.snapshot_sender.receiver_alive());
}

TEST(AppFrame, OnlyTheNewestSnapshotIsStoredAndEachHistoryGrowsByOne) {
    AppRig rig(on_monitor(0), two_monitors());
    using V = sensors::SensorValue<float>;
    rig.snapshot_sender.send(snapshot(10.0f, V::of(45.0f), 1.0f));
    rig.snapshot_sender.send(snapshot(20.0f, V::of(46.0f), 2.0f));
    auto third = snapshot(30.0f, V::of(47.0f), 3.0f);
    third.gpu.intel.temperature = V::of(55.0f);  // the NVIDIA reading is still loading
    third.network.interface = "Ethernet";
    third.drives.push_back({});
    rig.snapshot_sender.send(third);
    rig.frame_once();
    EXPECT_EQ(rig.state().cpu_usage_history.values(), (std::deque<float>{30.0f}));
    EXPECT_EQ(rig.state().cpu_temp_history.values(), (std::deque<float>{47.0f}));
    EXPECT_EQ(rig.state().gpu_usage_history.values(), (std::deque<float>{3.0f}));
    EXPECT_EQ(rig.state().gpu_temp_history.values(), (std::deque<float>{55.0f}));
    EXPECT_EQ(rig.state().network.interface, "Ethernet");
    EXPECT_EQ(rig.state().drives.size(), 1u);

    // A reading without a number repeats the newest sample; an empty history gets 0.
    auto nothing = snapshot(31.0f, V::not_available());
    rig.snapshot_sender.send(nothing);
    rig.frame_once();
    EXPECT_EQ(rig.state().cpu_temp_history.values(), (std::deque<float>{47.0f, 47.0f}));
    EXPECT_EQ(rig.state().gpu_temp_history.values(), (std::deque<float>{55.0f, 55.0f}));
    EXPECT_EQ(rig.state().cpu.temperature, V::not_available());

    AppRig fresh(on_monitor(0), two_monitors());
    fresh.snapshot_sender.send(snapshot(5.0f, V::error("driver")));
    fresh.frame_once();
    EXPECT_EQ(fresh.state().cpu_temp_history.values(), (std::deque<float>{0.0f}));

    // No snapshot: nothing changes.
    fresh.frame_once();
    EXPECT_EQ(fresh.state().cpu_usage_history.size(), 1u);
}

TEST(AppFrame, HistoriesKeepSixtySamples) {
    AppRig rig(on_monitor(0), two_monitors());
    for (int i = 0; i < 61; ++i) {
        rig.snapshot_sender.send(snapshot(static_cast<float>(i), sensors::SensorValue<float>::of(1.0f)));
        rig.frame_once();
    }
    EXPECT_EQ(rig.state().cpu_usage_history.size(), 60u);
    EXPECT_EQ(rig.state().cpu_usage_history.values().front(), 1.0f);
    EXPECT_EQ(rig.state().cpu_usage_history.back(), 60.0f);
}

TEST(AppFrame, OpacityIsBoundedForDrawingOnly) {
    AppRig rig(on_monitor(0), two_monitors());
    const std::pair<float, float> cases[] = {{0.05f, 0.1f}, {1.5f, 1.0f}, {0.7f, 0.7f}};
    for (const auto& [stored, drawn] : cases) {
        rig.state().config.window.opacity = stored;
        rig.frame_once();
        EXPECT_FLOAT_EQ(rig.drawn_opacity.back(), drawn);
        EXPECT_FLOAT_EQ(rig.state().config.window.opacity, stored);
    }
}

TEST(AppFrame, FramePacing) {
    EXPECT_EQ(next_frame_delay(false, 100), 100ms);
    EXPECT_EQ(next_frame_delay(false, 10), 50ms);
    EXPECT_EQ(next_frame_delay(false, 0), 50ms);
    EXPECT_EQ(next_frame_delay(true, 10), 200ms);
    EXPECT_EQ(next_frame_delay(true, 5000), 200ms);
    EXPECT_EQ(next_frame_delay(false, 5000), 5000ms);
}

TEST(AppFrame, SavesOnlyWhenMoreThanThirtySecondsPassed) {
    AppRig rig(on_monitor(0), two_monitors());
    rig.frame_once();
    rig.state().config.window.opacity = 0.25f;
    const Instant start = rig.state().last_save;
    rig.now = start + 30s;
    rig.frame_once();
    EXPECT_FALSE(rig.dir.read().has_value());
    rig.now = start + 30s + 1ms;
    rig.frame_once();
    ASSERT_TRUE(rig.dir.read().has_value());
    EXPECT_FLOAT_EQ(config::deserialize(*rig.dir.read()).value->window.opacity, 0.25f);
    EXPECT_EQ(rig.state().last_save, rig.now);
}

TEST(AppFrame, ConfirmedSetupPlacesTheWindowAndSaves) {
    AppRig rig(config::WidgetConfig{}, two_monitors());  // no monitor saved
    rig.frame_once();
    rig.state().setup_monitor_index = 1;
    rig.confirm_setup = true;
    rig.frame_once();
    auto& w = rig.state().config.window;
    EXPECT_FALSE(rig.state().show_setup);
    EXPECT_TRUE(w.fullscreen);
    EXPECT_EQ(w.selected_monitor_index, 1u);
    EXPECT_EQ(w.monitor_device_name, "\\\\.\\DISPLAY2");
    EXPECT_EQ(w.monitor_hardware_id, "MON\\B");
    EXPECT_EQ(rig.layer.calls, (std::vector<std::string>{"borderless -2560,-200 2560x1440 true", "taskbar false"}));
    EXPECT_EQ(rig.frame.positions, (std::vector<Vec2>{{-2560.0f, -200.0f}}));
    EXPECT_EQ(rig.frame.inner_sizes, (std::vector<Vec2>{{2560.0f, 1440.0f}}));
    EXPECT_EQ(w.width, 1920.0f);  // not changed here
    EXPECT_EQ(config::deserialize(*rig.dir.read()).value->window.selected_monitor_index, 1u);
}

TEST(AppFrame, ConfirmedSetupBeyondTheMonitorListOnlySaves) {
    AppRig rig(config::WidgetConfig{}, two_monitors());
    rig.frame_once();
    rig.state().setup_monitor_index = 7;
    rig.confirm_setup = true;
    rig.frame_once();
    EXPECT_EQ(rig.state().config.window.selected_monitor_index, 7u);
    EXPECT_FALSE(rig.state().config.window.monitor_device_name.has_value());
    EXPECT_TRUE(rig.layer.calls.empty());
    EXPECT_TRUE(rig.frame.positions.empty());
    EXPECT_EQ(config::deserialize(*rig.dir.read()).value->window.selected_monitor_index, 7u);
}

TEST(AppFrame, ConfirmedSetupWithoutAnyMonitorAppliesNothing) {
    config::WidgetConfig cfg;
    cfg.window.fullscreen = false;
    AppRig rig(cfg);  // no monitor saved, none attached
    rig.frame_once();
    rig.confirm_setup = true;
    rig.frame_once();
    EXPECT_FALSE(rig.state().show_setup);
    EXPECT_FALSE(rig.state().config.window.selected_monitor_index.has_value());
    EXPECT_FALSE(rig.state().config.window.fullscreen);
    EXPECT_TRUE(rig.layer.calls.empty());
    EXPECT_TRUE(rig.frame.positions.empty());
}

TEST(AppCreation, FontsAtTheWindowScaleThenCollectorThenTrayWithTheConfiguredIntervals) {
    vorix::testing::TempConfigDir dir;
    config::WidgetConfig cfg;
    cfg.ping_target = "127.0.0.1";
    cfg.refresh_intervals.cpu_gpu_ms = 700;
    cfg.refresh_intervals.memory_ms = 800;
    cfg.refresh_intervals.network_ms = 900;
    cfg.refresh_intervals.disk_ms = 1000;  // raised to five minutes
    cfg.refresh_intervals.process_ms = 1100;
    AppState state{.config = cfg, .config_store = dir.store()};

    std::vector<std::string> order;
    std::string ping;
    sensors::manager::CollectorIntervals intervals;
    FakeWindowLayer layer;
    AppFactory f;
    std::vector<float> font_scales;
    f.services.install_fonts = [&](ImGuiContext*, float scale) {
        order.push_back("fonts");
        font_scales.push_back(scale);
    };
    f.start_collector = [&](std::string target, sensors::manager::CollectorIntervals i) {
        order.push_back("collector");
        ping = target;
        intervals = i;
        auto [tx, rx] = util::make_channel<sensors::SensorSnapshot>();
        return sensors::manager::SensorCollectorHandle(std::move(rx), std::make_shared<std::atomic<bool>>(true));
    };
    f.start_tray = [&] {
        order.push_back("tray");
        auto [tx, rx] = util::make_channel<TrayCommand>();
        return platform::windows::tray::TrayHandle(std::move(rx), std::make_shared<platform::windows::tray::TrayShared>(),
                                                   std::nullopt, nullptr);
    };
    f.services.window_layer = &layer;
    platform::windows::CreationContext ctx;
    ctx.dpi_scale = 1.5f;
    auto app = create_app_with(ctx, std::move(state), std::move(f));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"fonts", "collector", "tray"}));
    // Baked for the window's scale, and again for a new one.
    EXPECT_EQ(ctx.fonts_scale, 1.5f);
    app->scale_changed(1.25f);
    EXPECT_EQ(font_scales, (std::vector<float>{1.5f, 1.25f}));
    EXPECT_EQ(ping, "127.0.0.1");
    EXPECT_EQ(intervals.cpu_ms, 700u);
    EXPECT_EQ(intervals.memory_ms, 800u);
    EXPECT_EQ(intervals.network_ms, 900u);
    EXPECT_EQ(intervals.disk_ms, 300000u);
    EXPECT_EQ(intervals.process_ms, 1100u);
}

// A HUD over a 1920 x 1080 monitor at 125 or 150 % fits its wide layout only below the monitor's
// scale: it is drawn at 111 DPI, from before the first frame (the window is not over the monitor
// yet) on. A window smaller than its monitor and compact mode keep the monitor's scale.
TEST(AppScale, TheHudOverItsMonitorIsDrawnAtTheScaleItsWideLayoutFits) {
    using platform::windows::WindowPlacement;
    auto monitors = two_monitors();
    monitors[0].scale = 1.5f;
    AppRig rig(on_monitor(0), monitors);
    const float fit = 111.0f / 96.0f;
    EXPECT_EQ(rig.app->draw_scale(WindowPlacement{1.0f, 2560.0f, false}), fit);  // made on the other monitor
    rig.frame_once();
    EXPECT_EQ(rig.app->draw_scale(WindowPlacement{1.5f, 1920.0f, true}), fit);
    EXPECT_EQ(rig.app->draw_scale(WindowPlacement{1.25f, 1920.0f, true}), fit);
    EXPECT_EQ(rig.app->draw_scale(WindowPlacement{1.5f, 1920.0f, false}), 1.5f);
    EXPECT_EQ(rig.app->draw_scale(WindowPlacement{1.5f, 2880.0f, true}), 1.5f);
    rig.state().config.window.compact_mode = true;
    EXPECT_EQ(rig.app->draw_scale(WindowPlacement{1.5f, 1920.0f, true}), 1.5f);

    // Until a monitor is chosen the window covers none: the scale of the one it is on.
    AppRig setup({}, monitors);
    EXPECT_EQ(setup.app->draw_scale(WindowPlacement{1.25f, 1920.0f, false}), 1.25f);
}

TEST(AppCreation, FontsForTheScaleOfTheFirstFrame) {
    auto monitors = two_monitors();
    monitors[0].scale = 1.5f;
    vorix::testing::TempConfigDir dir;
    AppState state{.config = on_monitor(0), .config_store = dir.store()};
    state.config.ping_target = "127.0.0.1";
    state.monitors = monitors;
    FakeWindowLayer layer;
    AppFactory f;
    std::vector<float> font_scales;
    f.services.install_fonts = [&](ImGuiContext*, float scale) { font_scales.push_back(scale); };
    f.services.window_layer = &layer;
    f.start_collector = [](std::string, sensors::manager::CollectorIntervals) {
        auto [tx, rx] = util::make_channel<sensors::SensorSnapshot>();
        return sensors::manager::SensorCollectorHandle(std::move(rx), std::make_shared<std::atomic<bool>>(true));
    };
    f.start_tray = [] {
        auto [tx, rx] = util::make_channel<TrayCommand>();
        return platform::windows::tray::TrayHandle(std::move(rx),
                                                   std::make_shared<platform::windows::tray::TrayShared>(),
                                                   std::nullopt, nullptr);
    };
    platform::windows::CreationContext ctx;
    ctx.dpi_scale = 1.0f;  // made on the other monitor
    auto app = create_app_with(ctx, std::move(state), std::move(f));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(font_scales, std::vector<float>{111.0f / 96.0f});
    EXPECT_EQ(ctx.fonts_scale, 111.0f / 96.0f);
}

// ------------------------------------------------------------------ SMART schedule and results

namespace {

config::WidgetConfig smart_on(std::uint32_t minutes = 5) {
    config::WidgetConfig cfg = on_monitor(0);
    cfg.smart.enabled = true;
    cfg.smart.interval_minutes = minutes;
    return cfg;
}

sensors::disk::DiskSensorReport smart_report(float temperature) {
    sensors::disk::DiskHealthData disk;
    disk.physical_drive = 0;
    disk.drive_letters = {'C'};
    disk.health_status = sensors::disk::HealthStatus::Caution;
    disk.temperature_celsius = temperature;
    sensors::disk::DiskSensorReport report;
    report.timestamp = "10:00:00";
    report.disks = {disk};
    return report;
}

std::size_t count(const std::vector<std::string>& list, std::string_view prefix) {
    return std::count_if(list.begin(), list.end(), [&](const std::string& m) { return m.starts_with(prefix); });
}

}  // namespace

TEST(AppSmart, FirstFrameAsksOnceWhenMonitoringIsOnAndNothingIsHeld) {
    struct Case {
        bool enabled, busy, held;
        int requests;
    } cases[] = {{true, false, false, 1}, {false, false, false, 0}, {true, true, false, 0}, {true, false, true, 0}};
    for (const Case& c : cases) {
        config::WidgetConfig cfg = smart_on();
        cfg.smart.enabled = c.enabled;
        AppRig rig(cfg);
        rig.probe_busy->store(c.busy);
        if (c.held) rig.state().smart_by_letter['C'] = std::make_shared<const vorix::sensors::disk::DiskHealthData>();
        rig.state().last_probe = rig.now;  // the start-up request: the interval has not passed
        vorix::testing::LogLines log;
        rig.frame_once();
        EXPECT_EQ(rig.take_requests(), c.requests) << c.enabled << c.busy << c.held;
        EXPECT_EQ(count(log.messages(), "SMART option is enabled on startup"), std::size_t(c.requests));
    }
}

TEST(AppSmart, PeriodicRequestAfterTheIntervalAndNeverWhileBusy) {
    AppRig rig(smart_on(5));
    rig.frame_once();
    ASSERT_EQ(rig.take_requests(), 1);
    const Instant start = rig.now;

    vorix::testing::LogLines log;
    rig.now = start + 299'900ms;
    rig.frame_once();
    EXPECT_EQ(rig.take_requests(), 0);
    rig.now = start + 300s;
    rig.frame_once();
    EXPECT_EQ(rig.take_requests(), 1);
    EXPECT_EQ(count(log.messages(), "SMART interval elapsed (5 min): triggering background probe..."), 1u);
    EXPECT_EQ(rig.state().last_probe, rig.now);

    // Busy when the interval has passed: no log and no request; the next idle frame asks.
    rig.probe_busy->store(true);
    rig.now = start + 700s;
    rig.frame_once();
    EXPECT_EQ(rig.take_requests(), 0);
    EXPECT_EQ(count(log.messages(), "SMART interval elapsed"), 1u);
    rig.probe_busy->store(false);
    rig.now += 50ms;
    rig.frame_once();
    EXPECT_EQ(rig.take_requests(), 1);
}

TEST(AppSmart, ReportsAreFiledAndRestartTheIntervalErrorsOnlyWarn) {
    AppRig rig(smart_on(5));
    rig.frame_once();
    rig.take_requests();
    const Instant asked = rig.now;

    // An error text: one warning, nothing else changes.
    vorix::testing::LogLines log;
    rig.now = asked + 100s;
    rig.probe_results.send(sensors::disk::fail(std::string("UAC prompt declined")));
    rig.frame_once();
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& e) {
        return e.level == log::Level::Warn && e.target == "vorix_system_monitor::app::state" &&
               e.message == "SMART report failed: UAC prompt declined";
    }));
    EXPECT_EQ(rig.frame.repaint_now_calls, 1);
    EXPECT_EQ(rig.state().last_probe, asked);
    EXPECT_TRUE(rig.state().smart_by_letter.empty());

    // A report: filed, laid over the drive list, and the interval runs from it.
    sensors::disk::DriveInfo c;
    c.mount_point = "C:\\";
    c.name = "Windows";
    rig.state().drives = {c};
    rig.now = asked + 200s;
    rig.probe_results.send(smart_report(44.0f));
    rig.frame_once();
    EXPECT_EQ(rig.state().last_smart_timestamp, "10:00:00");
    EXPECT_EQ(rig.state().smart_by_letter.size(), 2u);
    EXPECT_EQ(rig.state().drives[0].temperature, sensors::SensorValue<float>::of(44.0f));
    EXPECT_EQ(rig.state().last_probe, rig.now);
    rig.now = asked + 499s;  // 299 s after the report
    rig.frame_once();
    EXPECT_EQ(rig.take_requests(), 0);

    // Each new snapshot's drive list gets the overlay again.
    sensors::SensorSnapshot s = snapshot(1.0f, sensors::SensorValue<float>::of(40.0f));
    s.drives = {c};
    rig.snapshot_sender.send(std::move(s));
    rig.frame_once();
    EXPECT_EQ(rig.state().drives[0].health, sensors::disk::HealthStatus::Caution);
    EXPECT_EQ(rig.state().drives[0].temperature, sensors::SensorValue<float>::of(44.0f));
}

TEST(AppSmart, MonitoringOffSendsNothingButStillFilesReports) {
    config::WidgetConfig cfg = on_monitor(0);
    cfg.smart.enabled = false;
    AppRig rig(cfg);
    rig.frame_once();
    rig.now += 24h;
    rig.frame_once();
    EXPECT_EQ(rig.take_requests(), 0);
    rig.probe_results.send(smart_report(30.0f));  // asked for from the setup screen
    rig.frame_once();
    EXPECT_EQ(rig.state().last_smart_timestamp, "10:00:00");
}
