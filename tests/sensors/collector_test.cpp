#include "sensors/manager.h"
#include "support/sensor_fakes.h"
#include "util/log.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace vorix;
using namespace vorix::sensors;
using namespace vorix::sensors::manager;
using namespace std::chrono_literals;

namespace {

// Ticks (1-based) on which any group fell due, over n ticks.
std::vector<int> due_ticks(CollectorIntervals intervals, int n, bool DueGroups::*group = nullptr) {
    CollectorSchedule schedule(intervals);
    std::vector<int> ticks;
    for (int i = 1; i <= n; ++i) {
        const auto due = schedule.advance();
        if (group ? due.*group : due.any()) ticks.push_back(i);
    }
    return ticks;
}

constexpr CollectorIntervals kQuiet{1000000, 1000000, 1000000, 1000000, 1000000};

// Drives a collector the way its thread does, without a thread.
struct Rig {
    test::FakeSystem system;
    std::unique_ptr<SensorCollector> collector;

    explicit Rig(CollectorIntervals intervals = {}, const std::function<void(test::FakeSystem&)>& prepare = {}) {
        system.times = {{0, 0, 0}, {0, 0, 0}};
        system.mhz = {3000, 3000};
        system.interfaces = {{{"Ethernet", 0, 0, {network::Ipv4{192, 168, 1, 20}}}, false}};
        if (prepare) prepare(system);
        collector = std::make_unique<SensorCollector>("127.0.0.1", intervals, test::fake_readers(system));
        collector->set_up();
    }
    std::optional<SensorSnapshot> tick() {
        collector->clock().sleep_for(50ms);
        return collector->tick();
    }
    // Runs n ticks and returns the snapshots that went out.
    std::vector<SensorSnapshot> ticks(int n) {
        std::vector<SensorSnapshot> out;
        for (int i = 0; i < n; ++i) {
            if (auto s = tick()) out.push_back(std::move(*s));
        }
        return out;
    }
};

struct LogLines {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    LogLines() {
        log::set_capture([this](log::Level, std::string_view target, std::string_view message) {
            if (target != "vorix_system_monitor::sensors::manager") return;
            std::lock_guard lock(mutex);
            lines.emplace_back(message);
            changed.notify_all();
        });
    }
    ~LogLines() { log::set_capture({}); }
    bool wait_for(const std::string& line) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return std::find(lines.begin(), lines.end(), line) != lines.end(); });
    }
};

}  // namespace

TEST(CollectorSchedule, DefaultPeriodsTimeline) {
    // 1.0 s, 1.5 s, 2.0 s, 3.0 s, 4.0 s, 4.5 s, 5.0 s, 6.0 s
    EXPECT_EQ(due_ticks({}, 120), (std::vector<int>{20, 30, 40, 60, 80, 90, 100, 120}));
    EXPECT_EQ(due_ticks({}, 120, &DueGroups::process), (std::vector<int>{30, 60, 90, 120}));
    EXPECT_EQ(due_ticks({}, 6000, &DueGroups::disk), std::vector<int>{6000});

    CollectorSchedule schedule({});
    for (int i = 1; i < 30; ++i) schedule.advance();
    EXPECT_EQ(schedule.advance(), (DueGroups{false, false, false, false, true, false}));
    for (int i = 31; i < 60; ++i) schedule.advance();
    EXPECT_EQ(schedule.advance(), (DueGroups{true, true, true, false, true, true}));
}

