#include "sensors/sensor_value.h"
#include "sensors/sensor_value_fmt.h"
#include "sensors/snapshot.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>

using namespace vorix::sensors;

TEST(SensorValue, TextForms) {
    struct Case { SensorValue<float> reading; const char* text; };
    const Case cases[] = {
        {SensorValue<float>::of(45.0f), "45"},
        {SensorValue<float>::of(45.25f), "45.25"},
        {SensorValue<float>::of(45.5f), "45.5"},
        {SensorValue<float>::of(0.1f), "0.1"},
        {SensorValue<float>::of(1e-7f), "0.0000001"},
        {SensorValue<float>::of(-0.0f), "-0"},
        {SensorValue<float>::of(std::numeric_limits<float>::quiet_NaN()), "NaN"},
        {SensorValue<float>::of(std::numeric_limits<float>::infinity()), "inf"},
        {SensorValue<float>::of(-std::numeric_limits<float>::infinity()), "-inf"},
        {SensorValue<float>::not_available(), "N/A"},
        {SensorValue<float>::error("MSR Read Failed"), "--"},
        {SensorValue<float>::admin_required(), "Admin Req"},
        {SensorValue<float>::loading(), "..."},
        {SensorValue<float>{}, "..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reading.text(), c.text);
        EXPECT_EQ(to_string(c.reading), c.text);
    }
    EXPECT_EQ(SensorValue<std::uint32_t>::of(1800).text(), "1800");
    EXPECT_EQ(SensorValue<std::uint32_t>::not_available().text(), "N/A");
}

TEST(SensorValue, FormatOptionsAreIgnored) {
    EXPECT_EQ(fmt::format("{:.1}", SensorValue<float>::of(45.0f)), "45");
    EXPECT_EQ(fmt::format("{:8}", SensorValue<float>::loading()), "...");
    EXPECT_EQ(fmt::format("[{:>6}]", SensorValue<std::uint32_t>::of(1800)), "[1800]");
}

TEST(SensorValue, NumberAccessAndErrorText) {
    const auto failed = SensorValue<float>::error("Init Failed: x");
    EXPECT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error_text(), "Init Failed: x");
    EXPECT_EQ(failed.value_or(7.0f), 7.0f);
    EXPECT_FALSE(failed.number().has_value());

    const auto copy = failed;  // plain value: the text travels with it
    EXPECT_EQ(copy, failed);

    const auto reading = SensorValue<float>::of(55.0f);
    EXPECT_TRUE(reading.has_value());
    EXPECT_EQ(reading.value(), 55.0f);
    EXPECT_EQ(reading.number(), 55.0f);
}

TEST(SensorSnapshot, DefaultsBeforeTheFirstSnapshot) {
    const SensorSnapshot s;
    EXPECT_EQ(s.cpu.brand, "CPU");
    EXPECT_TRUE(s.cpu.temperature.is_loading());
    EXPECT_TRUE(s.cpu.p_core_usage.is_loading());
    EXPECT_TRUE(s.cpu.cpu_power.is_not_available());
    EXPECT_TRUE(s.gpu.nvidia.temperature.is_loading());
    EXPECT_TRUE(s.gpu.nvidia.graphics_clock_mhz.is_loading());
    EXPECT_TRUE(s.gpu.intel.usage.is_loading());
    EXPECT_TRUE(s.power.cpu_power_w.is_loading());
    EXPECT_TRUE(s.power.total_power_w.is_loading());
    EXPECT_TRUE(s.rankings.by_cpu.empty());
    EXPECT_FALSE(s.battery.present);
    EXPECT_EQ(s.memory.total_bytes, 0u);
    EXPECT_EQ(gpu::NvidiaGpuInfo::absent().name, "NVIDIA GPU");
    EXPECT_FALSE(gpu::NvidiaGpuInfo::absent().available);
    EXPECT_EQ(disk::DriveInfo{}.health, disk::HealthStatus::Unavailable);
}

TEST(ProcessRankings, RemovePid) {
    using processes::ProcessEntry;
    const auto entry = [](std::uint32_t pid) { ProcessEntry e; e.pid = pid; return e; };
    processes::ProcessRankings r;
    r.by_cpu = {entry(1), entry(7), entry(2), entry(7)};
    r.by_dgpu = {entry(7)};
    r.by_igpu = {entry(3), entry(7)};

    auto unchanged = r;
    unchanged.remove_pid(99);
    EXPECT_EQ(unchanged, r);

    r.remove_pid(7);
    ASSERT_EQ(r.by_cpu.size(), 2u);
    EXPECT_EQ(r.by_cpu[0].pid, 1u);
    EXPECT_EQ(r.by_cpu[1].pid, 2u);
    EXPECT_TRUE(r.by_dgpu.empty());
    ASSERT_EQ(r.by_igpu.size(), 1u);
    EXPECT_EQ(r.by_igpu[0].pid, 3u);
}
