// The Win32 system readers against the real system (run under Wine in CI): each answers and
// gives plausible values. Also prints what each reader costs per call.
#include "sensors/cpu/cpu.h"
#include "sensors/cpu/topology.h"
#include "sensors/manager.h"
#include "sensors/system_readers_win32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace vorix::sensors;
using namespace std::chrono_literals;

namespace {

std::uint64_t thread_cpu_100ns() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto as_u64 = [](FILETIME f) { return (std::uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime; };
    return as_u64(kernel) + as_u64(user);
}

struct Cost {
    double wall_us;
    double cpu_us;  // this thread's CPU time; coarse, so only meaningful over many calls
};

template <class F>
Cost cost_per_call(F&& f, int calls = 200) {
    const auto cpu_start = thread_cpu_100ns();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(thread_cpu_100ns() - cpu_start) / 10.0;
    return {wall / calls, cpu / calls};
}

}  // namespace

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
    const auto uptime = uptime::read_uptime(*ticks);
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

// Cost of each Win32 reader per call (printed, not asserted: Wine's figures are not Windows').
TEST(Win32Readers, PerReaderCost) {
    const auto processor = win32::make_processor_reader();
    const auto memory = win32::make_memory_reader();
    const auto interfaces = win32::make_interface_reader();
    const auto ticks = win32::make_tick_source();
    const auto power_status = win32::make_power_status_reader();
    const auto displays = win32::make_display_reader();
    const auto echo = win32::make_echo_sender();
    cpu::CpuList cpus(*processor);

    struct Row { const char* name; Cost cost; };
    const Row rows[] = {
        {"processor times", cost_per_call([&] { processor->read_times(); }, 2000)},
        {"processor clocks", cost_per_call([&] { processor->read_mhz(); }, 2000)},
        {"CPU list refresh (times + clocks)", cost_per_call([&] { cpus.refresh(); }, 2000)},
        {"topology records (once per run)", cost_per_call([&] { processor->read_core_records(); }, 200)},
        {"memory status", cost_per_call([&] { memory->read(); }, 2000)},
        {"interface table (+ cached addresses)", cost_per_call([&] { interfaces->read(); }, 100)},
        {"tick count + uptime text", cost_per_call([&] { uptime::read_uptime(*ticks); }, 2000)},
        {"power status", cost_per_call([&] { power_status->read(); }, 2000)},
        {"display modes", cost_per_call([&] { displays->read(); }, 500)},
        {"ICMP echo 127.0.0.1", cost_per_call([&] { network::ping_host(*echo, "127.0.0.1"); }, 100)},
        {"50 ms sleep (one idle tick)", cost_per_call([] { std::this_thread::sleep_for(50ms); }, 20)},
    };
    std::printf("[ cost ] %-38s %12s %12s\n", "reader", "wall us/call", "CPU us/call");
    for (const auto& row : rows) {
        std::printf("[ cost ] %-38s %12.1f %12.1f\n", row.name, row.cost.wall_us, row.cost.cpu_us);
    }
}

// The collector's own load at the default periods: process CPU time over a run of
// VORIX_COLLECTOR_LOAD_SECONDS seconds (skipped when unset; a manual measurement).
// VORIX_COLLECTOR_LOAD_WITHOUT lists readers to leave out (processor, memory, interfaces, echo,
// ticks, power, displays, temperature, gpu, processes) to see what each one adds.
TEST(Win32Readers, CollectorLoadAtDefaultPeriods) {
    const char* env = std::getenv("VORIX_COLLECTOR_LOAD_SECONDS");
    if (!env || std::atoi(env) <= 0) GTEST_SKIP() << "set VORIX_COLLECTOR_LOAD_SECONDS to measure";
    const int seconds = std::atoi(env);
    const auto cpu_100ns = [] {
        FILETIME created, exited, kernel, user;
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        const auto as_u64 = [](FILETIME f) { return (std::uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime; };
        return as_u64(kernel) + as_u64(user);
    };
    auto readers = manager::platform_readers();
    const std::string without = std::getenv("VORIX_COLLECTOR_LOAD_WITHOUT") ? std::getenv("VORIX_COLLECTOR_LOAD_WITHOUT") : "";
    const auto drop = [&](const char* name, auto& reader) {
        if (without.find(name) != std::string::npos) reader.reset();  // the collector fills in an absent reader
    };
    drop("processor", readers.processor);
    drop("memory", readers.memory);
    drop("interfaces", readers.interfaces);
    drop("echo", readers.echo);
    drop("ticks", readers.ticks);
    drop("power", readers.power_status);
    drop("displays", readers.displays);
    drop("temperature", readers.cpu_temperature);
    drop("gpu", readers.gpu);
    drop("processes", readers.processes);
    auto handle = manager::start_sensor_collector("127.0.0.1", manager::CollectorIntervals{}, std::move(readers));
    ASSERT_TRUE(handle.snapshot_receiver.recv_for(10s));  // set-up done, first snapshot out
    const auto cpu_start = cpu_100ns();
    const auto wall_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));  // one wait: this thread adds nothing
    int snapshots = 0;
    while (handle.snapshot_receiver.try_recv()) ++snapshots;
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double cpu_s = static_cast<double>(cpu_100ns() - cpu_start) / 1e7;
    std::printf("[ load ] %d snapshots in %.1f s; process CPU %.3f s = %.3f %% of one core\n", snapshots, wall_s,
                cpu_s, 100.0 * cpu_s / wall_s);
}
