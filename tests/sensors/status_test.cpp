#include "sensors/memory.h"
#include "sensors/monitors/monitor_rates.h"
#include "sensors/power/power.h"
#include "sensors/uptime/uptime.h"
#include "support/sensor_fakes.h"
#include "util/utf16.h"

#include <gtest/gtest.h>

using namespace vorix::sensors;
using vorix::util::utf16_to_utf8;

TEST(Memory, SnapshotFigures) {
    const auto m = make_memory_snapshot(16ull << 30, 4ull << 30);
    EXPECT_EQ(m.used_bytes, 12ull << 30);
    EXPECT_FLOAT_EQ(m.usage_percent, 75.0f);
    EXPECT_EQ(m.total_gb, 16.0f);
    EXPECT_EQ(m.used_gb, 12.0f);
    EXPECT_EQ(m.available_gb, 4.0f);

    const auto zero = make_memory_snapshot(0, 0);
    EXPECT_EQ(zero.usage_percent, 0.0f);

    // Available above total (a racy reading) must not wrap around.
    const auto odd = make_memory_snapshot(1000, 2000);
    EXPECT_EQ(odd.used_bytes, 0u);
    EXPECT_EQ(odd.usage_percent, 0.0f);
}

TEST(Uptime, Texts) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0m 0s"},           {59999, "0m 59s"},          {3599999, "59m 59s"},
        {3600000, "1h 0m 0s"},  {3725000, "1h 2m 5s"},      {86399999, "23h 59m 59s"},
        {86400000, "1d 0h 0m"}, {90061000, "1d 1h 1m"},     {1000ull * 86400000 + 3600000, "1000d 1h 0m"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(uptime::uptime_text(ms), text) << ms;
}

TEST(Uptime, RecordFromTheTickCount) {
    const auto now = std::chrono::system_clock::now();
    uptime::BootClock boot;
    const auto info = uptime::make_uptime(3725999, now, boot);
    EXPECT_EQ(info.seconds, 3725u);
    EXPECT_EQ(info.text, "1h 2m 5s");
    EXPECT_EQ(info.boot_time, uptime::local_time_text(std::chrono::floor<std::chrono::seconds>(
                                  now - std::chrono::milliseconds(3725999))));
    ASSERT_EQ(info.boot_time.size(), 19u);
    EXPECT_EQ(info.boot_time[4], '-');
    EXPECT_EQ(info.boot_time[10], ' ');
    EXPECT_EQ(info.boot_time[13], ':');
}

TEST(Uptime, BootTimeHoldsStillUntilTheClockIsSet) {
    using namespace std::chrono;
    // Booted half-way through a second: "now minus whole seconds of uptime" would swing between
    // two seconds as the readings' fractions move.
    const system_clock::time_point booted = floor<seconds>(system_clock::now()) - hours(30) + milliseconds(500);
    const auto expected = uptime::local_time_text(floor<seconds>(booted));
    uptime::BootClock boot;
    // (uptime in ms, jitter of the wall-clock reading against it in ms)
    const std::pair<std::uint64_t, int> readings[] = {
        {3725200, 0}, {3726100, 15}, {3726400, -16}, {3727700, 40}, {3728999, -1}, {3790001, 300}};
    for (const auto& [tick, jitter] : readings) {
        const auto info = uptime::make_uptime(tick, booted + milliseconds(tick) + milliseconds(jitter), boot);
        EXPECT_EQ(info.boot_time, expected) << tick;
        EXPECT_EQ(info.seconds, tick / 1000);
    }
    // The wall clock set an hour ahead: the boot time follows it.
    const auto set = uptime::make_uptime(3800000, booted + milliseconds(3800000) + hours(1), boot);
    EXPECT_EQ(set.boot_time, uptime::local_time_text(floor<seconds>(booted + hours(1))));
}

