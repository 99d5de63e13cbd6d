// Cost of the collector's own work on a realistic machine shape: one complete snapshot (every
// group due, the ICMP wait excluded), an idle tick, and each reader's portable part.
#include "sensors/cpu/cpu.h"
#include "sensors/cpu/topology.h"
#include "sensors/manager.h"
#include "util/log.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace vorix::sensors;

namespace {

constexpr int kLogical = 16;  // 6 P-cores with two threads each and 4 E-cores

template <class T>
void put(std::vector<std::uint8_t>& b, std::size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}

std::vector<std::uint8_t> hybrid_records() {
    std::vector<std::uint8_t> b;
    unsigned bit = 0;
    const auto core = [&](std::uint8_t cls, unsigned threads) {
        const std::size_t at = b.size(), size = cpu::kGroupMaskOffset + cpu::kGroupAffinitySize;
        b.resize(at + size, 0);
        put<std::uint32_t>(b, at, cpu::kRelationProcessorCore);
        put<std::uint32_t>(b, at + 4, static_cast<std::uint32_t>(size));
        b[at + cpu::kEfficiencyClassOffset] = cls;
        put<std::uint16_t>(b, at + cpu::kGroupCountOffset, 1);
        std::uint64_t mask = 0;
        for (unsigned t = 0; t < threads; ++t) mask |= 1ull << bit++;
        put<std::uint64_t>(b, at + cpu::kGroupMaskOffset, mask);
    };
    for (int i = 0; i < 6; ++i) core(1, 2);
    for (int i = 0; i < 4; ++i) core(0, 1);
    return b;
}

// The system's answers; the reader adapters below hand them out.
struct Machine {
    std::vector<cpu::ProcessorTimes> times = std::vector<cpu::ProcessorTimes>(kLogical);
    std::vector<network::InterfaceRow> rows;
    std::uint64_t tick = 90061000;

