#include "app/app.h"

#include <algorithm>

#include "ui/hud/hud.h"
#include "util/log.h"

namespace vorix::app {

using platform::windows::FrameContext;
using platform::windows::tray::TrayCommand;
namespace window = platform::windows::window;

float frame_opacity(float stored) { return std::min(kMaxOpacity, std::max(kMinOpacity, stored)); }

std::chrono::milliseconds next_frame_delay(bool hidden_to_tray, std::uint64_t clock_ms) {
    if (hidden_to_tray) return kHiddenFrameDelay;
    const auto clock = std::chrono::milliseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(clock_ms, 86400000)));
    return std::max(clock, kMinFrameDelay);
}

const display::enumeration::MonitorInfo* monitor_covered_at_start(const AppState& state) {
    const auto& index = state.config.window.selected_monitor_index;
    // A compact window opens small on its monitor instead.
    if (state.show_setup || !index || *index >= state.monitors.size() || state.config.window.compact_window())
        return nullptr;
    return &state.monitors[static_cast<std::size_t>(*index)];
}

float first_draw_scale(const config::WidgetConfig& config, const display::enumeration::MonitorInfo* covered,
                       float window_monitor_scale) {
    if (!covered) return window_monitor_scale;
    return ui::hud::hud_draw_scale(config, {covered->scale, static_cast<float>(covered->rect.width), true});
}

sensors::manager::CollectorIntervals collector_intervals(const config::WidgetConfig& config) {
    const auto& r = config.refresh_intervals;
    sensors::manager::CollectorIntervals intervals;
    intervals.cpu_ms = r.cpu_gpu_ms;
    intervals.memory_ms = r.memory_ms;
    intervals.network_ms = r.network_ms;
    intervals.disk_ms = config::disk_interval_with_floor(r.disk_ms);
    intervals.process_ms = r.process_ms;
    return intervals;
}

App::App(AppState state, platform::windows::tray::TrayHandle tray, sensors::manager::SensorCollectorHandle collector,
         AppServices services)
    : tray_(std::move(tray)), collector_(std::move(collector)), state_(std::move(state)), services_(std::move(services)) {}

App::~App() {
    if (shut_down_) return;
    log::info(kLogTarget, "Application dropping/exiting. Saving window state and configuration...");
    tray_.shutdown();
    if (state_.main_hwnd) layer().unregister_click_through_hotkey(*state_.main_hwnd);
    state_.config_store.save_config(state_.config);
}

void App::update(FrameContext& frame) {
    if (frame.close_requested()) handle_close_request(frame);
    drain_tray_commands(frame);
    if (state_.quit_requested) {
        complete_shutdown(frame);
        return;
    }
    if (!state_.first_frame_done) first_frame(frame);
    handle_hotkeys(frame.input());
    take_snapshot();
    if (take_smart_result(state_, services_.now(), services_.is_excluded_drive)) frame.request_repaint();
    periodic_smart_request(state_, services_.now());

    const float opacity = frame_opacity(state_.config.window.opacity);
    if (services_.draw_panel && services_.draw_panel(state_, opacity, frame)) apply_confirmed_setup(frame);

    // After the panel: a confirmed setup has just made the HUD full screen.
    frame.set_resizable(!state_.config.window.fullscreen);

    const Instant now = services_.now();
    if (now - state_.last_save > kSaveInterval) {
        state_.config_store.save_config(state_.config);
        state_.last_save = now;
    }
    frame.request_repaint_after(next_frame_delay(state_.hidden_to_tray, state_.config.refresh_intervals.clock_ms));
}

float App::draw_scale(const platform::windows::WindowPlacement& placement) {
    // Until the first frame has put the window over its monitor: the scale it will have there,
    // which the fonts were baked for at start.
    if (!state_.first_frame_done)
        return first_draw_scale(state_.config, monitor_covered_at_start(state_), placement.monitor_scale);
    return ui::hud::hud_draw_scale(state_.config, placement);
}

