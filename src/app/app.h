// The application object: owns the state, the tray handle and the collector handle, and runs
// the per-frame update on the UI thread. The frame logic is portable: the window layer, the
// clock, the process exit and the drawing of the panel are injected, and the window commands
// go through the shell's FrameContext.
#pragma once

#include "app/smart_results.h"
#include "state/state.h"
#include "platform/windows/tray.h"
#include "platform/windows/window.h"
#include "platform/windows/window_layer.h"
#include "sensors/manager.h"

#include <chrono>
#include <functional>
#include <memory>

namespace vorix::app {

inline constexpr const char* kLogTarget = "vorix_system_monitor::app";
inline constexpr std::chrono::seconds kSaveInterval{30};
inline constexpr std::chrono::milliseconds kHiddenFrameDelay{200};
inline constexpr std::chrono::milliseconds kMinFrameDelay{50};
inline constexpr float kMinOpacity = 0.1f;
inline constexpr float kMaxOpacity = 1.0f;

// The panel body for one frame: the state, the frame's opacity and the frame. Returns true when
// the setup screen was confirmed with its OK button in this frame.
using PanelDrawer = std::function<bool(AppState&, float opacity, platform::windows::FrameContext&)>;

struct AppServices {
    platform::windows::window::WindowLayer* window_layer = nullptr;  // not owned
    std::function<Instant()> now = [] { return std::chrono::steady_clock::now(); };
    // Ends the process at once with the code; the real one does not return.
    std::function<void(int)> exit_process;
    PanelDrawer draw_panel;
    // Bakes the fonts for a display scale and installs them in the context: at creation, and
    // again when the window's scale changes.
    std::function<void(ImGuiContext*, float scale)> install_fonts;
    // The drive filter of the SMART overlay.
    ExcludedDrive is_excluded_drive = sensors::disk::is_excluded_drive_letter;
};

// The monitor the first frame puts the window over: the selected one, unless the setup screen
// comes first. Null when there is none.
const display::enumeration::MonitorInfo* monitor_covered_at_start(const AppState& state);
// The draw scale of the first frame, for a window made on a monitor of `window_monitor_scale`:
// the HUD's over the monitor it is to cover (`covered`), else that monitor's scale.
float first_draw_scale(const config::WidgetConfig& config, const display::enumeration::MonitorInfo* covered,
                       float window_monitor_scale);

// The window's opacity for drawing: the stored value bounded to 0.1..1.0.
float frame_opacity(float stored);
// The delay before the next frame: 200 ms while hidden, else the clock interval, at least 50 ms.
std::chrono::milliseconds next_frame_delay(bool hidden_to_tray, std::uint64_t clock_ms);

class App final : public platform::windows::Application {
public:
    App(AppState state, platform::windows::tray::TrayHandle tray, sensors::manager::SensorCollectorHandle collector,
        AppServices services);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    void update(platform::windows::FrameContext& frame) override;
    // Saves the configuration as the quit does; the rest keeps running in case the session goes on.
    void end_session() override;
    // The HUD's (ui::hud::hud_draw_scale); before the first frame, the one of first_draw_scale.
    float draw_scale(const platform::windows::WindowPlacement& placement) override;
    void scale_changed(float scale) override;

    AppState& state() { return state_; }
    const platform::windows::tray::TrayHandle& tray() const { return tray_; }

private:
    void handle_close_request(platform::windows::FrameContext& frame);
    void drain_tray_commands(platform::windows::FrameContext& frame);
    void restore_window(platform::windows::FrameContext& frame);
    void complete_shutdown(platform::windows::FrameContext& frame);
    void handle_hotkeys(const platform::windows::FrameInput& input);
    void first_frame(platform::windows::FrameContext& frame);
    void take_snapshot();
    void apply_confirmed_setup(platform::windows::FrameContext& frame);

    platform::windows::window::WindowLayer& layer() { return *services_.window_layer; }

    // Declared in release order: the state, then the collector handle (which stops the
    // collector), then the tray.
    platform::windows::tray::TrayHandle tray_;
    sensors::manager::SensorCollectorHandle collector_;
    AppState state_;
    AppServices services_;
    bool shut_down_ = false;
};

// ----- creation

struct AppFactory {
    std::function<sensors::manager::SensorCollectorHandle(std::string ping_target,
                                                          sensors::manager::CollectorIntervals)>
        start_collector;
    std::function<platform::windows::tray::TrayHandle()> start_tray;
    AppServices services;
};

// The collector's intervals from the configuration at this moment; the disk period is raised to
// at least five minutes.
sensors::manager::CollectorIntervals collector_intervals(const config::WidgetConfig& config);

// Fonts (services.install_fonts, for the first frame's draw scale, which goes to the creation's
// fonts_scale), the collector thread, the tray thread (waited for), then the App over the state.
std::unique_ptr<App> create_app_with(platform::windows::CreationContext& ctx, AppState state, AppFactory factory);

#if defined(_WIN32)
// The real services: system fonts, the platform's sensor readers, the Win32 tray and window layer.
std::unique_ptr<App> create_app(platform::windows::CreationContext& ctx, AppState state);
#endif

}  // namespace vorix::app