    Machine() {
        const char* names[] = {"Ethernet", "Wi-Fi", "Loopback Pseudo-Interface 1", "vEthernet (WSL)",
                               "Bluetooth Network Connection", "Local Area Connection* 1", "Ethernet 2", "VPN"};
        for (const char* n : names) {
            network::InterfaceRow r;
            r.totals.name = n;
            r.totals.addresses = {network::Ipv4{192, 168, 1, 20}, network::Ipv6{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}};
            rows.push_back(r);
        }
        network::InterfaceRow filter = rows[0];
        filter.filter_layer = true;
        rows.push_back(filter);
    }
    // Counters move on every read, as on a live system.
    std::vector<cpu::ProcessorTimes> read_times() {
        for (std::size_t i = 0; i < times.size(); ++i) {
            times[i].idle += 80000 + i * 100;
            times[i].kernel += 100000;
            times[i].user += 50000;
        }
        return times;
    }
    std::vector<std::uint32_t> read_mhz() { return std::vector<std::uint32_t>(kLogical, 3600); }
    std::string read_brand() { return "12th Gen Intel(R) Core(TM) i7-12700K   "; }
    std::vector<network::InterfaceRow> network_rows() {
        for (auto& r : rows) {
            r.totals.received += 1234567;
            r.totals.transmitted += 23456;
        }
        return rows;
    }
    std::uint64_t tick_count_ms() { return tick += 1000; }
    std::optional<power::PowerStatus> power_read() { return power::PowerStatus{1, 8, 80, 0xFFFFFFFF}; }
    std::vector<monitors::DisplayRecord> display_read() {
        return {{true, u"\\\\.\\DISPLAY1", true, 2560, 1440, 144, true}, {true, u"\\\\.\\DISPLAY2", true, 1920, 1080, 60, false}};
    }
};

struct Interfaces : network::InterfaceReader {
    Machine& m;
    explicit Interfaces(Machine& m) : m(m) {}
    std::vector<network::InterfaceRow> read() override { return m.network_rows(); }
};
struct Power : power::PowerStatusReader {
    Machine& m;
    explicit Power(Machine& m) : m(m) {}
    std::optional<power::PowerStatus> read() override { return m.power_read(); }
};
struct Displays : monitors::DisplayReader {
    Machine& m;
    explicit Displays(Machine& m) : m(m) {}
    std::vector<monitors::DisplayRecord> read() override { return m.display_read(); }
};
struct ProcessorRef : cpu::ProcessorReader {
    Machine& m;
    explicit ProcessorRef(Machine& m) : m(m) {}
    std::vector<cpu::ProcessorTimes> read_times() { return m.read_times(); }
    std::vector<std::uint32_t> read_mhz() override { return m.read_mhz(); }
    std::string read_brand() override { return m.read_brand(); }
    std::vector<std::uint8_t> read_core_records() override { return hybrid_records(); }
};
struct MemoryRef : MemoryReader {
    std::optional<MemoryStatus> read() override { return MemoryStatus{32ull << 30, 17ull << 30}; }
};
struct EchoRef : network::EchoSender {
    network::EchoReply send_echo(const network::Ipv4&, std::span<const std::uint8_t>, std::uint32_t) override {
        return {true, true, 0, 1};  // the wait itself is left out
    }
};
struct TicksRef : uptime::TickSource {
    Machine& m;
    explicit TicksRef(Machine& m) : m(m) {}
    std::uint64_t tick_count_ms() override { return m.tick_count_ms(); }
};
struct NoSleep : manager::CollectorClock {
    void sleep_for(std::chrono::milliseconds) override {}
};
struct Rankings : processes::RankingsSource {
    processes::ProcessRankings build_rankings(std::size_t n) override {
        processes::ProcessRankings r;
        for (std::size_t i = 0; i < n; ++i) {
            processes::ProcessEntry e;
            e.pid = static_cast<std::uint32_t>(1000 + i);
            e.name = "process_with_a_longish_name.exe";
            r.by_cpu.push_back(e);
            r.by_dgpu.push_back(e);
            r.by_igpu.push_back(e);
        }
        return r;
    }
};
struct Drives : DriveListSource {
    std::vector<disk::DriveInfo> collect_drives() override {
        std::vector<disk::DriveInfo> d(5);
        for (auto& x : d) x.name = x.mount_point = "C:\\";
        return d;
    }
};

manager::CollectorReaders readers(Machine& m) {
    vorix::log::set_filter("warn");  // the set-up's topology line would interleave with the table
    manager::CollectorReaders r;
    r.processor = std::make_unique<ProcessorRef>(m);
    r.memory = std::make_unique<MemoryRef>();
    r.interfaces = std::make_unique<Interfaces>(m);
    r.echo = std::make_unique<EchoRef>();
    r.ticks = std::make_unique<TicksRef>(m);
    r.power_status = std::make_unique<Power>(m);
    r.displays = std::make_unique<Displays>(m);
    r.clock = std::make_unique<NoSleep>();
    r.processes = std::make_unique<Rankings>();
    r.make_drive_source = [] { return std::make_unique<Drives>(); };
    return r;
}

// Every group due on every tick: the cost of one complete snapshot.
void BM_CompleteSnapshot(benchmark::State& state) {
    Machine m;
    manager::SensorCollector collector("127.0.0.1", {0, 0, 0, 0, 0}, readers(m));
    collector.set_up();
    for (auto _ : state) benchmark::DoNotOptimize(collector.tick());
}
BENCHMARK(BM_CompleteSnapshot);

// A snapshot for the CPU/memory/network/status groups at the default periods.
void BM_DefaultSecondSnapshot(benchmark::State& state) {
    Machine m;
    manager::SensorCollector collector("127.0.0.1", {}, readers(m));
    collector.set_up();
    for (auto _ : state) {
        for (int i = 0; i < 19; ++i) collector.tick();
        benchmark::DoNotOptimize(collector.tick());
    }
}
BENCHMARK(BM_DefaultSecondSnapshot);

void BM_IdleTick(benchmark::State& state) {
    manager::CollectorSchedule schedule({1ull << 60, 1ull << 60, 1ull << 60, 1ull << 60, 1ull << 60});
    for (auto _ : state) benchmark::DoNotOptimize(schedule.advance());
}
BENCHMARK(BM_IdleTick);

void BM_TopologyParse(benchmark::State& state) {
    const auto records = hybrid_records();
    for (auto _ : state) benchmark::DoNotOptimize(cpu::parse_core_records(records));
}
BENCHMARK(BM_TopologyParse);

void BM_CpuRefreshAndSnapshot(benchmark::State& state) {
    Machine m;
    ProcessorRef processor(m);
    cpu::CpuList list(processor);
    const auto topology = cpu::parse_core_records(hybrid_records());
    cpu::TemperatureReader temperature;
    for (auto _ : state) {
        list.refresh();
        benchmark::DoNotOptimize(cpu::collect_cpu_snapshot(topology, list.cpus(), temperature));
    }
}
BENCHMARK(BM_CpuRefreshAndSnapshot);

void BM_NetworkRefreshAndSample(benchmark::State& state) {
    Machine m;
    EchoRef echo;
    network::NetworkSensor sensor(std::chrono::steady_clock::now());
    auto now = std::chrono::steady_clock::now();
    for (auto _ : state) {
        now += std::chrono::seconds(1);
        sensor.update(network::select_interfaces(m.network_rows()), now);
        benchmark::DoNotOptimize(sensor.sample(echo, "127.0.0.1"));
    }
}
BENCHMARK(BM_NetworkRefreshAndSample);

void BM_StatusGroup(benchmark::State& state) {
    Machine m;
    Power power(m);
    Displays displays(m);
    TicksRef ticks(m);
    uptime::BootClock boot;
    for (auto _ : state) {
        benchmark::DoNotOptimize(power::read_battery(power));
        benchmark::DoNotOptimize(uptime::read_uptime(ticks, boot));
        benchmark::DoNotOptimize(monitors::collect_monitor_rates(displays));
    }
}
BENCHMARK(BM_StatusGroup);

void BM_MemoryAndPower(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(make_memory_snapshot(32ull << 30, 17ull << 30));
        benchmark::DoNotOptimize(power::combine_power_readings(SensorValue<float>::not_available(),
                                                              SensorValue<float>::of(120.5f)));
    }
}
BENCHMARK(BM_MemoryAndPower);

}  // namespace