void App::scale_changed(float scale) {
    if (services_.install_fonts) services_.install_fonts(ImGui::GetCurrentContext(), scale);
}

void App::handle_close_request(FrameContext& frame) {
    frame.cancel_close();
    if (!tray_.icon_present()) {
        // Hidden without a tray icon the window could never be brought back.
        log::warn(kLogTarget, "No tray icon to restore from: minimizing the window instead of hiding it");
        if (state_.main_hwnd) layer().minimize_to_taskbar(*state_.main_hwnd);
        return;
    }
    state_.hidden_to_tray = true;
    if (state_.main_hwnd) layer().hide_to_tray(*state_.main_hwnd);
    frame.set_visible(false);
}

void App::restore_window(FrameContext& frame) {
    state_.hidden_to_tray = false;
    if (state_.main_hwnd) layer().show_and_activate(*state_.main_hwnd);
    frame.set_visible(true);
    frame.focus();
    frame.request_repaint();
}

void App::drain_tray_commands(FrameContext& frame) {
    while (auto command = tray_.try_recv()) {
        switch (*command) {
            case TrayCommand::ShowMain:
                log::info(kLogTarget, "Received tray command: ShowMain - restoring main window");
                restore_window(frame);
                break;
            case TrayCommand::OpenSettings:
                log::info(kLogTarget, "Received tray command: OpenSettings - restoring and showing setup");
                state_.show_setup = true;
                // The tray is the way back from a window that ignores the mouse.
                if (state_.config.window.click_through) {
                    state_.config.window.click_through = false;
                    if (state_.main_hwnd) layer().set_click_through(*state_.main_hwnd, false);
                }
                restore_window(frame);
                break;
            case TrayCommand::Quit:
                log::info(kLogTarget, "Received tray command: Quit - shutting down application");
                state_.quit_requested = true;
                break;
        }
    }
}

void App::complete_shutdown(FrameContext& frame) {
    log::info(kLogTarget,
              "Processing complete shutdown: removing tray icon, saving config, and terminating process...");
    tray_.shutdown();
    state_.config_store.save_config(state_.config);
    if (state_.main_hwnd) layer().unregister_click_through_hotkey(*state_.main_hwnd);
    frame.close();
    frame.release_renderer();
    shut_down_ = true;
    log::flush();
    if (services_.exit_process) services_.exit_process(0);
}

void App::end_session() {
    if (shut_down_) return;
    log::info(kLogTarget, "Windows session ending: saving config before the process is ended...");
    state_.config_store.save_config(state_.config);
    state_.last_save = services_.now();
}

void App::handle_hotkeys(const platform::windows::FrameInput& input) {
    for (int id : input.hotkey_ids) {
        if (id != window::kClickThroughHotkeyId) continue;
        auto& w = state_.config.window;
        w.click_through = !w.click_through;
        if (state_.main_hwnd) {
            layer().set_always_on_top(*state_.main_hwnd, w.always_on_top);
            layer().set_click_through(*state_.main_hwnd, w.click_through);
        }
    }
}

void App::first_frame(FrameContext& frame) {
    // The window this program created, never one found by its title: another program's window
    // may carry the same title.
    const std::uint64_t hwnd = frame.native_handle();
    if (hwnd == 0) {
        log::warn(kLogTarget, "Native HWND pointer is null");
    } else {
        auto& w = state_.config.window;
        state_.main_hwnd = hwnd;
        log::info(kLogTarget, "Successfully acquired native HWND: HWND(0x{:x})", hwnd);
        tray_.publish_main_window(hwnd);
        layer().extend_frame_into_client_area(hwnd);
        layer().set_always_on_top(hwnd, w.always_on_top);
        layer().set_taskbar_visibility(hwnd, false);
        // The hot key is the way out of click-through, so click-through waits for it.
        const bool hotkey = layer().register_click_through_hotkey(hwnd);
        if (w.click_through) {
            if (hotkey) {
                layer().set_click_through(hwnd, true);
            } else {
                log::warn(kLogTarget,
                          "Click-through not applied: without the Ctrl+Alt+X hot key it could not be switched off");
                w.click_through = false;
            }
        }
        if (const auto* covered = monitor_covered_at_start(state_)) {
            const auto& rect = covered->rect;
            layer().set_borderless_fullscreen(hwnd, rect, w.always_on_top);
            frame.set_outer_position({static_cast<float>(rect.x), static_cast<float>(rect.y)});
            frame.set_inner_size({static_cast<float>(rect.width), static_cast<float>(rect.height)});
            w.width = static_cast<float>(rect.width);
            w.height = static_cast<float>(rect.height);
        }
    }
    state_.first_frame_done = true;
    first_frame_smart_request(state_, services_.now());
}

