// The main program's start-up, from the logger to the GUI's event loop: the steps are portable
// and run over injected services, so the whole sequence can be driven by tests; main.cpp hands
// it the system's services.
#pragma once

#include "state/state.h"
#include "config/persistence.h"
#include "display/enumeration.h"
#include "platform/windows/single_instance.h"
#include "platform/windows/window.h"
#include "platform/windows/window_geometry.h"
#include "renderer/adapter.h"
#include "renderer/options.h"
#include "sensors/disk/drive_info.h"
#include "sensors/disk/probe_service.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorix::app::startup {

inline constexpr const char* kLogTarget = "vorix_system_monitor";
inline constexpr const char* kStateLogTarget = "vorix_system_monitor::app::state";
inline constexpr const char* kAppName = "Vorix System Monitor";
inline constexpr const char* kWindowTitle = "Vorix System Monitor";
inline constexpr const char* kElevatedSwitch = "--elevated";
inline constexpr float kMinWidth = 260.0f;
inline constexpr float kMinHeight = 140.0f;
inline constexpr std::uint32_t kIconSize = 64;

// True when one argument is exactly "--elevated".
bool has_elevated_switch(const std::vector<std::string>& args);

// The 64 x 64 hexagon icon: straight RGBA, rows top to bottom.
platform::windows::IconImage make_window_icon();

// The main window's options from the saved window settings.
platform::windows::NativeOptions build_native_options(const config::WindowSettings& window,
                                                      renderer::RendererOptions renderer);

// Makes the saved position and size usable (platform::windows::geometry) over the monitors' work
// areas: the window fits the monitor it lands on (the primary one when it has no position). The
// window and the configuration get the same numbers: what is saved is what is shown. Without
// monitors no position is given, and a saved one is left as it was. A compact window
// (WindowSettings::compact_window) with a resolved monitor opens at the compact size at that
// monitor's scale, on its work area; its position is saved, the full size stays for "Full".
void place_window(config::WindowSettings& window, platform::windows::NativeOptions& options,
                  const std::vector<display::enumeration::MonitorInfo>& monitors);

// The saved monitor among those enumerated: by hardware id or device name first, else by the
// saved index (an index equal to the count means the last monitor). Nothing when unresolved.
std::optional<std::uint64_t> resolve_saved_monitor(const std::vector<display::enumeration::MonitorInfo>& monitors,
                                                   const config::WindowSettings& window);

// The scale the first frame will be drawn at (first_draw_scale), from the configuration and the
// monitors as they are before the application state exists.
float expected_first_draw_scale(const config::WidgetConfig& config,
                                const std::vector<display::enumeration::MonitorInfo>& monitors);

// Per drive letter (upper case) the health and temperature of the drive list; later drives of
// the same letter win, mount points that do not start with a letter and ':' are skipped.
std::map<sensors::disk::DriveLetter, DriveReading> seed_drive_readings(
    const std::vector<sensors::disk::DriveInfo>& drives);

// The application state at start.
AppState build_app_state(config::WidgetConfig config, config::persistence::ConfigStore store,
                         std::vector<display::enumeration::MonitorInfo> monitors,
                         std::vector<sensors::disk::DriveInfo> drives, Instant now);

struct StartupServices {
    std::function<bool()> install_logger;
    std::function<std::vector<std::string>()> args;  // without the program name
    std::function<platform::windows::single_instance::AcquireResult(bool elevated_restart)> acquire_instance;
    // The fonts are read and baked on a worker, for the scale the first frame will be drawn at,
    // while the drives are collected; the bake is waited for before the toolkit creates its
    // context, and installed by the application creator.
    std::function<void(float scale)> start_font_bake;
    std::function<void()> finish_font_bake;
    std::function<std::vector<renderer::adapter::AdapterInfo>()> log_adapters;
    std::function<config::persistence::ConfigStore()> make_config_store;
    std::function<bool()> is_elevated;
    // Ends the process when the elevated copy started; returns false when it did not.
    std::function<bool()> restart_self_elevated;
    std::function<renderer::RendererOptions()> renderer_options;
    std::function<std::vector<display::enumeration::MonitorInfo>()> enumerate_monitors;
    // Builds the disk sensor (its start-up SMART and temperature queries block) and returns its
    // first drive list; the sensor itself is dropped.
    std::function<std::vector<sensors::disk::DriveInfo>()> collect_drives;
    // Starts the SMART probe thread; unset, the state gets a service without a thread.
    std::function<sensors::disk::probe::SmartProbeService()> start_smart_probe;
    std::function<Instant()> now = [] { return std::chrono::steady_clock::now(); };
    std::function<platform::windows::RunResult(std::string_view, platform::windows::NativeOptions,
                                               platform::windows::AppCreator)>
        run;
    std::function<std::unique_ptr<platform::windows::Application>(platform::windows::CreationContext&, AppState)>
        create_app;
    std::function<void(std::string_view)> write_stderr;
    std::atomic<bool>* driver_enabled = nullptr;  // the process-wide driver switch
    // Whether this build carries the CPU temperature driver's image. Without it nothing needs
    // the elevated restart the temperature graphs otherwise ask for.
    bool temperature_driver_built_in = false;
};

// The whole sequence; the result is the exit code.
int run_main(StartupServices& services);

}  // namespace vorix::app::startup