TEST(CollectorSchedule, PeriodEdgeCases) {
    // Everything at 1000 ms: one snapshot every 20 ticks, every group but the disk due together.
    CollectorSchedule all({1000, 1000, 1000, 1000000, 1000});
    for (int i = 1; i <= 60; ++i) {
        const auto due = all.advance();
        if (i % 20 == 0) {
            EXPECT_EQ(due, (DueGroups{true, true, true, false, true, true})) << i;
        } else {
            EXPECT_FALSE(due.any()) << i;
        }
    }
    // 1020 ms: the counter restarts from 0, so due every 21 ticks (1050 ms nominal).
    auto cpu_1020 = kQuiet;
    cpu_1020.cpu_ms = 1020;
    EXPECT_EQ(due_ticks(cpu_1020, 70, &DueGroups::cpu), (std::vector<int>{21, 42, 63}));
    // 0 and anything up to 50 ms: due on every tick.
    for (std::uint64_t period : {0ull, 10ull, 50ull}) {
        auto fast = kQuiet;
        fast.memory_ms = period;
        EXPECT_EQ(due_ticks(fast, 5), (std::vector<int>{1, 2, 3, 4, 5})) << period;
    }
    auto fifty_one = kQuiet;
    fifty_one.network_ms = 51;
    EXPECT_EQ(due_ticks(fifty_one, 6, &DueGroups::network), (std::vector<int>{2, 4, 6}));
    // The status group alone: every 1000 ms.
    EXPECT_EQ(due_ticks(kQuiet, 60), (std::vector<int>{20, 40, 60}));
}

TEST(Collector, SetUpTakesFirstReadingsOnce) {
    Rig rig;
    auto& s = rig.system;
    EXPECT_EQ(s.slept_ms, 200u);
    EXPECT_EQ(s.nvml_inits, 1);
    EXPECT_EQ(s.intel_queries, 1);
    EXPECT_EQ(s.drive_sources_made, 1);
    EXPECT_EQ(s.drive_collects, 1);
    EXPECT_EQ(s.process_refreshes, 1);
    EXPECT_EQ(s.rankings_builds, 0);
    EXPECT_EQ(s.power_reads, 1);
    EXPECT_EQ(s.tick_reads, 1);
    EXPECT_EQ(s.display_reads, 1);
    EXPECT_EQ(s.echo_calls, 0);
}

TEST(Collector, SnapshotOnlyWhenAGroupFellDue) {
    Rig rig;
    auto& s = rig.system;
    const int times_reads = s.times_reads, interface_reads = s.interface_reads;
    EXPECT_TRUE(rig.ticks(19).empty());
    // Ticks without a due group touch no reader.
    EXPECT_EQ(s.times_reads, times_reads);
    EXPECT_EQ(s.interface_reads, interface_reads);
    EXPECT_EQ(s.echo_calls + s.temperature_reads + s.nvidia_samples, 0);

    auto snapshot = rig.tick();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(rig.collector->last_due(), (DueGroups{true, true, true, false, false, true}));
    EXPECT_EQ(s.times_reads, times_reads + 1);
    EXPECT_EQ(s.interface_reads, interface_reads + 1);
    // Every snapshot reads the temperature, samples the GPU and pings once.
    EXPECT_EQ(s.temperature_reads, 1);
    EXPECT_EQ(s.nvidia_samples, 1);
    EXPECT_EQ(s.echo_calls, 1);
    EXPECT_EQ(s.echo_payloads.back(), "VORIX_PING");
    EXPECT_EQ(snapshot->cpu.brand, "Fake CPU 3000");
    EXPECT_EQ(snapshot->cpu.frequency_mhz, 3000u);
    EXPECT_EQ(snapshot->cpu.temperature, SensorValue<float>::of(50.0f));
    EXPECT_EQ(snapshot->memory.total_gb, 16.0f);
    EXPECT_EQ(snapshot->memory.used_gb, 10.0f);
    EXPECT_EQ(snapshot->uptime.text, "1h 2m 5s");
    EXPECT_EQ(snapshot->network.ping, network::PingResult::reply(3));
    EXPECT_TRUE(snapshot->rankings.by_cpu.empty());  // no process refresh yet
}

