#include "app/startup.h"

#include "app/app.h"
#include "app/smart_results.h"
#include "ui/hud/window_frame.h"

#include <algorithm>
#include <cmath>

#include "util/log.h"

namespace vorix::app::startup {

using config::WidgetConfig;
using display::enumeration::MonitorInfo;

bool has_elevated_switch(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == kElevatedSwitch) return true;
    return false;
}

platform::windows::IconImage make_window_icon() {
    struct Rgba {
        std::uint8_t r, g, b, a;
    };
    constexpr Rgba kRim{0, 243, 255, 255};
    constexpr Rgba kDiamond{0, 200, 255, 255};
    constexpr Rgba kBody{10, 20, 32, 230};
    constexpr Rgba kGlow{0, 243, 255, 70};
    constexpr Rgba kClear{0, 0, 0, 0};

    platform::windows::IconImage icon;
    icon.width = kIconSize;
    icon.height = kIconSize;
    icon.rgba.reserve(kIconSize * kIconSize * 4);
    for (std::uint32_t y = 0; y < kIconSize; ++y) {
        for (std::uint32_t x = 0; x < kIconSize; ++x) {
            const float dx = static_cast<float>(x) - 32.0f;
            const float dy = static_cast<float>(y) - 32.0f;
            const float ax = std::fabs(dx);
            const float ay = std::fabs(dy);
            const float h = 0.5f * ax + 0.866025f * ay;
            const bool diamond = ax + ay <= 14.08f;
            Rgba c;
            if (ax <= 28.16f && h <= 28.16f) {
                c = (ax >= 24.16f || h >= 24.16f) ? kRim : diamond ? kDiamond : kBody;
            } else {
                c = diamond ? kDiamond : std::sqrt(dx * dx + dy * dy) <= 29.16f ? kGlow : kClear;
            }
            icon.rgba.insert(icon.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return icon;
}

platform::windows::NativeOptions build_native_options(const config::WindowSettings& window,
                                                      renderer::RendererOptions renderer) {
    platform::windows::NativeOptions o;
    o.title = kWindowTitle;
    if (window.x && window.y) o.outer_position = platform::windows::Vec2{*window.x, *window.y};
    o.inner_size = {window.width, window.height};
    o.min_inner_size = platform::windows::Vec2{kMinWidth, kMinHeight};
    o.resizable = !window.fullscreen;
    o.transparent = true;
    o.decorations = false;
    o.taskbar = false;
    o.always_on_top = true;
    o.icon = make_window_icon();
    o.renderer = std::move(renderer);
    return o;
}

void place_window(config::WindowSettings& window, platform::windows::NativeOptions& options,
                  const std::vector<MonitorInfo>& monitors) {
    namespace geometry = platform::windows::geometry;
    const std::optional<geometry::Point> saved_at =
        window.x && window.y ? geometry::usable_position(*window.x, *window.y) : std::nullopt;
    std::vector<display::enumeration::MonitorRect> areas;
    for (const MonitorInfo& m : monitors)
        areas.push_back(m.work_rect.width > 0 && m.work_rect.height > 0 ? m.work_rect : m.rect);
    // The system puts a window without a position on the primary monitor.
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.is_primary; });
    const config::WindowSettings defaults;
    const geometry::Placement placed = geometry::usable_placement(
        window.x, window.y, window.width, window.height, areas,
        primary == monitors.end() ? 0 : static_cast<std::size_t>(primary - monitors.begin()),
        {static_cast<std::int32_t>(kMinWidth), static_cast<std::int32_t>(kMinHeight)},
        {static_cast<std::int32_t>(defaults.width), static_cast<std::int32_t>(defaults.height)});
    window.width = static_cast<float>(placed.size.width);
    window.height = static_cast<float>(placed.size.height);
    options.inner_size = {window.width, window.height};
    options.outer_position.reset();
    if (placed.position) {
        window.x = static_cast<float>(placed.position->x);
        window.y = static_cast<float>(placed.position->y);
        options.outer_position = platform::windows::Vec2{*window.x, *window.y};
    } else if (window.x && window.y && !areas.empty()) {
        // Out of range: the system places the window, and the numbers are not kept.
        window.x.reset();
        window.y.reset();
    }

    // A compact window opens at the compact size on its monitor: at its saved place moved onto
    // the work area as little as needed, or at the work area's corner. Before a monitor is chosen
    // the setup screen opens instead, at the size above.
    const auto index = window.compact_window() ? resolve_saved_monitor(monitors, window) : std::nullopt;
    if (!index) return;
    const auto i = static_cast<std::size_t>(*index);
    const display::enumeration::MonitorRect& area = areas[i];
    const float scale = monitors[i].scale > 0.0f ? monitors[i].scale : 1.0f;
    const auto scaled = [scale](float logical) { return static_cast<std::int32_t>(std::lround(logical * scale)); };
    const geometry::Extent compact{scaled(ui::hud::kCompactWidth), scaled(ui::hud::kCompactHeight)};
    const geometry::Placement small = geometry::usable_placement(
        static_cast<float>(saved_at ? saved_at->x : area.x), static_cast<float>(saved_at ? saved_at->y : area.y),
        static_cast<float>(compact.width), static_cast<float>(compact.height), {area}, 0,
        {scaled(kMinWidth), scaled(kMinHeight)}, compact);
    options.inner_size = {static_cast<float>(small.size.width), static_cast<float>(small.size.height)};
    if (small.position) {
        window.x = static_cast<float>(small.position->x);
        window.y = static_cast<float>(small.position->y);
        options.outer_position = platform::windows::Vec2{*window.x, *window.y};
    }
}

std::optional<std::uint64_t> resolve_saved_monitor(const std::vector<MonitorInfo>& monitors,
                                                   const config::WindowSettings& window) {
    if (monitors.empty()) return std::nullopt;
    auto saved = [](const std::optional<std::string>& s) { return s && !s->empty(); };
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (saved(window.monitor_hardware_id) && *window.monitor_hardware_id == monitors[i].hardware_id) return i;
        if (saved(window.monitor_device_name) && *window.monitor_device_name == monitors[i].device_name) return i;
    }
    if (window.selected_monitor_index) {
        const std::uint64_t index = *window.selected_monitor_index;
        if (index < monitors.size()) return index;
        if (index == monitors.size()) return monitors.size() - 1;
    }
    return std::nullopt;
}

