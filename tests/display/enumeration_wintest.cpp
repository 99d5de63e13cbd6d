// Monitor enumeration against Wine's virtual display.
#include <windows.h>

#include <gtest/gtest.h>

#include "display/enumeration.h"
#include "support/log_lines.h"

using namespace vorix::display::enumeration;

TEST(MonitorEnumerationWin32, EveryMonitorIsFilledAndConsistent) {
    enable_per_monitor_dpi_awareness();  // refused once set; what counts is the state after it
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
    vorix::testing::LogLines log;
    const auto monitors = enumerate_monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(log.lines().size(), monitors.size());
    EXPECT_EQ(static_cast<int>(monitors.size()), GetSystemMetrics(SM_CMONITORS));

    int primaries = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const MonitorInfo& m = monitors[i];
        SCOPED_TRACE(m.device_name);
        EXPECT_EQ(m.index, i + 1);
        EXPECT_EQ(m.device_name.rfind("\\\\.\\DISPLAY", 0), 0u);
        EXPECT_FALSE(m.hardware_id.empty());
        EXPECT_FALSE(m.name.empty());
        EXPECT_GT(m.rect.width, 0u);
        EXPECT_GT(m.rect.height, 0u);
        // The work area lies inside the monitor.
        EXPECT_GE(m.work_rect.x, m.rect.x);
        EXPECT_GE(m.work_rect.y, m.rect.y);
        EXPECT_LE(m.work_rect.x + static_cast<std::int64_t>(m.work_rect.width),
                  m.rect.x + static_cast<std::int64_t>(m.rect.width));
        EXPECT_LE(m.work_rect.y + static_cast<std::int64_t>(m.work_rect.height),
                  m.rect.y + static_cast<std::int64_t>(m.rect.height));
        EXPECT_GT(m.refresh_rate_hz, 0u);
        EXPECT_GT(m.dpi, 0u);
        EXPECT_FLOAT_EQ(m.scale, static_cast<float>(m.dpi) / 96.0f);
        if (m.is_primary) {
            ++primaries;
            EXPECT_EQ(m.rect.x, 0);
            EXPECT_EQ(m.rect.y, 0);
            EXPECT_EQ(static_cast<int>(m.rect.width), GetSystemMetrics(SM_CXSCREEN));
            EXPECT_EQ(static_cast<int>(m.rect.height), GetSystemMetrics(SM_CYSCREEN));
        }
        EXPECT_EQ(log.lines()[i].message.rfind("Detected Monitor #" + std::to_string(m.index) + ": Name='" + m.name, 0),
                  0u);
    }
    EXPECT_EQ(primaries, 1);
}
