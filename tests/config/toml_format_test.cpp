#include "config/widget_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

using namespace vorix::config;

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::string kTop = "monitored_disks = []\nping_target = \"127.0.0.1\"\nauto_start = false\n";
const std::string kWindow =
    "[window]\nwidth = 1920.0\nheight = 1080.0\nopacity = 0.7\nalways_on_top = true\nclick_through = false\n"
    "compact_mode = false\n";
const std::string kIntervals =
    "[refresh_intervals]\nclock_ms = 100\ncpu_gpu_ms = 1000\nnetwork_ms = 1000\nmemory_ms = 1000\n"
    "disk_ms = 300000\nsmart_ms = 300000\nprocess_ms = 1500\n";
const std::string kAlerts =
    "[alert_thresholds]\nenabled = true\ncpu_temp_warning = 80.0\ncpu_temp_critical = 90.0\n"
    "gpu_temp_warning = 75.0\ngpu_temp_critical = 85.0\ncpu_usage_warning = 85.0\ngpu_usage_warning = 85.0\n"
    "ram_usage_warning = 90.0\nvram_usage_warning = 90.0\ndisk_free_gb_warning = 10.0\nbattery_low_pct = 20.0\n";
const std::string kModules =
    "[visible_modules]\nclock = true\ncalendar = true\ncpu = true\ngpu = true\nmemory = true\npower = true\n"
    "network = true\ndisk = true\nprocesses = true\nfps = true\nbattery = true\nuptime = true\n";

// The smallest accepted document: required keys only.
std::string minimal() { return kTop + kWindow + kIntervals + kAlerts + kModules; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The minimal document with one more top-level line.
std::string with_top(const std::string& line) { return kTop + line + "\n" + kWindow + kIntervals + kAlerts + kModules; }

// The minimal document with one table given as a top-level line instead.
std::string swap_table(const std::string& table, const std::string& line) {
    std::string tables = kWindow + kIntervals + kAlerts + kModules;
    tables.erase(tables.find(table), table.size());
    return kTop + line + "\n" + tables;
}

WidgetConfig read_ok(const std::string& text) {
    auto r = deserialize(text);
    EXPECT_TRUE(r.ok()) << r.error << "\n" << text;
    return r.value.value_or(WidgetConfig{});
}

std::string write_ok(const WidgetConfig& config) {
    auto r = serialize(config);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value.value_or("");
}

}  // namespace

TEST(ConfigFormat, DefaultsWriteTheReferenceText) {
    const std::string expected = read_text(VORIX_TEST_DATA_DIR "/config/default_config.toml");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(write_ok(WidgetConfig{}), expected);
    EXPECT_EQ(read_ok(expected), WidgetConfig{});
}

TEST(ConfigFormat, MissingOptionalMembersTakeTheirValues) {
    const WidgetConfig c = read_ok(minimal());
    EXPECT_FALSE(c.smart.enabled);
    EXPECT_EQ(c.smart.interval_minutes, 5u);
    EXPECT_FALSE(c.render_adapter.has_value());
    EXPECT_FALSE(c.show_temperature_graphs);
    EXPECT_FALSE(c.window.x.has_value());
    EXPECT_FALSE(c.window.y.has_value());
    EXPECT_FALSE(c.window.selected_monitor_index.has_value());
    EXPECT_FALSE(c.window.monitor_device_name.has_value());
    EXPECT_FALSE(c.window.monitor_hardware_id.has_value());
    EXPECT_TRUE(c.window.fullscreen);
    EXPECT_EQ(c.window.opacity, 0.7f);
    EXPECT_EQ(c.ping_target, "127.0.0.1");
}