float expected_first_draw_scale(const WidgetConfig& config, const std::vector<MonitorInfo>& monitors) {
    // The monitor build_app_state selects; a window on none of them lands on the primary one.
    const auto resolved = resolve_saved_monitor(monitors, config.window);
    const auto primary =
        std::find_if(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.is_primary; });
    return first_draw_scale(config, resolved ? &monitors[static_cast<std::size_t>(*resolved)] : nullptr,
                            primary == monitors.end() ? 1.0f : primary->scale);
}

std::map<sensors::disk::DriveLetter, DriveReading> seed_drive_readings(
    const std::vector<sensors::disk::DriveInfo>& drives) {
    std::map<sensors::disk::DriveLetter, DriveReading> readings;
    for (const auto& drive : drives) {
        if (const auto letter = sensors::disk::mount_point_letter(drive.mount_point))
            readings[*letter] = DriveReading{drive.health, drive.temperature};
    }
    return readings;
}

AppState build_app_state(WidgetConfig config, config::persistence::ConfigStore store,
                         std::vector<MonitorInfo> monitors, std::vector<sensors::disk::DriveInfo> drives,
                         Instant now) {
    AppState state{.config = std::move(config), .config_store = std::move(store)};
    const auto resolved = resolve_saved_monitor(monitors, state.config.window);
    if (resolved) {
        state.config.window.selected_monitor_index = *resolved;
        state.setup_monitor_index = *resolved;
        state.show_setup = false;
    } else {
        state.setup_monitor_index = 0;
        state.show_setup = true;
    }
    state.monitors = std::move(monitors);
    state.drive_temperatures = seed_drive_readings(drives);
    state.drives = std::move(drives);
    state.last_save = now;
    state.setup_opacity = state.config.window.opacity;
    return state;
}