TEST(Collector, ProcessOnlySnapshotCarriesEarlierGroupsAndTheLastNetworkRates) {
    Rig rig;
    auto& s = rig.system;
    int rank_calls = 0;
    s.rankings = [&] {
        processes::ProcessRankings r;
        r.by_cpu.push_back({});
        r.by_cpu.back().pid = static_cast<std::uint32_t>(++rank_calls);
        return r;
    };
    // Traffic between the set-up refresh and the first network refresh: 1.2 s apart, the
    // set-up's 200 ms pause included.
    s.interfaces[0].totals.received = 300000;
    auto first = rig.ticks(20);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].network.interface, "Ethernet");
    EXPECT_EQ(first[0].network.ipv4, "192.168.1.20");
    EXPECT_NEAR(first[0].network.download_bps, 250000.0, 1e-6);
    EXPECT_EQ(first[0].network.download_text, "2.0 Mbps");

    s.interfaces[0].totals.received = 950000;  // changes, but the totals are not refreshed at 1.5 s
    const int interface_reads = s.interface_reads, times_reads = s.times_reads;
    auto second = rig.ticks(10);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(rig.collector->last_due(), (DueGroups{false, false, false, false, true, false}));
    EXPECT_EQ(s.interface_reads, interface_reads);
    EXPECT_EQ(s.times_reads, times_reads);
    EXPECT_EQ(second[0].network.download_bps, first[0].network.download_bps);
    EXPECT_EQ(second[0].network.download_text, "2.0 Mbps");
    EXPECT_EQ(s.echo_calls, 2);  // the ping is still fresh
    ASSERT_EQ(second[0].rankings.by_cpu.size(), 1u);
    EXPECT_EQ(second[0].rankings.by_cpu[0].pid, 1u);
    EXPECT_EQ(second[0].cpu, first[0].cpu);
    EXPECT_EQ(second[0].uptime, first[0].uptime);

    // At 2.0 s the totals are refreshed again: 650000 bytes over 1.0 s.
    auto third = rig.ticks(10);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_NEAR(third[0].network.download_bps, 650000.0, 1e-6);
    EXPECT_EQ(third[0].rankings.by_cpu[0].pid, 1u);  // rankings carried until the next process refresh
}

TEST(Collector, NetworkRatesUseTheRealTimeBetweenRefreshes) {
    // Every echo takes a full second of real time, stretching the nominal 1 s period to 2 s.
    Rig rig({1000000, 1000000, 1000, 1000000, 1000000}, [](test::FakeSystem& s) {
        s.echo = {true, false, 0, 0};
        s.echo_delay = 1000ms;
    });
    auto& s = rig.system;
    s.interfaces[0].totals.received = 600000;
    auto first = rig.ticks(20);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].network.download_bps, 500000.0, 1e-6);  // over 1.2 s
    s.interfaces[0].totals.received += 4000000;
    auto second = rig.ticks(20);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].network.download_bps, 2000000.0, 1e-6);  // over 2.0 s, not 1.0 s
    EXPECT_EQ(second[0].network.ping, network::PingResult::failure("Timeout"));
}

TEST(Collector, GpuUsageAndPowerEstimate) {
    struct Case { const char* name; bool nvidia; float nvidia_usage; SensorValue<float> intel_usage; float usage; };
    const Case cases[] = {
        {"NVIDIA sampled", true, 64.0f, SensorValue<float>::of(0.0f), 64.0f},
        {"Intel only", false, 0.0f, SensorValue<float>::of(0.0f), 0.0f},
        {"Intel reading a number", false, 0.0f, SensorValue<float>::of(12.5f), 12.5f},
        {"neither", false, 0.0f, SensorValue<float>::loading(), 0.0f},
    };
    for (const auto& c : cases) {
        Rig rig(kQuiet, [&](test::FakeSystem& s) {
            s.intel.usage = c.intel_usage;
            s.intel.found = c.intel_usage.has_value();
            if (c.nvidia) {
                s.nvidia.available = true;
                s.nvidia.usage = c.nvidia_usage;
                s.nvidia.power_w = SensorValue<float>::of(120.5f);
            }
        });
        rig.system.intel.usage = SensorValue<float>::of(99.0f);  // read once at set-up: later changes unseen
        auto out = rig.ticks(20);
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(out[0].gpu.usage, c.usage) << c.name;
        EXPECT_EQ(out[0].gpu.intel.usage, c.intel_usage) << c.name;
        EXPECT_EQ(out[0].power.total_power_w,
                  c.nvidia ? SensorValue<float>::of(138.5f) : SensorValue<float>::error("Sensors Not Available"))
            << c.name;
        EXPECT_TRUE(out[0].power.cpu_power_w.is_not_available()) << c.name;
    }
}

