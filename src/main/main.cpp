// Entry of vorix_system_monitor: the start-up sequence over the system's services.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/startup.h"
#include "display/enumeration.h"
#include "platform/windows/single_instance.h"
#include "platform/windows/window.h"
#include "renderer/adapter.h"
#include "renderer/directx.h"
#include "sensors/cpu/temperature.h"
#include "sensors/disk/disk_sensor.h"
#include "sensors/disk/elevation.h"
#include "sensors/disk/probe_service.h"
#include "ui/font.h"
#include "util/command_line_win32.h"
#include "util/log.h"
#include "util/path_trust_win32.h"
#include "util/utf16.h"

int main() {
    // DLLs loaded from here on come from the system folder only, never from this program's own
    // folder or the working folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    using namespace vorix;
    // An elevated copy trusts no junction a standard user made, from before its first path on.
    const bool elevated = sensors::disk::elevation::is_elevated();
    const bool redirection_trust = elevated && util::enable_redirection_trust();
    app::startup::StartupServices s;
    s.install_logger = [] { return log::install_from_env(); };
    s.args = [] {
        std::vector<std::string> args;
        for (const std::u16string& arg : util::command_line_arguments()) args.push_back(util::utf16_to_utf8(arg));
        return args;
    };
    s.acquire_instance = [](bool elevated_restart) {
        return platform::windows::single_instance::SingleInstanceGuard::acquire(elevated_restart);
    };
    s.start_font_bake = [](float scale) { ui::font::start_font_preparation(scale); };
    s.finish_font_bake = [] { ui::font::finish_font_preparation(); };
    s.log_adapters = [] { return renderer::adapter::log_dxgi_adapters(); };
    s.make_config_store = [elevated, redirection_trust] {
        if (elevated)
            log::info(config::persistence::kLogTarget, "Elevated: redirection-trust mitigation {}",
                      redirection_trust ? "on" : "not available");
        return config::persistence::ConfigStore(config::persistence::system_environment(elevated));
    };
    s.is_elevated = [] { return sensors::disk::elevation::is_elevated(); };
    s.restart_self_elevated = [] { return sensors::disk::elevation::restart_self_elevated(); };
    s.renderer_options = [] { return renderer::directx::configure_directx_renderer(); };
    s.enumerate_monitors = [] {
        // Real pixel rectangles need per-monitor DPI awareness before anything is measured.
        display::enumeration::enable_per_monitor_dpi_awareness();
        return display::enumeration::enumerate_monitors();
    };
    s.collect_drives = [] {
        // The sensor only builds the first drive list; the collector keeps one of its own.
        sensors::disk::DiskSensor disk_sensor = sensors::disk::create_system_disk_sensor();
        return disk_sensor.collect_drives();
    };
    s.start_smart_probe = [] { return sensors::disk::probe::start_smart_probe_service(); };
    s.run = [](std::string_view name, platform::windows::NativeOptions options, platform::windows::AppCreator creator) {
        return platform::windows::run(name, std::move(options), std::move(creator));
    };
    s.create_app = [](platform::windows::CreationContext& ctx, app::AppState state)
        -> std::unique_ptr<platform::windows::Application> { return app::create_app(ctx, std::move(state)); };
    s.write_stderr = [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    };
    s.driver_enabled = &sensors::cpu::temperature::temperature_driver_enabled;
    s.temperature_driver_built_in = sensors::cpu::temperature::bundled_driver_image().has_value();
    sensors::cpu::temperature::set_elevation_check([] { return sensors::disk::elevation::is_elevated(); });
    const auto finish = [] {
        sensors::cpu::temperature::shutdown_temperature_driver();
        log::flush();
    };
    // A log-off or shut-down may end the process without the normal exit path.
    platform::windows::set_session_end_handler(finish);
    const int code = app::startup::run_main(s);
    finish();
    return code;
}
