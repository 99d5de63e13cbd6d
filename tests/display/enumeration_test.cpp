#include "display/enumeration.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/log_lines.h"

using namespace vorix::display::enumeration;

namespace {

// A fixed-size system buffer holding text followed by NULs.
std::u16string buffer(std::u16string_view text, std::size_t size) {
    std::u16string b(text);
    b.resize(size, u'\0');
    return b;
}

RawMonitor full_monitor() {
    RawMonitor m;
    m.device_name = buffer(u"\\\\.\\DISPLAY1", 32);
    m.monitor = {0, 0, 2560, 1440};
    m.work = {0, 0, 2560, 1392};
    m.primary = true;
    m.display_frequency = 144;
    m.dpi_x = 144;
    m.device = RawDisplayDevice{buffer(u"MONITOR\\DEL4123\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001  ", 128),
                                buffer(u"  Dell U2720Q (DisplayPort)\t", 128)};
    return m;
}

}  // namespace

TEST(MonitorEnumeration, RectanglesKeepSignedOriginAndClampExtent) {
    struct Case {
        RawRect edges;
        MonitorRect rect;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {{-1920, 0, 0, 1080}, {-1920, 0, 1920, 1080}},  // left of the primary
        {{100, -1200, 1700, 0}, {100, -1200, 1600, 1200}},
        {{50, 50, 40, 40}, {50, 50, 0, 0}},  // inverted: never below 0
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, UINT_MAX, UINT_MAX}},
    };
    for (const auto& c : cases) EXPECT_EQ(rect_from_edges(c.edges), c.rect) << c.edges.left << "," << c.edges.top;
}

TEST(MonitorEnumeration, RecordFromSystemAnswers) {
    const MonitorInfo m = monitor_info_from_raw(1, full_monitor());
    EXPECT_EQ(m.device_name, "\\\\.\\DISPLAY1");
    EXPECT_EQ(m.hardware_id, "MONITOR\\DEL4123\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001");
    EXPECT_EQ(m.name, "Dell U2720Q (DisplayPort)");
    EXPECT_EQ(m.index, 1u);
    EXPECT_EQ(m.rect, (MonitorRect{0, 0, 2560, 1440}));
    EXPECT_EQ(m.work_rect, (MonitorRect{0, 0, 2560, 1392}));
    EXPECT_EQ(m.refresh_rate_hz, 144u);
    EXPECT_EQ(m.dpi, 144u);
    EXPECT_FLOAT_EQ(m.scale, 1.5f);
    EXPECT_TRUE(m.is_primary);
}

TEST(MonitorEnumeration, HardwareDefaultRateReadsAsSixty) {
    // Windows (and Wine on a virtual display) answer 0 or 1 for "the hardware's default".
    const std::pair<std::optional<std::uint32_t>, std::uint32_t> cases[] = {
        {std::nullopt, 60}, {0, 60}, {1, 60}, {2, 2}, {59, 59}, {240, 240}};
    for (const auto& [reported, rate] : cases) {
        RawMonitor raw = full_monitor();
        raw.display_frequency = reported;
        EXPECT_EQ(monitor_info_from_raw(1, raw).refresh_rate_hz, rate) << reported.value_or(999);
    }
}

TEST(MonitorEnumeration, FallbacksWhenTheSystemGivesNothing) {
    struct Case {
        const char* what;
        std::optional<RawDisplayDevice> device;
        std::string hardware_id;
        std::string name;
    };
    const std::u16string full_id = std::u16string(128, u'A');  // no NUL: used whole
    const Case cases[] = {
        {"no display device", std::nullopt, "DISPLAY_2", "Display 2"},
        {"empty strings", RawDisplayDevice{buffer(u"", 128), buffer(u"", 128)}, "DISPLAY_2", "Display 2"},
        {"white space only", RawDisplayDevice{buffer(u" \t ", 128), buffer(u"\u3000", 128)}, "DISPLAY_2", "Display 2"},
        {"only a name", RawDisplayDevice{buffer(u"", 128), buffer(u"Generic PnP Monitor", 128)}, "DISPLAY_2",
         "Generic PnP Monitor"},
        {"id filling the buffer", RawDisplayDevice{full_id, buffer(u"\xD800X", 128)}, std::string(128, 'A'),
         "\xEF\xBF\xBDX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawMonitor raw;
        raw.device_name = buffer(u"\\\\.\\DISPLAY5", 32);
        raw.device = c.device;
        const MonitorInfo m = monitor_info_from_raw(2, raw);
        EXPECT_EQ(m.hardware_id, c.hardware_id);
        EXPECT_EQ(m.name, c.name);
        EXPECT_EQ(m.refresh_rate_hz, 60u);
        EXPECT_EQ(m.dpi, 96u);
        EXPECT_FLOAT_EQ(m.scale, 1.0f);
        EXPECT_EQ(m.device_name, "\\\\.\\DISPLAY5");
    }
}

TEST(MonitorEnumeration, ListFollowsEnumerationOrderAndLogsEachMonitor) {
    RawMonitor left = full_monitor();
    left.device_name = buffer(u"\\\\.\\DISPLAY2", 32);
    left.monitor = {-1920, 0, 0, 1080};
    left.work = {-1920, 0, 0, 1040};
    left.primary = false;
    left.display_frequency = 60;
    left.dpi_x = std::nullopt;
    left.device = std::nullopt;  // its EnumDisplayDevicesW call failed
    RawMonitor primary = full_monitor();

    vorix::testing::LogLines log;
    const auto list = build_monitor_list({left, primary});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].index, 1u);
    EXPECT_EQ(list[0].rect.x, -1920);
    EXPECT_FALSE(list[0].is_primary);
    EXPECT_EQ(list[1].index, 2u);  // the primary monitor need not come first
    EXPECT_TRUE(list[1].is_primary);

    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, vorix::log::Level::Info);
    EXPECT_EQ(log.lines()[0].target, "vorix_system_monitor::display::enumeration");
    EXPECT_EQ(log.lines()[0].message,
              "Detected Monitor #1: Name='Display 1', HardwareID='DISPLAY_1', Res=1920x1080, Rate=60Hz, "
              "Primary=false, DPI=96");
    EXPECT_EQ(log.lines()[1].message,
              "Detected Monitor #2: Name='Dell U2720Q (DisplayPort)', "
              "HardwareID='MONITOR\\DEL4123\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001', Res=2560x1440, "
              "Rate=144Hz, Primary=true, DPI=144");

    EXPECT_TRUE(build_monitor_list({}).empty());
}