int run_main(StartupServices& s) {
    if (!s.install_logger()) {
        s.write_stderr("Unable to install global subscriber\n");
        return 1;
    }
    log::info(kLogTarget, "Starting Vorix System Monitor Widget...");
    const bool elevated_restart = has_elevated_switch(s.args());

    auto instance = s.acquire_instance(elevated_restart);
    if (!instance.acquired) {
        log::warn(kLogTarget,
                  "Another instance of Vorix System Monitor is already active. Suppressing duplicate launch and "
                  "exiting immediately.");
        return 0;
    }

    auto adapters = s.log_adapters();
    config::persistence::ConfigStore store = s.make_config_store();
    WidgetConfig config = store.load_config();

    bool driver = false;
    if (config.show_temperature_graphs) {
        if (!s.temperature_driver_built_in) {
            log::info(kLogTarget,
                      "Temperature graphs enabled. This build carries no CPU temperature driver: showing the GPU "
                      "temperatures without an elevation restart.");
        } else if (s.is_elevated()) {
            log::info(kLogTarget, "Running with elevated privileges. Enabling temperature hardware monitoring driver.");
            driver = true;
        } else {
            bool restarted = false;
            if (elevated_restart) {
                // This copy is the elevated restart and still has no rights: another restart
                // would only loop.
                log::warn(kLogTarget,
                          "Started with --elevated but still not elevated. Not restarting again to avoid a loop.");
            } else {
                log::info(kLogTarget,
                          "Temperature graphs enabled but running without elevation. Requesting UAC elevation "
                          "restart...");
                restarted = s.restart_self_elevated();
            }
            if (!restarted) {
                log::info(kLogTarget,
                          "UAC elevation cancelled by user. Disabling temperature graphs and falling back to "
                          "standard user mode.");
                config.show_temperature_graphs = false;
                store.save_config(config);
            }
        }
    }
    if (s.driver_enabled) s.driver_enabled->exchange(driver);

    platform::windows::NativeOptions options = build_native_options(config.window, s.renderer_options());
    std::vector<MonitorInfo> monitors = s.enumerate_monitors();
    place_window(config.window, options, monitors);
    if (s.start_font_bake) s.start_font_bake(expected_first_draw_scale(config, monitors));
    std::vector<sensors::disk::DriveInfo> drives = s.collect_drives();
    const Instant now = s.now();
    AppState state = build_app_state(std::move(config), std::move(store), std::move(monitors), std::move(drives), now);
    if (s.start_smart_probe) state.smart_probe = s.start_smart_probe();
    if (state.config.smart.enabled) {
        log::info(kStateLogTarget, "SMART monitoring option is ON: triggering immediate background probe at startup...");
        send_smart_request(state, s.now());
    }

    auto held = std::make_shared<std::optional<AppState>>(std::move(state));
    auto create = s.create_app;
    platform::windows::AppCreator creator =
        [held, create](platform::windows::CreationContext& ctx) -> std::unique_ptr<platform::windows::Application> {
        if (!*held) return nullptr;
        AppState taken = std::move(**held);
        held->reset();
        return create(ctx, std::move(taken));
    };
    // The bake uses Dear ImGui's allocator, which counts into the current context: it must end
    // before the toolkit makes one.
    if (s.finish_font_bake) s.finish_font_bake();
    const platform::windows::RunResult result = s.run(kAppName, std::move(options), std::move(creator));

    adapters.clear();
    if (instance.guard) instance.guard->drop();
    if (!result.ok()) {
        // The text may come from a driver or the system: one line, as in the log.
        s.write_stderr("Error: " + log::escape_controls(*result.error) + "\n");
        return 1;
    }
    return 0;
}

}  // namespace vorix::app::startup