TEST(Collector, DriveListAndMemoryFollowTheirGroups) {
    Rig rig({1000000, 100, 1000000, 150, 1000000});
    auto& s = rig.system;
    disk::DriveInfo c_drive;
    c_drive.mount_point = "C:\\";
    s.drives = {c_drive};
    auto out = rig.ticks(2);  // memory due at tick 2
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].drives.empty());  // the set-up list (empty then) is carried
    EXPECT_EQ(s.drive_collects, 1);
    out = rig.ticks(1);  // disk due at tick 3
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(s.drive_collects, 2);
    ASSERT_EQ(out[0].drives.size(), 1u);
    EXPECT_EQ(out[0].drives[0].mount_point, "C:\\");

    // A failed memory query keeps the last figures.
    s.memory.reset();
    out = rig.ticks(2);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().memory.total_gb, 16.0f);
}

// Readers whose values change after the set-up: each group's tick brings the new value, and a
// snapshot built for another group still carries the old one.
TEST(Collector, EachGroupShowsNewReadingsAfterItsOwnTick) {
    // Memory at tick 2, processes at tick 3, the status group at tick 20.
    Rig rig({1000000, 100, 1000000, 1000000, 150});
    auto& s = rig.system;
    s.rankings = [&s] {
        processes::ProcessRankings r;
        r.by_cpu.push_back({});
        r.by_cpu.back().pid = s.processes_seen;
        return r;
    };
    s.memory = MemoryStatus{16ull << 30, 12ull << 30};
    s.processes_running = 4242;
    s.tick_ms = 7200000;
    s.power_status = power::PowerStatus{};
    s.power_status->ac_line_status = 1;
    s.power_status->battery_flag = 8;
    s.power_status->battery_life_percent = 55;
    monitors::DisplayRecord display;
    display.info_ok = display.mode_ok = true;
    display.device_name = u"DISPLAY1";
    display.width = 2560;
    display.height = 1440;
    display.refresh_hz = 144;
    s.displays = {display};

    auto out = rig.ticks(1);
    EXPECT_TRUE(out.empty());
    out = rig.ticks(1);  // memory
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].memory.used_gb, 4.0f);
    EXPECT_TRUE(out[0].rankings.by_cpu.empty());
    out = rig.ticks(1);  // processes
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].rankings.by_cpu.size(), 1u);
    EXPECT_EQ(out[0].rankings.by_cpu[0].pid, 4242u);
    EXPECT_EQ(out[0].uptime.text, "1h 2m 5s");  // status not due yet
    EXPECT_FALSE(out[0].battery.present);
    EXPECT_TRUE(out[0].monitors.empty());

    s.memory = MemoryStatus{16ull << 30, 8ull << 30};
    s.processes_running = 4343;
    out = rig.ticks(17);  // ticks 4 to 20: the status group falls due at the last
    ASSERT_FALSE(out.empty());
    const auto& last = out.back();
    EXPECT_EQ(rig.collector->last_due().status, true);
    EXPECT_EQ(last.memory.used_gb, 8.0f);
    EXPECT_EQ(last.rankings.by_cpu[0].pid, 4343u);
    EXPECT_EQ(last.uptime.text, "2h 0m 0s");
    EXPECT_TRUE(last.battery.present);
    EXPECT_EQ(last.battery.percent, 55.0f);
    ASSERT_EQ(last.monitors.size(), 1u);
    EXPECT_EQ(last.monitors[0].refresh_hz, 144u);
}

