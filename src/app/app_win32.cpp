// The application's real services.
#include <windows.h>

#include "app/app.h"
#include "platform/windows/auto_start.h"
#include "sensors/cpu/temperature.h"
#include "sensors/disk/elevation.h"
#include "ui/central_panel.h"
#include "ui/services.h"
#include "ui/font.h"
#include "ui/toolkit/context.h"

#include <imgui.h>
#include "util/log.h"
#include "util/system_error.h"

namespace vorix::app {

std::unique_ptr<App> create_app(platform::windows::CreationContext& ctx, AppState state) {
    AppFactory factory;
    factory.services.install_fonts = [](ImGuiContext* context, float scale) {
        ImGui::SetCurrentContext(context);
        ui::toolkit::configure_io(ImGui::GetIO());
        ui::font::configure_fonts(context, scale);
    };
    factory.start_collector = [](std::string ping_target, sensors::manager::CollectorIntervals intervals) {
        return sensors::manager::start_sensor_collector(std::move(ping_target), intervals,
                                                        sensors::manager::platform_readers());
    };
    factory.start_tray = [] { return platform::windows::tray::TrayHandle::start(); };
    factory.services.window_layer = &platform::windows::window::system_window_layer();
    factory.services.exit_process = [](int code) {
        // The driver lets any local program reach hardware registers: never leave it running.
        sensors::cpu::temperature::shutdown_temperature_driver();
        log::flush();
        ExitProcess(static_cast<UINT>(code));
    };
    auto ui_services = std::make_shared<ui::UiServices>();
    ui_services->window_layer = factory.services.window_layer;
    ui_services->set_auto_start = [](bool enable) { return platform::windows::auto_start::set_auto_start(enable); };
    ui_services->is_elevated = [] { return sensors::disk::elevation::is_elevated(); };
    ui_services->restart_self_elevated = [] { return sensors::disk::elevation::restart_self_elevated(); };
    ui_services->temperature_driver_enabled = &sensors::cpu::temperature::temperature_driver_enabled;
    ui_services->temperature_driver_built_in = sensors::cpu::temperature::bundled_driver_image().has_value();
    ui_services->program_folder = [] { return util::current_exe_folder(); };
    factory.services.draw_panel = [ui_services](AppState& state, float opacity, platform::windows::FrameContext& frame) {
        ui::ScopedUiServices installed(*ui_services);
        return ui::draw_central_panel(state, opacity, frame);
    };
    return create_app_with(ctx, std::move(state), std::move(factory));
}

}  // namespace vorix::app