TEST(ConfigFormat, ReadErrorsNameTheFirstFault) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // the error text starts with this
    };
    const std::string m = minimal();
    const Case cases[] = {
        {"window and auto_start missing", replaced(replaced(m, kWindow, ""), "auto_start = false\n", ""),
         "missing field `window`"},
        {"width and opacity missing", replaced(replaced(m, "width = 1920.0\n", ""), "opacity = 0.7\n", ""),
         "missing field `width`"},
        {"key case matters", replaced(m, "[window]", "[Window]"), "missing field `window`"},
        {"upper-case table", replaced(m, "[window]", "[WINDOW]"), "missing field `window`"},
        {"uptime missing", replaced(m, "uptime = true\n", ""), "missing field `uptime`"},
        {"boolean from integer", replaced(m, "auto_start = false", "auto_start = 1"),
         "invalid type: integer `1`, expected a boolean"},
        {"u32 from float", m + "[smart]\ninterval_minutes = 2.5\n",
         "invalid type: floating point `2.5`, expected u32"},
        {"negative u32", m + "[smart]\ninterval_minutes = -1\n", "invalid value: integer `-1`, expected u32"},
        {"u32 too large", m + "[smart]\ninterval_minutes = 4294967296\n",
         "invalid value: integer `4294967296`, expected u32"},
        {"negative monitor index", replaced(m, "[window]\n", "[window]\nselected_monitor_index = -1\n"),
         "invalid value: integer `-1`, expected u64"},
        {"interval from float", replaced(m, "clock_ms = 100", "clock_ms = 100.0"),
         "invalid type: floating point `100.0`, expected u64"},
        {"negative interval", replaced(m, "clock_ms = 100", "clock_ms = -1"),
         "invalid value: integer `-1`, expected u64"},
        {"float from string", replaced(m, "height = 1080.0", "height = \"tall\""),
         "invalid type: string \"tall\", expected f32"},
        {"string from integer", replaced(m, "ping_target = \"127.0.0.1\"", "ping_target = 127"),
         "invalid type: integer `127`, expected a string"},
        {"disk list from string", replaced(m, "monitored_disks = []", "monitored_disks = 'C:\\'"),
         "invalid type: string \"C:\\\\\", expected a sequence"},
        {"disk list element", replaced(m, "monitored_disks = []", "monitored_disks = ['C:\\', 2]"),
         "invalid type: integer `2`, expected a string"},
        {"record from integer", swap_table(kWindow, "window = 5"),
         "invalid type: integer `5`, expected struct WindowSettings"},
        {"smart from string", with_top("smart = 'weekly'"),
         "invalid type: string \"weekly\", expected struct SmartSettings"},
        {"short window array", swap_table(kWindow, "window = [1.0, 2.0, 3.0]"),
         "invalid length 3, expected struct WindowSettings with 12 elements"},
        {"window array of seven", swap_table(kWindow, "window = [0, 0, 800, 600, 0.5, true, false]"),
         "invalid length 7, expected struct WindowSettings with 12 elements"},
        {"short intervals array", swap_table(kIntervals, "refresh_intervals = [1, 2, 3, 4, 5, 6]"),
         "invalid length 6, expected struct RefreshIntervals with 7 elements"},
        {"short thresholds array",
         swap_table(kAlerts, "alert_thresholds = [true, 1, 2, 3, 4, 5, 6, 7, 8, 9]"),
         "invalid length 10, expected struct AlertThresholds with 11 elements"},
        {"short modules array",
         swap_table(kModules,
                  "visible_modules = [true, true, true, true, true, true, true, true, true, true, true]"),
         "invalid length 11, expected struct VisibleModules with 12 elements"},
        {"array element kind", swap_table(kIntervals, "refresh_intervals = [1, 2, 'x', 4, 5, 6, 7]"),
         "invalid type: string \"x\", expected u64"},
        {"window as date-time", swap_table(kWindow, "window = 1979-05-27T07:32:00Z"),
         "missing field `width`"},
        {"intervals as date-time", swap_table(kIntervals, "refresh_intervals = 1979-05-27"),
         "missing field `clock_ms`"},
        {"thresholds as date-time", swap_table(kAlerts, "alert_thresholds = 07:32:00"),
         "missing field `enabled`"},
        {"modules as date-time", swap_table(kModules, "visible_modules = 1979-05-27T07:32:00"),
         "missing field `clock`"},
        {"date-time for a boolean", replaced(m, "auto_start = false", "auto_start = 1979-05-27"),
         "invalid type: datetime `1979-05-27`, expected a boolean"},
        {"table for a boolean", replaced(m, "auto_start = false", "auto_start = { on = true }"),
         "invalid type: map, expected a boolean"},
        // Faults are reported in the order of the text, before any missing key.
        {"value fault before missing key",
         replaced(replaced(m, "auto_start = false\n", ""), "compact_mode = false", "compact_mode = 0"),
         "invalid type: integer `0`, expected a boolean"},
    };
    for (const auto& c : cases) {
        auto r = deserialize(c.text);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error.substr(0, c.message.size()), c.message) << c.what << ": " << r.error;
    }
}

TEST(ConfigFormat, ErrorsSayWhereTheFaultIs) {
    auto r = deserialize(replaced(minimal(), "auto_start = false", "auto_start = 1"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error, "invalid type: integer `1`, expected a boolean for key `auto_start` at line 3 column 14");
    r = deserialize(replaced(minimal(), "opacity = 0.7\n", ""));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error, "missing field `opacity` for key `window` at line 4 column 1");
}