void App::take_snapshot() {
    std::optional<sensors::SensorSnapshot> newest;
    while (auto snapshot = collector_.snapshot_receiver.try_recv()) newest = std::move(snapshot);
    if (!newest) return;
    sensors::SensorSnapshot& s = *newest;

    auto push_temperature = [](SampleHistory& history, std::initializer_list<const sensors::SensorValue<float>*> readings) {
        for (const auto* reading : readings) {
            if (reading->has_value()) {
                history.push(reading->value());
                return;
            }
        }
        history.push(history.empty() ? 0.0f : history.back());
    };
    state_.cpu_usage_history.push(s.cpu.usage);
    state_.gpu_usage_history.push(s.gpu.usage);
    push_temperature(state_.cpu_temp_history, {&s.cpu.temperature});
    push_temperature(state_.gpu_temp_history, {&s.gpu.nvidia.temperature, &s.gpu.intel.temperature});

    state_.cpu = std::move(s.cpu);
    state_.memory = s.memory;
    state_.gpu = std::move(s.gpu);
    state_.network = std::move(s.network);
    state_.drives = std::move(s.drives);
    refresh_drive_health(state_, services_.is_excluded_drive);
    state_.battery = std::move(s.battery);
    state_.uptime = std::move(s.uptime);
    state_.rankings = std::move(s.rankings);
    state_.monitor_rates = std::move(s.monitors);
    state_.power = std::move(s.power);
}

void App::apply_confirmed_setup(FrameContext& frame) {
    auto& w = state_.config.window;
    state_.show_setup = false;
    // Without any monitor there is nothing to choose: saving index 0 would name a monitor that
    // does not exist.
    if (state_.monitors.empty()) return;
    w.fullscreen = true;
    w.selected_monitor_index = state_.setup_monitor_index;
    if (state_.setup_monitor_index < state_.monitors.size()) {
        const auto& monitor = state_.monitors[static_cast<std::size_t>(state_.setup_monitor_index)];
        w.monitor_device_name = monitor.device_name;
        w.monitor_hardware_id = monitor.hardware_id;
        if (state_.main_hwnd) {
            layer().set_borderless_fullscreen(*state_.main_hwnd, monitor.rect, w.always_on_top);
            layer().set_taskbar_visibility(*state_.main_hwnd, false);
        }
        frame.set_outer_position({static_cast<float>(monitor.rect.x), static_cast<float>(monitor.rect.y)});
        frame.set_inner_size({static_cast<float>(monitor.rect.width), static_cast<float>(monitor.rect.height)});
    }
    state_.config_store.save_config(state_.config);
}

std::unique_ptr<App> create_app_with(platform::windows::CreationContext& ctx, AppState state, AppFactory factory) {
    if (factory.services.install_fonts) {
        const float scale = first_draw_scale(state.config, monitor_covered_at_start(state), ctx.dpi_scale);
        factory.services.install_fonts(ctx.imgui_context, scale);
        ctx.fonts_scale = scale;
    }
    const auto intervals = collector_intervals(state.config);
    auto collector = factory.start_collector(state.config.ping_target, intervals);
    auto tray = factory.start_tray();
    return std::make_unique<App>(std::move(state), std::move(tray), std::move(collector), std::move(factory.services));
}

}  // namespace vorix::app
