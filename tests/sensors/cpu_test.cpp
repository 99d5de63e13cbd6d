#include "sensors/cpu/cpu.h"
#include "sensors/cpu/topology.h"
#include "support/log_lines.h"
#include "support/sensor_fakes.h"
#include "util/log.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vorix::sensors;
using namespace vorix::sensors::cpu;
using vorix::test::FakeCore;
using vorix::test::core_record_buffer;

namespace {

std::vector<CoreKind> kinds(const CpuTopology& t) {
    std::vector<CoreKind> out;
    for (const auto& lp : t.logical_processors) out.push_back(lp.kind);
    return out;
}

std::vector<CpuEntry> cpus_with_loads(std::vector<float> loads) {
    std::vector<CpuEntry> cpus;
    for (float l : loads) cpus.push_back({"X", l, 0});
    return cpus;
}

}  // namespace

TEST(CpuTopology, HybridCoresAreClassifiedPerCoreRecord) {
    // Two P-cores with two threads each (class 1), then two E-cores (class 0), listed out of id order.
    const auto buffer = core_record_buffer({
        {1, {{0, 0b0000'0011}}},
        {0, {{0, 0b0001'0000}}},
        {1, {{0, 0b0000'1100}}},
        {0, {{0, 0b0010'0000}}},
    });
    const auto t = parse_core_records(buffer);
    EXPECT_TRUE(t.is_hybrid);
    EXPECT_EQ(t.p_cores, 2u);
    EXPECT_EQ(t.e_cores, 2u);
    EXPECT_EQ(t.physical_cores, 4u);
    EXPECT_EQ(t.logical_count, 6u);
    ASSERT_EQ(t.logical_processors.size(), 6u);
    const std::vector<std::uint64_t> ids = {0, 1, 2, 3, 4, 5};
    const std::vector<std::uint64_t> cores = {0, 0, 2, 2, 1, 3};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(t.logical_processors[i].logical_id, ids[i]);
        EXPECT_EQ(t.logical_processors[i].core_index, cores[i]) << i;
    }
    EXPECT_EQ(kinds(t), (std::vector<CoreKind>{CoreKind::PCore, CoreKind::PCore, CoreKind::PCore, CoreKind::PCore,
                                               CoreKind::ECore, CoreKind::ECore}));
}

TEST(CpuTopology, SingleEfficiencyClassIsNotHybrid) {
    const auto t = parse_core_records(core_record_buffer({{0, {{0, 0b11}}}, {0, {{0, 0b1100}}}}));
    EXPECT_FALSE(t.is_hybrid);
    EXPECT_EQ(t.p_cores, 0u);
    EXPECT_EQ(t.e_cores, 0u);
    EXPECT_EQ(t.physical_cores, 2u);
    EXPECT_EQ(t.logical_count, 4u);
    for (auto k : kinds(t)) EXPECT_EQ(k, CoreKind::NonHybrid);
}

TEST(CpuTopology, ProcessorGroupsOffsetIds) {
    const auto t = parse_core_records(core_record_buffer({{0, {{1, 1ull << 3}}}, {0, {{0, 1ull << 3}}}}));
    ASSERT_EQ(t.logical_processors.size(), 2u);
    EXPECT_EQ(t.logical_processors[0].logical_id, 3u);
    EXPECT_EQ(t.logical_processors[1].logical_id, 67u);
    EXPECT_EQ(t.logical_processors[1].core_index, 0u);
}

TEST(CpuTopology, OtherRelationshipsAreSkipped) {
    auto buffer = core_record_buffer({{1, {{0, 1}}}});
    vorix::test::append_other_record(buffer, 2 /* cache */, 48);
    const auto more = core_record_buffer({{0, {{0, 2}}}});
    buffer.insert(buffer.end(), more.begin(), more.end());
    const auto t = parse_core_records(buffer);
    EXPECT_EQ(t.physical_cores, 2u);
    EXPECT_TRUE(t.is_hybrid);
}

TEST(CpuTopology, MalformedRecordsEndTheWalk) {
    const auto two = core_record_buffer({{0, {{0, 1}}}, {0, {{0, 2}}}});
    const std::size_t first_size = two.size() / 2;

    struct Case { const char* name; std::uint32_t second_size; std::size_t keep_bytes; std::uint32_t cores; };
    const Case cases[] = {
        {"size 0", 0, two.size(), 1},
        {"size past the end", 4096, two.size(), 1},
        {"truncated buffer", static_cast<std::uint32_t>(first_size), two.size() - 1, 1},
        {"header cut off", static_cast<std::uint32_t>(first_size), first_size + 5, 1},
    };
    for (const auto& c : cases) {
        auto buffer = two;
        std::memcpy(buffer.data() + first_size + 4, &c.second_size, 4);
        buffer.resize(c.keep_bytes);
        const auto t = parse_core_records(buffer);
        EXPECT_EQ(t.physical_cores, c.cores) << c.name;
        EXPECT_EQ(t.logical_count, 1u) << c.name;
    }

    // A group count larger than the record holds reads no mask past the record.
    auto buffer = core_record_buffer({{0, {{0, 1}}}});
    const std::uint16_t huge = 500;
    std::memcpy(buffer.data() + kGroupCountOffset, &huge, 2);
    EXPECT_EQ(parse_core_records(buffer).logical_count, 1u);

    EXPECT_EQ(parse_core_records({}), CpuTopology{});
}

TEST(CpuTopology, DetectLogsOnlyWhenRecordsWereRead) {
    vorix::test::FakeSystem system;
    auto readers = vorix::test::fake_readers(system);
    std::vector<std::string> lines;
    vorix::log::set_capture([&](vorix::log::Level, std::string_view, std::string_view m) { lines.emplace_back(m); });
    EXPECT_EQ(detect_cpu_topology(*readers.processor), CpuTopology{});
    EXPECT_TRUE(lines.empty());
    system.core_records = core_record_buffer({{1, {{0, 3}}}, {0, {{0, 4}}}});
    detect_cpu_topology(*readers.processor);
    vorix::log::set_capture({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CPU Topology detected: is_hybrid=true, P-cores=1, E-cores=1, Physical=2, Logical=3");
}

TEST(CpuLoad, LoadFromTimeDeltas) {
    struct Case { ProcessorTimes before, after; float load; };
    // kernel includes idle: busy = kernel + user - idle
    const Case cases[] = {
        {{0, 0, 0}, {750, 1000, 0}, 25.0f},     // a quarter of kernel time busy
        {{100, 200, 50}, {100, 200, 50}, 0.0f},  // nothing passed
        {{0, 0, 0}, {0, 400, 600}, 100.0f},
        {{0, 0, 0}, {500, 500, 500}, 50.0f},
        {{900, 900, 0}, {800, 1000, 0}, 100.0f},  // idle counter went back: treated as no idle
        {{0, 1000, 0}, {1000, 500, 0}, 0.0f},     // kernel went back: nothing measurable
    };
    for (const auto& c : cases) {
        const auto loads = core_loads({c.before}, {c.after});
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_FLOAT_EQ(loads[0], c.load);
    }
    // A processor without an earlier sample reads 0.
    EXPECT_EQ(core_loads({}, {{0, 100, 100}}), std::vector<float>{0.0f});
}

TEST(CpuLoad, CpuListSamplesTimesAndClocksTogether) {
    vorix::test::FakeSystem system;
    system.times = {{0, 0, 0}, {0, 0, 0}};
    system.mhz = {3000};
    auto readers = vorix::test::fake_readers(system);
    CpuList list(*readers.processor);
    list.refresh();
    ASSERT_EQ(list.cpus().size(), 2u);
    EXPECT_EQ(list.cpus()[0].usage, 0.0f);
    system.times = {{500, 1000, 0}, {0, 1000, 1000}};
    list.refresh();
    EXPECT_FLOAT_EQ(list.cpus()[0].usage, 50.0f);
    EXPECT_FLOAT_EQ(list.cpus()[1].usage, 100.0f);
    EXPECT_EQ(list.cpus()[0].frequency_mhz, 3000u);
    EXPECT_EQ(list.cpus()[1].frequency_mhz, 0u);  // clock list shorter than the CPU list
    EXPECT_EQ(list.cpus()[1].brand, "  Fake CPU 3000  ");
}

TEST(CpuLoad, FailedReadKeepsTheLastGoodRecordAndItsSample) {
    vorix::testing::LogLines log;
    vorix::test::FakeSystem system;
    system.mhz = {3000, 3000};
    system.times = {{0, 0, 0}, {0, 0, 0}};
    auto readers = vorix::test::fake_readers(system);
    CpuList list(*readers.processor);
    TemperatureReader temperature;
    list.refresh();
    system.times = {{500, 1000, 0}, {0, 1000, 1000}};
    list.refresh();
    const auto good = collect_cpu_snapshot({}, list.cpus(), temperature);
    ASSERT_FLOAT_EQ(good.usage, 75.0f);

    const auto failures = [&] {
        std::size_t n = 0;
        for (const auto& line : log.lines()) n += line.level == vorix::log::Level::Warn;
        return n;
    };
    system.times = {};  // the read fails, twice in a row
    list.refresh();
    list.refresh();
    const auto kept = collect_cpu_snapshot({}, list.cpus(), temperature);
    EXPECT_EQ(kept.brand, "Fake CPU 3000");
    EXPECT_EQ(kept.per_core_usage, good.per_core_usage);
    EXPECT_FLOAT_EQ(kept.usage, 75.0f);
    EXPECT_EQ(kept.frequency_mhz, 3000u);
    EXPECT_EQ(failures(), 1u);

    // Recovery measures against the last good sample: core 0 idled 100 of 1000 units (90 %),
    // where a base of zeros would give 70 % and no base 0 %.
    system.times = {{600, 2000, 0}, {0, 2000, 2000}};
    list.refresh();
    ASSERT_EQ(list.cpus().size(), 2u);
    EXPECT_FLOAT_EQ(list.cpus()[0].usage, 90.0f);
    EXPECT_FLOAT_EQ(list.cpus()[1].usage, 100.0f);

    system.times = {};  // a new failure after a success is logged again
    list.refresh();
    EXPECT_EQ(failures(), 2u);
}

TEST(CpuSnapshot, CoreClassAverages) {
    const auto hybrid = parse_core_records(core_record_buffer({{1, {{0, 0b11}}}, {0, {{0, 0b1100}}}}));
    const auto p_only = parse_core_records(core_record_buffer({{1, {{0, 0b11}}}, {0, {{0, 1ull << 10}}}}));
    const auto flat = parse_core_records(core_record_buffer({{0, {{0, 0b1111}}}}));

    struct Case {
        const char* name;
        const CpuTopology* topology;
        std::vector<float> loads;
        SensorValue<float> p, e;
        float usage;
    };
    const CpuTopology empty;
    const Case cases[] = {
        {"hybrid", &hybrid, {10, 20, 30, 50}, SensorValue<float>::of(15), SensorValue<float>::of(40), 27.5f},
        {"extra CPUs count only for the mean", &hybrid, {10, 20, 30, 50, 90, 100},
         SensorValue<float>::of(15), SensorValue<float>::of(40), 50.0f},
        {"E-cores beyond the CPU list", &p_only, {10, 20},
         SensorValue<float>::of(15), SensorValue<float>::error("E-cores not detected"), 15.0f},
        // Matched by position, not id: the third CPU takes the third entry (id 10, an E-core).
        {"matched by position", &p_only, {10, 20, 30},
         SensorValue<float>::of(15), SensorValue<float>::of(30), 20.0f},
        {"not hybrid", &flat, {10, 30}, SensorValue<float>::not_available(), SensorValue<float>::not_available(), 20.0f},
        {"topology unreadable", &empty, {40}, SensorValue<float>::not_available(), SensorValue<float>::not_available(), 40.0f},
        {"no CPUs", &hybrid, {}, SensorValue<float>::loading(), SensorValue<float>::loading(), 0.0f},
    };
    for (const auto& c : cases) {
        const auto r = core_class_usage(cpus_with_loads(c.loads), *c.topology);
        EXPECT_EQ(r.per_core_usage, c.loads) << c.name;
        EXPECT_EQ(r.p_core_usage, c.p) << c.name;
        EXPECT_EQ(r.e_core_usage, c.e) << c.name;
        EXPECT_FLOAT_EQ(r.usage, c.usage) << c.name;
    }
    // A hybrid topology whose P positions all lie beyond the list.
    const auto e_first = parse_core_records(core_record_buffer({{0, {{0, 0b1}}}, {1, {{0, 0b10}}}}));
    EXPECT_EQ(core_class_usage(cpus_with_loads({5}), e_first).p_core_usage,
              SensorValue<float>::error("P-cores not detected"));
}

TEST(CpuSnapshot, BrandFrequencyTemperatureAndPower) {
    struct Temp : TemperatureReader {
        SensorValue<float> read() override { return SensorValue<float>::error("Requires Admin"); }
    } temperature;
    std::vector<CpuEntry> cpus = {{"  Intel(R) Core(TM) i7  \t", 20, 3000}, {"ignored", 40, 3001}};
    const auto s = collect_cpu_snapshot({}, cpus, temperature);
    EXPECT_EQ(s.brand, "Intel(R) Core(TM) i7");
    EXPECT_EQ(s.frequency_mhz, 3000u);
    EXPECT_FLOAT_EQ(s.usage, 30.0f);
    EXPECT_EQ(s.temperature, SensorValue<float>::error("Requires Admin"));
    EXPECT_TRUE(s.cpu_power.is_not_available());

    TemperatureReader plain;  // the default reports nothing
    const auto none = collect_cpu_snapshot({}, {}, plain);
    EXPECT_EQ(none.brand, "Unknown CPU");
    EXPECT_EQ(none.frequency_mhz, 0u);
    EXPECT_EQ(none.usage, 0.0f);
    EXPECT_TRUE(none.p_core_usage.is_loading());
    EXPECT_TRUE(none.temperature.is_not_available());
}
