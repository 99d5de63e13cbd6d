// The Win32 system readers against the real system (run under Wine in CI): each answers and
// gives plausible values. What each costs is measured by bench/system_readers_bench_win32.cpp.
#include "sensors/cpu/cpu.h"
#include "sensors/cpu/topology.h"
#include "sensors/manager.h"
#include "sensors/system_readers_win32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace vorix::sensors;
using namespace std::chrono_literals;

TEST(Win32Readers, ProcessorTimesClocksBrandAndTopology) {
    const auto reader = win32::make_processor_reader();
    const unsigned cores = std::thread::hardware_concurrency();
    const auto before = reader->read_times();
    ASSERT_EQ(before.size(), cores);
    const auto spin_until = std::chrono::steady_clock::now() + 50ms;
    while (std::chrono::steady_clock::now() < spin_until) {
    }
    const auto after = reader->read_times();
    ASSERT_EQ(after.size(), cores);
    std::uint64_t advanced = 0;
    for (std::size_t i = 0; i < cores; ++i) {
        EXPECT_GE(after[i].kernel, after[i].idle);
        advanced += (after[i].kernel + after[i].user) - (before[i].kernel + before[i].user);
    }
    EXPECT_GT(advanced, 0u);
    for (float load : core_loads(before, after)) {
        EXPECT_GE(load, 0.0f);
        EXPECT_LE(load, 100.0f);
    }

    const auto mhz = reader->read_mhz();
    EXPECT_TRUE(mhz.empty() || mhz.size() == cores) << mhz.size();
    std::printf("[ info ] %u logical processors, first clock %u MHz, brand \"%s\"\n", cores,
                mhz.empty() ? 0u : mhz[0], reader->read_brand().c_str());

    EXPECT_FALSE(reader->read_brand().empty());

    const auto topology = cpu::parse_core_records(reader->read_core_records());
    EXPECT_EQ(topology.logical_count, cores);
    EXPECT_GE(topology.physical_cores, 1u);
    EXPECT_LE(topology.physical_cores, cores);
}

TEST(Win32Readers, MemoryTotalsArePlausible) {
    const auto status = win32::make_memory_reader()->read();
    ASSERT_TRUE(status);
    EXPECT_GT(status->total_bytes, 256ull << 20);
    EXPECT_LT(status->total_bytes, 64ull << 40);
    EXPECT_GT(status->available_bytes, 0u);
    EXPECT_LE(status->available_bytes, status->total_bytes);
}

TEST(Win32Readers, InterfaceTableShowsLoopback) {
    const auto interfaces = network::select_interfaces(win32::make_interface_reader()->read());
    ASSERT_FALSE(interfaces.empty());
    bool loopback = false;
    for (const auto& i : interfaces) {
        std::printf("[ info ] interface \"%s\": %zu addresses, %llu bytes in\n", i.name.c_str(), i.addresses.size(),
                    static_cast<unsigned long long>(i.received));
        EXPECT_FALSE(i.name.empty());
        for (const auto& a : i.addresses) {
            if (const auto* v4 = std::get_if<network::Ipv4>(&a); v4 && (*v4)[0] == 127) loopback = true;
        }
        if (i.name.find("oopback") != std::string::npos) loopback = true;
    }
    EXPECT_TRUE(loopback);
}

TEST(Win32Readers, KnownInterfacesReadTheirTotalsAlone) {
    const auto source = win32::make_interface_table_source();
    const auto table = source->read_table();
    ASSERT_TRUE(table.has_value());
    ASSERT_FALSE(table->empty());
    for (const auto& known : *table) {
        if (known.row.filter_layer) continue;
        const auto totals = source->read_totals(known.key);
        ASSERT_TRUE(totals.has_value()) << known.row.totals.name;
        EXPECT_GE(totals->received, known.row.totals.received) << known.row.totals.name;
    }
    EXPECT_FALSE(source->read_totals(0).has_value());  // no interface has the id 0

    // The reader's cheap reads name the same interfaces as its first, whole read.
    const auto reader = win32::make_interface_reader();
    std::vector<std::string> first, second;
    for (const auto& row : reader->read()) first.push_back(row.totals.name);
    for (const auto& row : reader->read()) second.push_back(row.totals.name);
    EXPECT_EQ(first, second);
}

TEST(Win32Readers, PingLoopbackAnswersOrFailsCleanly) {
    const auto echo = win32::make_echo_sender();
    const auto result = network::ping_host(*echo, "127.0.0.1");
    if (result.succeeded()) {
        EXPECT_LT(*result.millis, 1000u);
    } else {
        const bool known = result.error == "Timeout" || result.error == "ICMP Init Failed" ||
                           result.error.rfind("Status ", 0) == 0;
        EXPECT_TRUE(known) << result.error;
    }
    std::printf("[ info ] ping 127.0.0.1: %s\n",
                result.succeeded() ? (std::to_string(*result.millis) + " ms").c_str() : result.error.c_str());
    EXPECT_EQ(network::ping_host(*echo, "localhost"), network::PingResult::failure("Invalid IP"));
}

TEST(Win32Readers, TickCountGrowsAndStatusReadersAnswer) {
    const auto ticks = win32::make_tick_source();
    const auto first = ticks->tick_count_ms();
    std::this_thread::sleep_for(30ms);
    EXPECT_GT(ticks->tick_count_ms(), first);
    uptime::BootClock boot;
    const auto uptime = uptime::read_uptime(*ticks, boot);
    EXPECT_FALSE(uptime.text.empty());
    EXPECT_EQ(uptime.boot_time.size(), 19u);

    const auto battery = power::read_battery(*win32::make_power_status_reader());
    if (battery.present) {
        EXPECT_LE(battery.percent, 100.0f);
    }
    for (const auto& m : monitors::collect_monitor_rates(*win32::make_display_reader())) {
        EXPECT_FALSE(m.device_name.empty());
        EXPECT_GT(m.width, 0u);
        EXPECT_GT(m.height, 0u);
    }
}

TEST(Win32Readers, CollectorRunsOnTheSystemReaders) {
    auto handle = manager::start_sensor_collector("127.0.0.1", manager::CollectorIntervals{0, 0, 0, 0, 0},
                                                  manager::platform_readers());
    std::optional<SensorSnapshot> last;
    for (int i = 0; i < 2; ++i) {
        auto s = handle.snapshot_receiver.recv_for(10s);
        ASSERT_TRUE(s);
        last = std::move(s);
    }
    EXPECT_EQ(last->cpu.per_core_usage.size(), std::thread::hardware_concurrency());
    EXPECT_NE(last->cpu.brand, "Unknown CPU");
    EXPECT_GT(last->memory.total_gb, 0.0f);
    EXPECT_FALSE(last->network.interface.empty());
    EXPECT_FALSE(last->uptime.text.empty());
}