TEST(Collector, AnInterfaceThatDisappearsIsForgotten) {
    Rig rig({1000000, 1000000, 1000, 1000000, 1000000}, [](test::FakeSystem& s) {
        s.interfaces.push_back({{"Wi-Fi", 5000000, 0, {network::Ipv4{10, 0, 0, 7}}}, false});
    });
    auto& s = rig.system;
    const auto wifi = s.interfaces[1];
    s.interfaces.pop_back();  // gone at the first refresh
    s.interfaces[0].totals.received += 1200;
    auto out = rig.ticks(20);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].network.interface, "Ethernet");

    // Back with the bytes it counted while away: that is no rate, so Ethernet stays the busiest.
    s.interfaces.push_back(wifi);
    s.interfaces[1].totals.received += 50000000;
    s.interfaces[0].totals.received += 1000;
    out = rig.ticks(20);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].network.interface, "Ethernet");
    EXPECT_NEAR(out[0].network.download_bps, 1000.0, 1e-6);

    // From its next refresh on it is measured again.
    s.interfaces[1].totals.received += 3000;
    out = rig.ticks(20);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].network.interface, "Wi-Fi");
    EXPECT_NEAR(out[0].network.download_bps, 3000.0, 1e-6);
}

TEST(Collector, ThreadStopsWhenTheFlagIsCleared) {
    LogLines logs;
    test::FakeSystem system;
    auto running = std::make_shared<std::atomic<bool>>(true);
    auto [sender, receiver] = util::make_channel<SensorSnapshot>();
    int sleeps = 0;
    // Cleared during the sleep of the 2.0 s tick: its snapshot still goes out (1.0, 1.5, 2.0 s).
    system.on_sleep = [&] {
        if (++sleeps == 1 + 40) running->store(false);
    };
    std::thread thread(run_sensor_collector, std::move(sender), std::string("127.0.0.1"), running,
                       CollectorIntervals{}, test::fake_readers(system));
    thread.join();
    int received = 0;
    while (receiver.try_recv()) ++received;
    EXPECT_EQ(received, 3);
    EXPECT_EQ(sleeps, 41);
    ASSERT_GE(logs.lines.size(), 2u);
    EXPECT_EQ(logs.lines.front(), "Background sensor collector worker started (Complete Suite with FPS & Power)");
    EXPECT_EQ(logs.lines.back(), "Background sensor collector worker stopped");
}

TEST(Collector, ThreadStopsWhenTheReceiverIsGone) {
    LogLines logs;
    test::FakeSystem system;
    auto running = std::make_shared<std::atomic<bool>>(true);
    auto [sender, receiver] = util::make_channel<SensorSnapshot>();
    int sleeps = 0;
    system.on_sleep = [&] {
        if (++sleeps == 1 + 30) receiver.reset();  // before the 1.5 s snapshot is sent
    };
    std::thread thread(run_sensor_collector, std::move(sender), std::string("127.0.0.1"), running,
                       CollectorIntervals{}, test::fake_readers(system));
    thread.join();
    EXPECT_TRUE(running->load());
    EXPECT_EQ(sleeps, 1 + 30);  // that send failed: no further tick
    EXPECT_EQ(system.echo_calls, 2);
    EXPECT_EQ(logs.lines.back(), "Background sensor collector worker stopped");
}

TEST(Collector, ReleasingTheHandleStopsTheCollector) {
    LogLines logs;
    auto system = std::make_shared<test::FakeSystem>();
    system->on_sleep = [] { std::this_thread::sleep_for(1ms); };  // keep the fake clock from spinning
    std::weak_ptr<std::atomic<bool>> flag;
    {
        auto handle = start_sensor_collector("127.0.0.1", CollectorIntervals{0, 0, 0, 0, 0}, test::fake_readers(*system));
        flag = handle.running;
        auto first = handle.snapshot_receiver.recv_for(10s);
        ASSERT_TRUE(first);
        EXPECT_TRUE(handle.running->load());

        SensorCollectorHandle moved = std::move(handle);  // a moved-from handle clears nothing
        EXPECT_TRUE(moved.running->load());
    }
    EXPECT_TRUE(logs.wait_for("Background sensor collector worker stopped"));
    // The disk period was raised to the floor: only the set-up built the drive list.
    EXPECT_EQ(system->drive_collects, 1);
}
