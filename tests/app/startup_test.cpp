/*
 * Tests the start-up path in two layers: pure helpers (the elevated switch, the window icon,
 * window options, monitor resolution, drive seeding, window placement), then run_main driven
 * through a StartupServices table of fakes. StartupRig fills every service with a lambda that
 * reads its flags and records what it saw into its own fields, so a test sets flags, runs, and
 * inspects what was created, written, logged or printed. Journal wraps those same services to
 * record their call order alongside the sequence's own log lines, which pins the step order
 * run_main must keep. The rig's temporary directory holds the configuration file that run_main
 * loads and saves.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>

#include "support/log_lines.h"
#include "support/temp_config.h"

using namespace vorix;
using namespace vorix::app;
using namespace vorix::app::startup;
using display::enumeration::MonitorInfo;
namespace si = platform::windows::single_instance;

namespace {

// Builds a monitor whose rectangle starts at x on the top edge (y is always 0 here); is_primary,
// scale and work_rect are left as constructed unless a test sets them.
MonitorInfo monitor(std::string device, std::string hardware, std::int32_t x, std::uint32_t w, std::uint32_t h) {
    MonitorInfo m;
    m.device_name = std::move(device);
    m.hardware_id = std::move(hardware);
    m.rect = {x, 0, w, h};
    return m;
}

// Enumeration order matters to the tests: DISPLAY1 at the origin, DISPLAY2 to its right at x 1920,
// DISPLAY3 to the left at x -1280. None is marked primary, so tests that need a primary monitor
// set one themselves.
std::vector<MonitorInfo> three_monitors() {
    return {monitor("\\\\.\\DISPLAY1", "MONITOR\\AAA", 0, 1920, 1080),
            monitor("\\\\.\\DISPLAY2", "MONITOR\\BBB", 1920, 2560, 1440),
            monitor("\\\\.\\DISPLAY3", "MONITOR\\CCC", -1280, 1280, 1024)};
}

// Reads one RGBA pixel from the row-major buffer, four bytes per pixel; for example (32, 32) on
// the 64-wide icon starts at byte (32 * 64 + 32) * 4 = 8320. Coordinates must lie inside the icon.
std::array<std::uint8_t, 4> pixel(const platform::windows::IconImage& icon, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * icon.width + static_cast<std::size_t>(x)) * 4;
    return {icon.rgba[i], icon.rgba[i + 1], icon.rgba[i + 2], icon.rgba[i + 3]};
}

}  // namespace

// Only an exact, case-sensitive match of a whole argument counts; the switch may stand at any
// position, and an empty argument list never has it.
TEST(Startup, ElevatedSwitchMustBeAWholeArgumentInTheSameCase) {
    EXPECT_TRUE(has_elevated_switch({"--elevated"}));
    EXPECT_TRUE(has_elevated_switch({"x", "--elevated"}));
    EXPECT_FALSE(has_elevated_switch({}));
    EXPECT_FALSE(has_elevated_switch({"--Elevated"}));
    EXPECT_FALSE(has_elevated_switch({"--elevated=1"}));
    EXPECT_FALSE(has_elevated_switch({"--elevatedx"}));
}

// Samples the middle row and column from the centre outward: the diamond at the centre and at x
// 20, the rim at x 4 and 60 and at the top edge, the body just inside the top, a faint glow one
// pixel outside the rim, and full transparency beyond it and in the corner.
TEST(Startup, HexagonIconPixels) {
    const auto icon = make_window_icon();
    ASSERT_EQ(icon.width, 64u);
    ASSERT_EQ(icon.height, 64u);
    // 64 * 64 pixels at four bytes each is 16384 bytes.
    ASSERT_EQ(icon.rgba.size(), 16384u);
    using P = std::array<std::uint8_t, 4>;
    const P rim{0, 243, 255, 255}, diamond{0, 200, 255, 255}, body{10, 20, 32, 230}, glow{0, 243, 255, 70},
        clear{0, 0, 0, 0};
    struct Case {
        int x, y;
        P colour;
    };
    const Case cases[] = {{32, 32, diamond}, {20, 32, diamond}, {4, 32, rim},   {60, 32, rim},  {32, 0, rim},
                          {32, 5, body},     {3, 32, glow},     {61, 32, glow}, {2, 32, clear}, {62, 32, clear},
                          {0, 0, clear}};
    // The streamed coordinates name which sample failed.
    for (const Case& c : cases) EXPECT_EQ(pixel(icon, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(Startup, WindowOptionsFollowTheSavedWindow) {
    config::WindowSettings w;
    w.width = 1280.0f;
    w.height = 720.0f;
    w.x = 100.0f;  // without y: no position
    w.fullscreen = false;
    renderer::RendererOptions r;
    r.power_preference = renderer::PowerPreference::LowPower;
    // The window is frameless, transparent, always on top and kept off the taskbar, with a 260 x
    // 140 minimum inner size; the renderer options pass through unchanged.
    auto o = build_native_options(w, r);
    EXPECT_EQ(o.title, "Vorix System Monitor");
    EXPECT_FALSE(o.outer_position.has_value());
    EXPECT_EQ(o.inner_size, (platform::windows::Vec2{1280.0f, 720.0f}));
    EXPECT_EQ(o.min_inner_size, (platform::windows::Vec2{260.0f, 140.0f}));
    EXPECT_TRUE(o.resizable && o.transparent && o.always_on_top);
    EXPECT_FALSE(o.decorations || o.taskbar);
    ASSERT_TRUE(o.icon.has_value());
    EXPECT_EQ(o.icon->rgba.size(), 16384u);
    EXPECT_EQ(o.renderer, r);

    // Once y is also set, both coordinates become the outer position exactly as saved, negative
    // values included.
    w.y = -50.0f;
    o = build_native_options(w, r);
    EXPECT_EQ(o.outer_position, (platform::windows::Vec2{100.0f, -50.0f}));

    w.fullscreen = true;  // the full-screen HUD has no edges to drag
    EXPECT_FALSE(build_native_options(w, r).resizable);
}

// A non-empty saved hardware id or device name is matched exactly against the monitors in
// enumeration order, and the first monitor matching either wins; only without a match is the saved
// index used, where an index equal to the monitor count means the last monitor and a larger one
// means none.
TEST(Startup, ResolvingTheSavedMonitor) {
    const auto monitors = three_monitors();
    auto resolve = [&](std::optional<std::uint64_t> index, std::optional<std::string> device,
                       std::optional<std::string> hardware) {
        config::WindowSettings w;
        w.selected_monitor_index = index;
        w.monitor_device_name = std::move(device);
        w.monitor_hardware_id = std::move(hardware);
        return resolve_saved_monitor(monitors, w);
    };
    EXPECT_EQ(resolve(0, {}, {}), 0u);
    EXPECT_EQ(resolve(3, {}, {}), 2u);  // equal to the count: the last monitor
    EXPECT_EQ(resolve(4, {}, {}), std::nullopt);
    // First match in enumeration order, hardware id or device name.
    EXPECT_EQ(resolve(2, "\\\\.\\DISPLAY1", "MONITOR\\BBB"), 0u);
    EXPECT_EQ(resolve(0, {}, "MONITOR\\CCC"), 2u);
    EXPECT_EQ(resolve(0, "\\\\.\\display2", {}), 0u);  // case-sensitive: falls back to the index
    // Empty names are not saved names.
    EXPECT_EQ(resolve({}, "", ""), std::nullopt);
    // An empty monitor list resolves to nothing.
    EXPECT_EQ(resolve_saved_monitor({}, config::WindowSettings{}), std::nullopt);
}

// build_app_state writes the resolved index back into the state's configuration and uses it as the
// setup screen's monitor; when nothing resolves, the saved index is kept, the setup screen starts
// on monitor 0 and is shown.
TEST(Startup, StateFromTheResolvedMonitor) {
    vorix::testing::TempConfigDir dir;
    config::WidgetConfig cfg;
    cfg.window.selected_monitor_index = 3;
    cfg.window.opacity = 0.55f;
    // A fixed instant, so last_save can be compared exactly.
    const Instant t0{std::chrono::seconds(100)};
    auto state = build_app_state(cfg, dir.store(), three_monitors(), {}, t0);
    EXPECT_EQ(state.config.window.selected_monitor_index, 2u);
    EXPECT_EQ(state.setup_monitor_index, 2u);
    EXPECT_FALSE(state.show_setup);
    EXPECT_EQ(state.last_save, t0);
    EXPECT_FLOAT_EQ(state.setup_opacity, 0.55f);
    EXPECT_EQ(state.monitors.size(), 3u);

    cfg.window.selected_monitor_index = 4;
    state = build_app_state(cfg, dir.store(), three_monitors(), {}, t0);
    EXPECT_EQ(state.config.window.selected_monitor_index, 4u);  // kept as saved
    EXPECT_EQ(state.setup_monitor_index, 0u);
    EXPECT_TRUE(state.show_setup);
}

TEST(Startup, DriveReadingsSeededByUpperCaseLetter) {
    auto drive = [](std::string mount, sensors::disk::HealthStatus health, float temp) {
        sensors::disk::DriveInfo d;
        d.mount_point = std::move(mount);
        d.health = health;
        d.temperature = sensors::SensorValue<float>::of(temp);
        return d;
    };
    using H = sensors::disk::HealthStatus;
    // Six drives, of which only the two "C" mount points are keyed: the volume in a folder, the
    // volume path, the bare "E" and the digit "1" are all skipped. The lower-case "c:\" is keyed
    // under upper-case C and, coming later, replaces the first.
    const auto readings = seed_drive_readings({drive("C:\\", H::Healthy, 40.0f), drive("c:\\", H::Caution, 41.0f),
                                               drive("D:\\Mount\\", H::Critical, 50.0f),
                                               drive("\\\\?\\Volume{x}\\", H::Healthy, 30.0f), drive("E", H::Healthy, 1.0f),
                                               drive("1:\\", H::Healthy, 1.0f)});
    ASSERT_EQ(readings.size(), 1u);  // D:\Mount\ is a volume in a folder, not drive D
    EXPECT_EQ(readings.at('C').health, H::Caution);  // the later drive of the letter
    EXPECT_EQ(readings.at('C').temperature.value(), 41.0f);
}

// ------------------------------------------------------------------ the whole sequence

namespace {

// The rig's fields both configure the fakes (args, acquired, elevated, driver_built_in,
// restart_result, run_error) and record what they saw (counters, acquire_elevated, created_with,
// run_options, guard_closed, stderr_text, font_bake_scales). Every service captures this, so the
// rig must outlive any services it hands out.
struct StartupRig {
    vorix::testing::TempConfigDir dir;
    // Handed to run_main by pointer as driver_enabled; it starts true so a test can see it
    // cleared, and one test clears it first to see it set.
    std::atomic<bool> driver{true};
    std::vector<std::string> args;
    bool acquired = true;
    bool elevated = false;
    bool driver_built_in = true;
    bool restart_result = false;
    int restart_calls = 0;
    int acquire_calls = 0;
    // Optional so that "never called" differs from a call with false.
    std::optional<bool> acquire_elevated;
    int config_loads = 0;
    std::optional<std::string> run_error;
    std::string stderr_text;
    std::optional<AppState> created_with;
    std::optional<platform::windows::NativeOptions> run_options;
    // Flipped by the close callback of the guard acquire_instance hands out, so it turns true only
    // when run_main releases the instance guard.
    bool guard_closed = false;
    std::vector<float> font_bake_scales;
    // The requests that reach the SMART probe thread.
    vorix::util::Receiver<sensors::disk::probe::SmartProbeRequest> probe_requests;

    StartupServices services() {
        StartupServices s;
        s.install_logger = [] { return true; };
        s.args = [this] { return args; };
        // With acquired true the result carries a guard on handle 7 whose closer marks
        // guard_closed; with false there is no guard, which is the second-instance path.
        s.acquire_instance = [this](bool elevated_restart) {
            ++acquire_calls;
            acquire_elevated = elevated_restart;
            si::AcquireResult r;
            r.acquired = acquired;
            if (acquired) r.guard.emplace(si::NativeHandle{7}, [this](si::NativeHandle) { guard_closed = true; });
            return r;
        };
        s.start_font_bake = [this](float scale) { font_bake_scales.push_back(scale); };
        s.finish_font_bake = [] {};
        s.log_adapters = [] { return std::vector<renderer::adapter::AdapterInfo>{}; };
        // Each load is counted and returns a store over the rig's temporary directory, so what
        // run_main saves can be read back with dir.read().
        s.make_config_store = [this] {
            ++config_loads;
            return dir.store();
        };
        s.is_elevated = [this] { return elevated; };
        // The tests leave restart_result false to stand for a declined prompt, and set it true
        // only where they expect no call at all.
        s.restart_self_elevated = [this] {
            ++restart_calls;
            return restart_result;
        };
        s.renderer_options = [] { return renderer::RendererOptions{}; };
        s.enumerate_monitors = [] { return three_monitors(); };
        s.collect_drives = [] { return std::vector<sensors::disk::DriveInfo>{}; };
        // Keeps the receiving end of a new channel in probe_requests, so a test can count the
        // requests run_main sends, and gives the sender to the service.
        s.start_smart_probe = [this] {
            auto [tx, rx] = vorix::util::make_channel<sensors::disk::probe::SmartProbeRequest>();
            probe_requests = std::move(rx);
            sensors::disk::probe::SmartProbeService service;
            service.request_sender = std::move(tx);
            return service;
        };
        // Stands in for the toolkit's loop: it checks the window title and that the instance guard
        // is still held, keeps the options, calls the creator once, and reports run_error as the
        // loop's error.
        s.run = [this](std::string_view name, platform::windows::NativeOptions options,
                       platform::windows::AppCreator creator) {
            EXPECT_EQ(name, "Vorix System Monitor");
            EXPECT_FALSE(guard_closed);  // the mutex is held while the loop runs
            run_options = std::move(options);
            platform::windows::CreationContext ctx;
            EXPECT_EQ(creator(ctx), nullptr);  // the fake creator makes no application
            platform::windows::RunResult result;
            result.error = run_error;
            return result;
        };
        // Keeps the AppState run_main hands to the application and returns no application.
        s.create_app = [this](platform::windows::CreationContext&, AppState state) {
            created_with.emplace(std::move(state));
            return std::unique_ptr<platform::windows::Application>();
        };
        // Appends, so tests compare the whole text written, newlines included.
        s.write_stderr = [this](std::string_view text) { stderr_text += text; };
        s.driver_enabled = &driver;
        // Copied when services() runs, so driver_built_in must be set before services() or run().
        s.temperature_driver_built_in = driver_built_in;
        return s;
    }

    // A fresh services table for each call, so earlier test changes to a table don't carry over.
    int run() {
        auto s = services();
        return run_main(s);
    }
};

// A configuration with the temperature graphs on, the starting point of the elevation tests.
std::string graphs_on_config() {
    config::WidgetConfig cfg;
    cfg.ping_target = "127.0.0.1";
    cfg.show_temperature_graphs = true;
    return *config::serialize(cfg).value;
}

}  // namespace

// The window opens with usable numbers, and the configuration holds those same numbers, so the
// next save writes what is shown.
TEST(StartupSequence, WindowNumbersFromTheFileAreMadeUsableAndSavedAsShown) {
    struct Case {
        const char* what;
        std::optional<float> x, y;
        float width, height;
        std::optional<platform::windows::Vec2> position;
        platform::windows::Vec2 size;
    };
    // Worked cases: 100 x 50 is raised to the 260 x 140 minimum; a zero or negative size becomes
    // 1920 x 1080; an x of 1e12 drops the position; 800 x 600 at (5000, 5000) is pulled onto
    // DISPLAY2's bottom-right corner, 1920 + 2560 - 800 = 3680 and 1440 - 600 = 840; 3840 x 2160
    // without a position shrinks to 1920 x 1080.
    const Case cases[] = {
        {"too small", 10.0f, 20.0f, 100.0f, 50.0f, platform::windows::Vec2{10.0f, 20.0f}, {260.0f, 140.0f}},
        {"no size", std::nullopt, std::nullopt, 0.0f, -100.0f, std::nullopt, {1920.0f, 1080.0f}},
        {"position out of range", 1e12f, 0.0f, 800.0f, 600.0f, std::nullopt, {800.0f, 600.0f}},
        {"off every monitor", 5000.0f, 5000.0f, 800.0f, 600.0f, platform::windows::Vec2{3680.0f, 840.0f},
         {800.0f, 600.0f}},
        {"larger than the monitor it lands on", std::nullopt, std::nullopt, 3840.0f, 2160.0f, std::nullopt,
         {1920.0f, 1080.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupRig rig;
        config::WidgetConfig saved;
        saved.ping_target = "127.0.0.1";
        saved.window.x = c.x;
        saved.window.y = c.y;
        saved.window.width = c.width;
        saved.window.height = c.height;
        // Written to the file so run_main loads it through make_config_store, as a real launch
        // does.
        rig.dir.write(*config::serialize(saved).value);
        ASSERT_EQ(rig.run(), 0);
        ASSERT_TRUE(rig.run_options && rig.created_with);
        EXPECT_EQ(rig.run_options->outer_position, c.position);
        EXPECT_EQ(rig.run_options->inner_size, c.size);
        const config::WindowSettings& w = rig.created_with->config.window;
        EXPECT_EQ(w.width, c.size.x);
        EXPECT_EQ(w.height, c.size.y);
        // The saved position equals the window's, or stays unset when the window opens without
        // one.
        EXPECT_EQ(w.x, c.position ? std::optional(c.position->x) : std::nullopt);
        EXPECT_EQ(w.y, c.position ? std::optional(c.position->y) : std::nullopt);
    }
}

// A window without a position lands on the primary monitor: its work area, not the whole
// monitor and not the first one listed, bounds the size.
TEST(Startup, AWindowWithoutAPositionFitsThePrimaryMonitorsWorkArea) {
    auto monitors = three_monitors();
    // DISPLAY2 is primary with a 1400-high work area inside its 1440-high monitor, so the 5000 x
    // 3000 window shrinks to 2560 x 1400, not to DISPLAY1's 1920 x 1080 nor to the full 1440
    // height.
    monitors[1].is_primary = true;
    monitors[1].work_rect = {1920, 0, 2560, 1400};
    config::WindowSettings w;
    w.width = 5000.0f;
    w.height = 3000.0f;
    auto options = build_native_options(w, {});
    place_window(w, options, monitors);
    EXPECT_EQ(options.inner_size, (platform::windows::Vec2{2560.0f, 1400.0f}));
    EXPECT_EQ(options.outer_position, std::nullopt);
    EXPECT_EQ(w.width, 2560.0f);
    EXPECT_EQ(w.height, 1400.0f);
    EXPECT_EQ(w.x, std::nullopt);
}

// A HUD saved in compact mode outside full screen opens as the compact window on its monitor,
// at that monitor's scale (150 % here), not over the monitor at its full size; the full size
// stays saved for "Full".
TEST(Startup, ACompactWindowOpensAtTheCompactSizeOnItsMonitor) {
    using platform::windows::Vec2;
    // Every case opens at 450 x 210 on DISPLAY2 while the saved 1600 x 900 stays untouched; only
    // the position varies. The 450 x 210 window half off the corner is pulled back inside the work
    // area: 1920 + 2560 - 450 = 4030 and 1400 - 210 = 1190.
    auto monitors = three_monitors();
    monitors[0].is_primary = true;
    monitors[1].scale = 1.5f;
    monitors[1].work_rect = {1920, 0, 2560, 1400};
    struct Case {
        const char* what;
        std::optional<float> x, y;
        Vec2 at;
    };
    const Case cases[] = {
        {"nothing saved: the work area's top-left corner", std::nullopt, std::nullopt, {1920.0f, 0.0f}},
        {"saved on the monitor", 3000.0f, 500.0f, {3000.0f, 500.0f}},
        {"half off the bottom right", 4400.0f, 1300.0f, {4030.0f, 1190.0f}},
        {"on another monitor", 100.0f, 100.0f, {1920.0f, 100.0f}},
        {"not a place", std::numeric_limits<float>::quiet_NaN(), 10.0f, {1920.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config::WindowSettings w;
        w.compact_mode = true;
        w.fullscreen = false;
        // Index 1 is DISPLAY2, the one at scale 1.5 with the 1400-high work area.
        w.selected_monitor_index = 1;
        w.x = c.x;
        w.y = c.y;
        w.width = 1600.0f;
        w.height = 900.0f;
        auto options = build_native_options(w, {});
        place_window(w, options, monitors);
        EXPECT_EQ(options.inner_size, (Vec2{450.0f, 210.0f}));
        EXPECT_EQ(options.outer_position, c.at);
        // The position it opens at is also saved.
        EXPECT_EQ(w.x, c.at.x);
        EXPECT_EQ(w.y, c.at.y);
        EXPECT_EQ(w.width, 1600.0f);
        EXPECT_EQ(w.height, 900.0f);
    }

    // Full screen, or no monitor chosen yet (the setup screen comes first): the saved size.
    for (const bool fullscreen : {true, false}) {
        config::WindowSettings w;
        w.compact_mode = true;
        w.fullscreen = fullscreen;
        // Without full screen the index is left unset, so the setup screen comes first and the
        // compact size is not used.
        w.selected_monitor_index = fullscreen ? std::optional<std::uint64_t>(1) : std::nullopt;
        w.width = 1600.0f;
        w.height = 900.0f;
        auto options = build_native_options(w, {});
        place_window(w, options, monitors);
        EXPECT_EQ(options.inner_size, (Vec2{1600.0f, 900.0f}));
    }
}

// A second instance exits with 0 before loading the configuration or opening a window, and its
// last log line is a warning.
TEST(StartupSequence, SecondInstanceGivesWayWithoutReadingTheConfiguration) {
    StartupRig rig;
    rig.acquired = false;
    vorix::testing::LogLines log;
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.config_loads, 0);
    EXPECT_FALSE(rig.run_options.has_value());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front().message, "Starting Vorix System Monitor Widget...");
    EXPECT_EQ(log.lines().back().level, log::Level::Warn);
    EXPECT_EQ(log.lines().back().message,
              "Another instance of Vorix System Monitor is already active. Suppressing duplicate launch and exiting "
              "immediately.");
}

// With the graphs off the driver switch is cleared from its initial true and no restart is tried;
// the "--elevated" argument reaches acquire_instance as true. No file existed beforehand, so the
// defaults are saved, and the guard is released once run returns.
TEST(StartupSequence, GraphsOffClearsTheDriverSwitchAndRunsWithTheState) {
    StartupRig rig;
    rig.args = {"--elevated"};
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.acquire_elevated, true);
    EXPECT_FALSE(rig.driver.load());
    EXPECT_EQ(rig.restart_calls, 0);
    ASSERT_TRUE(rig.created_with.has_value());
    EXPECT_EQ(rig.created_with->monitors.size(), 3u);
    EXPECT_TRUE(rig.created_with->show_setup);  // a new configuration names no monitor
    EXPECT_TRUE(rig.dir.read().has_value());    // the defaults were written
    EXPECT_TRUE(rig.guard_closed);
}

// Graphs on in an elevated process turns the driver switch on from false, with no restart.
TEST(StartupSequence, GraphsOnAndElevatedEnablesTheDriver) {
    StartupRig rig;
    rig.dir.write(graphs_on_config());
    rig.elevated = true;
    rig.driver = false;
    EXPECT_EQ(rig.run(), 0);
    EXPECT_TRUE(rig.driver.load());
    EXPECT_EQ(rig.restart_calls, 0);
    EXPECT_TRUE(rig.created_with->config.show_temperature_graphs);
}

// A restart that returns false counts as a declined prompt: the graphs are turned off in the state
// and in the saved file, the driver stays off, and both log lines appear.
TEST(StartupSequence, DeclinedElevationSwitchesTheGraphsOffAndSaves) {
    StartupRig rig;
    rig.dir.write(graphs_on_config());
    vorix::testing::LogLines log;
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.restart_calls, 1);
    EXPECT_FALSE(rig.driver.load());
    EXPECT_FALSE(rig.created_with->config.show_temperature_graphs);
    auto saved = config::deserialize(*rig.dir.read());
    ASSERT_TRUE(saved.ok());
    EXPECT_FALSE(saved.value->show_temperature_graphs);
    const auto m = log.messages();
    EXPECT_NE(std::find(m.begin(), m.end(),
                        "Temperature graphs enabled but running without elevation. Requesting UAC elevation restart..."),
              m.end());
    EXPECT_NE(std::find(m.begin(), m.end(),
                        "UAC elevation cancelled by user. Disabling temperature graphs and falling back to standard "
                        "user mode."),
              m.end());
}

// Without the driver image no restart is tried whether elevated or not, the driver switch stays
// off even when elevated, and the graphs stay on in the state and the file.
TEST(StartupSequence, GraphsOnWithoutTheDriverImageStayOnWithoutElevating) {
    for (bool elevated : {false, true}) {
        StartupRig rig;
        rig.dir.write(graphs_on_config());
        rig.driver_built_in = false;
        rig.elevated = elevated;
        rig.restart_result = true;  // would end this process
        EXPECT_EQ(rig.run(), 0) << elevated;
        EXPECT_EQ(rig.restart_calls, 0) << elevated;
        EXPECT_FALSE(rig.driver.load()) << elevated;
        ASSERT_TRUE(rig.created_with.has_value()) << elevated;
        EXPECT_TRUE(rig.created_with->config.show_temperature_graphs) << elevated;
        EXPECT_TRUE(config::deserialize(*rig.dir.read()).value->show_temperature_graphs) << elevated;
    }
}

// A copy started with "--elevated" that still lacks rights never calls restart; it turns the
// graphs off and saves that.
TEST(StartupSequence, ElevatedCopyWithoutRightsNeverRestartsAgain) {
    StartupRig rig;
    rig.dir.write(graphs_on_config());
    rig.args = {"--elevated"};
    rig.restart_result = true;  // would end this process
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.restart_calls, 0);
    EXPECT_FALSE(rig.driver.load());
    ASSERT_TRUE(rig.created_with.has_value());
    EXPECT_FALSE(config::deserialize(*rig.dir.read()).value->show_temperature_graphs);
}

TEST(StartupSequence, ToolkitErrorExitsWithOneOnOneEscapedLine) {
    // An error becomes exit code 1 and one "Error: " line; carriage return, line feed and the
    // escape byte are written as escape text, with upper-case hex for the escape, so the message
    // stays on one line.
    const std::pair<std::string, std::string> cases[] = {
        {"no GPU renderer could start", "Error: no GPU renderer could start\n"},
        {"device lost\r\n\x1b[2Jforged line", "Error: device lost\\r\\n\\x1B[2Jforged line\n"},
    };
    for (const auto& [error, written] : cases) {
        StartupRig rig;
        rig.run_error = error;
        EXPECT_EQ(rig.run(), 1);
        EXPECT_EQ(rig.stderr_text, written);
    }
}

// A failed logger install prints its own line and exits with 1 before the instance is acquired.
TEST(StartupSequence, LoggerFailureEndsTheProgram) {
    StartupRig rig;
    auto s = rig.services();
    s.install_logger = [] { return false; };
    EXPECT_EQ(run_main(s), 1);
    EXPECT_EQ(rig.stderr_text, "Unable to install global subscriber\n");
    EXPECT_EQ(rig.acquire_calls, 0);
}

// With SMART monitoring on, exactly one probe request is sent before the loop, last_probe is set
// and the line is logged under the state target; with it off, none of these happen.
TEST(StartupSequence, SmartMonitoringSendsOneProbeRequestBeforeTheWindowOpens) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        StartupRig rig;
        config::WidgetConfig cfg;
        cfg.ping_target = "127.0.0.1";
        cfg.smart.enabled = enabled;
        rig.dir.write(*config::serialize(cfg).value);
        vorix::testing::LogLines log;
        EXPECT_EQ(rig.run(), 0);
        int requests = 0;
        while (rig.probe_requests.try_recv()) ++requests;
        EXPECT_EQ(requests, enabled ? 1 : 0);
        ASSERT_TRUE(rig.created_with.has_value());
        EXPECT_EQ(rig.created_with->last_probe.has_value(), enabled);
        const auto lines = log.lines();
        const bool logged = std::any_of(lines.begin(), lines.end(), [](const auto& e) {
            return e.target == "vorix_system_monitor::app::state" &&
                   e.message == "SMART monitoring option is ON: triggering immediate background probe at startup...";
        });
        EXPECT_EQ(logged, enabled);
    }
}

// ------------------------------------------------------------------ order of the steps

namespace {

// The services' calls and the sequence's own log lines, in the order they happened.
struct Journal {
    // Each entry is a service name or a level name and message of a log line.
    std::vector<std::string> entries;
    Journal() {
        // Info level, so the sequence's info lines reach the capture.
        log::set_filter("info");
        log::set_capture([this](log::Level level, std::string_view target, std::string_view message) {
            // The services' own lines belong to their modules.
            if (target != kLogTarget && target != kStateLogTarget) return;
            entries.push_back(std::string(log::level_name(level)) + " " + std::string(message));
        });
    }
    // Clears the capture so the sink doesn't outlive this journal.
    ~Journal() { log::set_capture({}); }

    // Wraps whatever the service holds at that moment; a service replaced later bypasses the
    // journal.
    template <class R, class... A>
    void note(std::function<R(A...)>& service, std::string name) {
        // The previous function is captured by copy, because service itself is then overwritten;
        // referring to service would call the wrapper again.
        service = [this, name, inner = service](A... args) -> R {
            entries.push_back(name);
            return inner(std::forward<A>(args)...);
        };
    }

    // write_stderr and install_logger are not journaled.
    void note_all(StartupServices& s) {
        note(s.args, "args");
        note(s.acquire_instance, "acquire_instance");
        note(s.start_font_bake, "start_font_bake");
        note(s.log_adapters, "log_adapters");
        note(s.make_config_store, "load_config");
        note(s.is_elevated, "is_elevated");
        note(s.restart_self_elevated, "restart_self_elevated");
        note(s.renderer_options, "renderer_options");
        note(s.enumerate_monitors, "enumerate_monitors");
        note(s.collect_drives, "collect_drives");
        note(s.now, "now");
        note(s.start_smart_probe, "start_smart_probe");
        note(s.finish_font_bake, "finish_font_bake");
        note(s.run, "run");
        note(s.create_app, "create_app");
    }
};

}  // namespace

// The expected journal is head, then the case's middle steps, then tail. Graphs off consults no
// elevation at all; without the driver image is_elevated is never called; the elevated copy logs
// its warning and then the same cancellation line as a declined prompt, without calling restart.
TEST(StartupSequence, StepsAndLogLinesInOrder) {
    const std::string starting = "INFO Starting Vorix System Monitor Widget...";
    const std::string elevated_info =
        "INFO Running with elevated privileges. Enabling temperature hardware monitoring driver.";
    const std::string requesting =
        "INFO Temperature graphs enabled but running without elevation. Requesting UAC elevation restart...";
    const std::string cancelled =
        "INFO UAC elevation cancelled by user. Disabling temperature graphs and falling back to standard user mode.";
    const std::string no_loop =
        "WARN Started with --elevated but still not elevated. Not restarting again to avoid a loop.";
    const std::string no_driver =
        "INFO Temperature graphs enabled. This build carries no CPU temperature driver: showing the GPU temperatures "
        "without an elevation restart.";
    // The font bake runs from the moment the monitors are known to the toolkit's start,
    // alongside the rest.
    const std::vector<std::string> head = {starting, "args", "acquire_instance", "log_adapters", "load_config"};
    // The font bake starts right after the monitors are known and is finished just before run.
    const std::vector<std::string> tail = {"renderer_options", "enumerate_monitors", "start_font_bake",
                                           "collect_drives",   "now",                "start_smart_probe",
                                           "finish_font_bake", "run",                "create_app"};
    struct Case {
        const char* name;
        bool graphs;
        bool elevated;
        std::vector<std::string> args;
        std::vector<std::string> middle;  // between the configuration and the window options
        bool built_in = true;
    };
    const Case cases[] = {
        {"graphs off", false, false, {}, {}},
        {"graphs on, elevated", true, true, {}, {"is_elevated", elevated_info}},
        {"graphs on, UAC declined", true, false, {},
         {"is_elevated", requesting, "restart_self_elevated", cancelled}},
        {"elevated copy without rights", true, false, {"--elevated"}, {"is_elevated", no_loop, cancelled}},
        {"graphs on, no driver image", true, false, {}, {no_driver}, false},
    };
    for (const auto& c : cases) {
        StartupRig rig;
        if (c.graphs) rig.dir.write(graphs_on_config());
        rig.elevated = c.elevated;
        rig.args = c.args;
        rig.driver_built_in = c.built_in;
        Journal journal;
        auto s = rig.services();
        journal.note_all(s);
        EXPECT_EQ(run_main(s), 0) << c.name;
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(journal.entries, expected) << c.name;
    }

    // SMART monitoring on: its line and the probe's start instant after the service starts.
    {
        StartupRig rig;
        config::WidgetConfig cfg;
        cfg.ping_target = "127.0.0.1";
        cfg.smart.enabled = true;
        rig.dir.write(*config::serialize(cfg).value);
        Journal journal;
        auto s = rig.services();
        journal.note_all(s);
        EXPECT_EQ(run_main(s), 0);
        std::vector<std::string> expected = head;
        expected.insert(expected.end(),
                        {"renderer_options", "enumerate_monitors", "start_font_bake", "collect_drives", "now",
                         "start_smart_probe",
                         "INFO SMART monitoring option is ON: triggering immediate background probe at startup...",
                         "now", "finish_font_bake", "run", "create_app"});
        EXPECT_EQ(journal.entries, expected);
    }

    // A second instance stops after acquire_instance with only its warning.
    StartupRig second;
    second.acquired = false;
    Journal journal;
    auto s = second.services();
    journal.note_all(s);
    EXPECT_EQ(run_main(s), 0);
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{starting, "args", "acquire_instance",
                                        "WARN Another instance of Vorix System Monitor is already active. Suppressing "
                                        "duplicate launch and exiting immediately."}));
}

// The start-up bake is made for the scale the first frame is drawn at: over the saved monitor
// the HUD's scale there, else the primary monitor's scale.
TEST(StartupSequence, TheFontsAreBakedForTheScaleTheFirstFrameIsDrawnAt) {
    // DISPLAY1 is primary at scale 1.25 and DISPLAY2 is at 1.5. On monitor 0 the bake uses the
    // expected value in the case, not the monitor's 1.25; on monitor 1 it uses 1.5; with no saved
    // monitor it uses the primary's 1.25.
    std::vector<MonitorInfo> monitors = three_monitors();
    monitors[0].is_primary = true;
    monitors[0].scale = 1.25f;
    monitors[1].scale = 1.5f;
    struct Case {
        const char* what;
        std::optional<std::uint64_t> selected;
        float expected;
    } cases[] = {
        {"1920 x 1080 at 125 %: the wide layout's scale", 0, 111.0f / 96.0f},
        {"2560 x 1440 at 150 %: the monitor's", 1, 1.5f},
        {"no saved monitor: the setup screen on the primary one", std::nullopt, 1.25f},
    };
    for (const Case& c : cases) {
        StartupRig rig;
        config::WidgetConfig cfg;
        cfg.ping_target = "127.0.0.1";
        cfg.window.selected_monitor_index = c.selected;
        rig.dir.write(*config::serialize(cfg).value);
        auto s = rig.services();
        // Replaced after services() so the changed scales reach run_main; captured by reference,
        // which holds because monitors outlives each run.
        s.enumerate_monitors = [&] { return monitors; };
        EXPECT_EQ(run_main(s), 0) << c.what;
        // Exactly one bake per start, at the expected scale.
        EXPECT_EQ(rig.font_bake_scales, std::vector<float>{c.expected}) << c.what;
    }
}