TEST(ConfigFormat, SyntaxErrorsAndRedefinitionsFail) {
    const std::string m = minimal();
    for (const std::string& text : {replaced(m, "auto_start = false", "auto_start = false\nauto_start = true"),
                                    m + kModules, m + "[window]\n", std::string("ping_target = \"unterminated\n"),
                                    replaced(m, "clock_ms = 100", "clock_ms = 9223372036854775808")}) {
        auto r = deserialize(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(ConfigFormat, AcceptedValueForms) {
    const std::string m = minimal();
    EXPECT_EQ(read_ok(replaced(m, "width = 1920.0", "width = 1600")).window.width, 1600.0f);
    EXPECT_EQ(read_ok(m + "[smart]\ninterval_minutes = 0\n").smart.interval_minutes, 0u);

    auto smart = read_ok(with_top("smart = [true]")).smart;
    EXPECT_TRUE(smart.enabled);
    EXPECT_EQ(smart.interval_minutes, 5u);
    smart = read_ok(with_top("smart = [true, 7, 'ignored', 1.5]")).smart;
    EXPECT_TRUE(smart.enabled);
    EXPECT_EQ(smart.interval_minutes, 7u);
    EXPECT_EQ(read_ok(with_top("smart = []")).smart, SmartSettings{});
    EXPECT_EQ(read_ok(with_top("smart = 1979-05-27T07:32:00Z")).smart, SmartSettings{});

    // Array form of the window: the first eight values are needed, the rest take their defaults.
    auto w = read_ok(swap_table(kWindow, "window = [10, -20.5, 800, 600, 0.5, false, true, true]")).window;
    EXPECT_EQ(w.x, 10.0f);
    EXPECT_EQ(w.y, -20.5f);
    EXPECT_EQ(w.width, 800.0f);
    EXPECT_FALSE(w.always_on_top);
    EXPECT_TRUE(w.compact_mode);
    EXPECT_TRUE(w.fullscreen);
    EXPECT_FALSE(w.selected_monitor_index.has_value());
    w = read_ok(swap_table(kWindow,
                         "window = [1, 2, 3, 4, 0.25, true, false, false, false, 2, '\\\\.\\DISPLAY2', 'id', 99]"))
            .window;
    EXPECT_FALSE(w.fullscreen);
    EXPECT_EQ(w.selected_monitor_index, 2u);
    EXPECT_EQ(w.monitor_device_name, "\\\\.\\DISPLAY2");
    EXPECT_EQ(w.monitor_hardware_id, "id");

    // Inline tables and dotted keys are tables too.
    EXPECT_EQ(read_ok(swap_table(kIntervals,
                                 "refresh_intervals = { clock_ms = 30, cpu_gpu_ms = 1, network_ms = 2, "
                                 "memory_ms = 3, disk_ms = 4, smart_ms = 5, process_ms = 6 }"))
                  .refresh_intervals.clock_ms,
              30u);
    EXPECT_EQ(read_ok(swap_table(kWindow,
                                 "window.width = 800\nwindow.height = 600\nwindow.opacity = 1\n"
                                 "window.always_on_top = true\nwindow.click_through = false\n"
                                 "window.compact_mode = false\nwindow.x = 5"))
                  .window.x,
              5.0f);

    // Thresholds keep the nearest 32-bit float.
    const auto a = read_ok(replaced(replaced(replaced(m, "cpu_temp_warning = 80.0", "cpu_temp_warning = 80"),
                                             "gpu_temp_warning = 75.0", "gpu_temp_warning = 72.3"),
                                    "battery_low_pct = 20.0", "battery_low_pct = 3.4028235e38"))
                       .alert_thresholds;
    EXPECT_EQ(a.cpu_temp_warning, 80.0f);
    EXPECT_EQ(a.gpu_temp_warning, 72.3f);
    EXPECT_EQ(a.battery_low_pct, std::numeric_limits<float>::max());
    EXPECT_NE(write_ok(WidgetConfig{.alert_thresholds = a}).find("\ngpu_temp_warning = 72.30000305175781\n"),
              std::string::npos);

    // Twelve switches as an array come back as a standard table.
    const auto modules = read_ok(swap_table(
        kModules, "visible_modules = [true, false, true, true, true, true, true, true, true, true, true, false, 'x']"));
    EXPECT_FALSE(modules.visible_modules.calendar);
    EXPECT_FALSE(modules.visible_modules.uptime);
    const std::string saved = write_ok(modules);
    EXPECT_NE(saved.find("\n[visible_modules]\nclock = true\ncalendar = false\n"), std::string::npos) << saved;
}

TEST(ConfigFormat, UnknownKeysAreSkippedAndNotWrittenBack) {
    std::string text = replaced(minimal(), "auto_start = false\n",
                                "auto_start = false\ntheme = { name = 'dark', sizes = [1, 2] }\nWindow = 3\n");
    text = replaced(text, "[window]\n", "[window]\nborder = [[1], 'x']\nWidth = 'ignored'\n");
    text += "[extra.nested]\nvalue = 1979-05-27\n";
    const std::string saved = write_ok(read_ok(text));
    for (const char* gone : {"theme", "Window", "border", "Width", "extra", "nested"})
        EXPECT_EQ(saved.find(gone), std::string::npos) << gone;
}

TEST(ConfigFormat, WriterForms) {
    WidgetConfig c;
    EXPECT_NE(write_ok(c).find("monitored_disks = []\n"), std::string::npos);
    c.monitored_disks = {"C:\\"};
    EXPECT_EQ(write_ok(c).rfind("monitored_disks = ['C:\\']\nping_target", 0), 0u);
    c.monitored_disks = {"C:\\", "D:\\"};
    EXPECT_EQ(write_ok(c).rfind("monitored_disks = [\n    'C:\\',\n    'D:\\',\n]\nping_target", 0), 0u);

    c.render_adapter = "NVIDIA GeForce RTX 4070";
    c.window.x = -1920.0f;
    c.window.y = 0.5f;
    c.window.selected_monitor_index = 1;
    c.window.monitor_device_name = "\\\\.\\DISPLAY1";
    c.window.monitor_hardware_id = "MONITOR\\GSM5B09\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001";
    const std::string text = write_ok(c);
    EXPECT_NE(text.find("auto_start = false\nrender_adapter = \"NVIDIA GeForce RTX 4070\"\n"
                        "show_temperature_graphs = false\n\n[window]\nx = -1920.0\ny = 0.5\nwidth = 1920.0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("fullscreen = true\nselected_monitor_index = 1\nmonitor_device_name = '\\\\.\\DISPLAY1'\n"
                        "monitor_hardware_id = 'MONITOR\\GSM5B09\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001'\n"
                        "\n[refresh_intervals]\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(read_ok(text), c);
}

TEST(ConfigFormat, RoundTripKeepsEveryValue) {
    WidgetConfig c;
    c.window = {12.25f, -3.0f, 2560.0f, 1440.0f, 0.1f, false, true, true, false, 3, "\\\\.\\DISPLAY3", "plain id"};
    c.refresh_intervals = {0, 1, 2, 3, 4, 5, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())};
    c.alert_thresholds = {false, 72.3f, -1.0f, 1e-45f, 3.4028235e38f, 0.1f, 100.0f, 33.333f, 0.0f, -0.0f, 1e20f};
    c.visible_modules.fps = false;
    c.monitored_disks = {"C:\\", "E:\\", "say \"hi\"", "it's \\ both", "tab\there", "line\nbreak", "ユーザー"};
    c.ping_target = "127.0.0.1";
    c.auto_start = true;
    c.smart = {true, 4000000000u};
    c.render_adapter = "";
    c.show_temperature_graphs = true;
    const std::string text = write_ok(c);
    EXPECT_EQ(read_ok(text), c) << text;
    EXPECT_EQ(write_ok(read_ok(text)), text);
    EXPECT_NE(text.find("    'say \"hi\"',\n"), std::string::npos) << text;

}

// Not a number and the infinities are no value anyone chose: refused when read (also a number
// too large for 32 bits), and not written, since the next start would refuse the whole file.
TEST(ConfigFormat, NonFiniteNumbersAreRefused) {
    const std::string m = minimal();
    struct Case {
        const char* from;
        const char* to;
        const char* found;
    };
    const Case cases[] = {
        {"width = 1920.0", "width = nan", "NaN`"},
        {"height = 1080.0", "height = -inf", "-inf`"},
        {"opacity = 0.7", "opacity = +inf", "inf`"},
        {"width = 1920.0", "width = 1e300", "1000000000"},
        {"height = 1080.0", "height = -3.5e38", "-350000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const auto r = deserialize(replaced(m, c.from, c.to));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error.rfind(std::string("invalid value: floating point `") + c.found, 0), 0u) << r.error;
        EXPECT_NE(r.error.find("`, expected a finite f32 for key `window."), std::string::npos) << r.error;
    }
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        WidgetConfig c;
        c.alert_thresholds.cpu_temp_warning = bad;
        const auto w = serialize(c);
        ASSERT_FALSE(w.ok());
        EXPECT_NE(w.error.find("cpu_temp_warning"), std::string::npos) << w.error;
    }
}

TEST(ConfigFormat, ValuesWithoutTomlFormFailToWrite) {
    WidgetConfig c;
    c.refresh_intervals.smart_ms = std::numeric_limits<std::uint64_t>::max();
    auto r = serialize(c);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("smart_ms"), std::string::npos) << r.error;

    WidgetConfig bad_text;
    bad_text.window.monitor_device_name = std::string("\xff\xfe");
    EXPECT_FALSE(serialize(bad_text).ok());
}