TEST(Battery, StatusFlags) {
    using power::PowerStatus;
    struct Case {
        const char* name;
        std::optional<PowerStatus> status;
        bool present, on_ac, charging;
        float percent;
        std::optional<std::uint32_t> remaining;
    };
    const Case cases[] = {
        {"query failed", std::nullopt, false, false, false, 0, std::nullopt},
        {"desktop without battery", PowerStatus{1, 128, 255, 0xFFFFFFFF}, false, false, false, 0, std::nullopt},
        {"no-battery bit with others set", PowerStatus{1, 128 | 1, 80, 0xFFFFFFFF}, false, false, false, 0, std::nullopt},
        {"percent unknown", PowerStatus{1, 1, 255, 100}, false, false, false, 0, std::nullopt},
        {"on AC, time unknown", PowerStatus{1, 1, 95, 0xFFFFFFFF}, true, true, false, 95, std::nullopt},
        {"charging", PowerStatus{1, 8 | 2, 40, 0xFFFFFFFF}, true, true, true, 40, std::nullopt},
        {"discharging with time", PowerStatus{0, 2, 30, 5400}, true, false, false, 30, 5400u},
        {"AC status unknown", PowerStatus{255, 2, 30, 5400}, true, false, false, 30, 5400u},
        // 255 is "status unknown": not charging, not "no battery".
        {"flag unknown", PowerStatus{1, 255, 70, 0xFFFFFFFF}, true, true, false, 70, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto b = power::battery_from_status(c.status);
        EXPECT_EQ(b.present, c.present) << c.name;
        EXPECT_EQ(b.on_ac, c.on_ac) << c.name;
        EXPECT_EQ(b.charging, c.charging) << c.name;
        EXPECT_EQ(b.percent, c.percent) << c.name;
        EXPECT_EQ(b.remaining_seconds, c.remaining) << c.name;
    }
}

TEST(Power, Estimate) {
    using V = SensorValue<float>;
    struct Case { V cpu, gpu, total; };
    const Case cases[] = {
        {V::not_available(), V::of(120.5f), V::of(138.5f)},
        {V::not_available(), V::loading(), V::error("Sensors Not Available")},
        {V::of(35.0f), V::of(100.0f), V::of(153.0f)},
        {V::of(35.0f), V::error("Not Supported"), V::of(53.0f)},
        {V::error("x"), V::admin_required(), V::error("Sensors Not Available")},
    };
    for (const auto& c : cases) {
        const auto p = power::combine_power_readings(c.cpu, c.gpu);
        EXPECT_EQ(p.cpu_power_w, c.cpu);
        EXPECT_EQ(p.gpu_power_w, c.gpu);
        EXPECT_EQ(p.total_power_w, c.total);
    }
    EXPECT_EQ(power::combine_power_readings(V::not_available(), V::loading()).total_power_w.text(), "--");
}

TEST(MonitorRates, UnreadableDisplaysAreLeftOut) {
    using monitors::DisplayRecord;
    std::u16string padded = u"\\\\.\\DISPLAY1";
    padded.resize(32, u'\0');
    const std::vector<DisplayRecord> records = {
        {true, padded, true, 2560, 1440, 144, true},
        {true, u"\\\\.\\DISPLAY2", false, 0, 0, 0, false},  // mode unreadable
        {false, u"", false, 0, 0, 0, false},                // information unreadable
        {true, u"\\\\.\\DISPLAY3", true, 1920, 1080, 60, false},
    };
    const auto rates = monitors::monitor_rates_from(records);
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0], (monitors::MonitorRate{"\\\\.\\DISPLAY1", 2560, 1440, 144, true}));
    EXPECT_EQ(rates[1].device_name, "\\\\.\\DISPLAY3");
    EXPECT_FALSE(rates[1].primary);
}

TEST(Utf16, DecodesUpToTheFirstNul) {
    EXPECT_EQ(utf16_to_utf8(u"Intel(R) UHD Graphics 770"), "Intel(R) UHD Graphics 770");
    EXPECT_EQ(utf16_to_utf8(std::u16string_view(u"AB\0CD", 5)), "AB");
    EXPECT_EQ(utf16_to_utf8(u"\u00e9\u65e5"), "\xc3\xa9\xe6\x97\xa5");
    EXPECT_EQ(utf16_to_utf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
    const char16_t lone_high[] = {u'a', 0xD800, u'b'};
    const char16_t lone_low[] = {0xDC00};
    EXPECT_EQ(utf16_to_utf8({lone_high, 3}), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(utf16_to_utf8({lone_low, 1}), "\xef\xbf\xbd");
}
