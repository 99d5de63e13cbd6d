#include "support/sensor_fakes.h"

namespace vorix::test {
namespace {

using namespace vorix::sensors;

struct Processor : cpu::ProcessorReader {
    FakeSystem& s;
    explicit Processor(FakeSystem& s) : s(s) {}
    std::vector<cpu::ProcessorTimes> read_times() override { ++s.times_reads; return s.times; }
    std::vector<std::uint32_t> read_mhz() override { return s.mhz; }
    std::string read_brand() override { return s.brand; }
    std::vector<std::uint8_t> read_core_records() override { return s.core_records; }
};
struct Memory : MemoryReader {
    FakeSystem& s;
    explicit Memory(FakeSystem& s) : s(s) {}
    std::optional<MemoryStatus> read() override { ++s.memory_reads; return s.memory; }
};
struct Interfaces : network::InterfaceReader {
    FakeSystem& s;
    explicit Interfaces(FakeSystem& s) : s(s) {}
    std::vector<network::InterfaceRow> read() override { ++s.interface_reads; return s.interfaces; }
};
struct Echo : network::EchoSender {
    FakeSystem& s;
    explicit Echo(FakeSystem& s) : s(s) {}
    network::EchoReply send_echo(const network::Ipv4&, std::span<const std::uint8_t> payload,
                                 std::uint32_t timeout_ms) override {
        ++s.echo_calls;
        s.now += s.echo_delay;
        s.echo_payloads.emplace_back(payload.begin(), payload.end());
        s.echo_timeouts.push_back(timeout_ms);
        return s.echo;
    }
};
struct Ticks : uptime::TickSource {
    FakeSystem& s;
    explicit Ticks(FakeSystem& s) : s(s) {}
    std::uint64_t tick_count_ms() override { ++s.tick_reads; return s.tick_ms; }
};
struct Power : power::PowerStatusReader {
    FakeSystem& s;
    explicit Power(FakeSystem& s) : s(s) {}
    std::optional<power::PowerStatus> read() override { ++s.power_reads; return s.power_status; }
};
struct Displays : monitors::DisplayReader {
    FakeSystem& s;
    explicit Displays(FakeSystem& s) : s(s) {}
    std::vector<monitors::DisplayRecord> read() override { ++s.display_reads; return s.displays; }
};
struct Clock : manager::CollectorClock {
    FakeSystem& s;
    explicit Clock(FakeSystem& s) : s(s) {}
    void sleep_for(std::chrono::milliseconds d) override {
        s.now += d;
        s.slept_ms += static_cast<std::uint64_t>(d.count());
        if (s.on_sleep) s.on_sleep();
    }
    std::chrono::steady_clock::time_point now() override { return s.now; }
};
struct Temperature : cpu::TemperatureReader {
    FakeSystem& s;
    explicit Temperature(FakeSystem& s) : s(s) {}
    SensorValue<float> read() override { ++s.temperature_reads; return s.temperature; }
};
struct Gpu : gpu::GpuSource {
    FakeSystem& s;
    explicit Gpu(FakeSystem& s) : s(s) {}
    void init_nvml() override { ++s.nvml_inits; }
    gpu::IntelGpuInfo query_intel_gpu_info() override { ++s.intel_queries; return s.intel; }
    gpu::NvidiaGpuInfo sample_nvidia_gpu() override { ++s.nvidia_samples; return s.nvidia; }
};
struct Processes : processes::RankingsSource {
    FakeSystem& s;
    explicit Processes(FakeSystem& s) : s(s) {}
    void refresh() override {
        ++s.process_refreshes;
        s.processes_seen = s.processes_running;
    }
    processes::ProcessRankings build_rankings(std::size_t) override { ++s.rankings_builds; return s.rankings(); }
};
struct Drives : DriveListSource {
    FakeSystem& s;
    explicit Drives(FakeSystem& s) : s(s) {}
    std::vector<disk::DriveInfo> collect_drives() override { ++s.drive_collects; return s.drives; }
};

template <class T>
void put(std::vector<std::uint8_t>& buffer, std::size_t offset, T value) {
    std::memcpy(buffer.data() + offset, &value, sizeof(T));
}

}  // namespace

manager::CollectorReaders fake_readers(FakeSystem& s) {
    manager::CollectorReaders r;
    r.processor = std::make_unique<Processor>(s);
    r.memory = std::make_unique<Memory>(s);
    r.interfaces = std::make_unique<Interfaces>(s);
    r.echo = std::make_unique<Echo>(s);
    r.ticks = std::make_unique<Ticks>(s);
    r.power_status = std::make_unique<Power>(s);
    r.displays = std::make_unique<Displays>(s);
    r.clock = std::make_unique<Clock>(s);
    r.cpu_temperature = std::make_unique<Temperature>(s);
    r.gpu = std::make_unique<Gpu>(s);
    r.processes = std::make_unique<Processes>(s);
    r.make_drive_source = [&s] {
        ++s.drive_sources_made;
        return std::make_unique<Drives>(s);
    };
    return r;
}

std::vector<std::uint8_t> core_record_buffer(const std::vector<FakeCore>& cores) {
    std::vector<std::uint8_t> buffer;
    for (const auto& core : cores) {
        const std::size_t at = buffer.size();
        const std::size_t size = cpu::kGroupMaskOffset + cpu::kGroupAffinitySize * std::max<std::size_t>(core.groups.size(), 1);
        buffer.resize(at + size, 0);
        put<std::uint32_t>(buffer, at, cpu::kRelationProcessorCore);
        put<std::uint32_t>(buffer, at + 4, static_cast<std::uint32_t>(size));
        buffer[at + cpu::kEfficiencyClassOffset] = core.efficiency_class;
        put<std::uint16_t>(buffer, at + cpu::kGroupCountOffset, static_cast<std::uint16_t>(core.groups.size()));
        for (std::size_t g = 0; g < core.groups.size(); ++g) {
            const std::size_t mask_at = at + cpu::kGroupMaskOffset + g * cpu::kGroupAffinitySize;
            put<std::uint64_t>(buffer, mask_at, core.groups[g].second);
            put<std::uint16_t>(buffer, mask_at + 8, core.groups[g].first);
        }
    }
    return buffer;
}

void append_other_record(std::vector<std::uint8_t>& buffer, std::uint32_t relationship, std::uint32_t size) {
    const std::size_t at = buffer.size();
    buffer.resize(at + size, 0xAB);
    put<std::uint32_t>(buffer, at, relationship);
    put<std::uint32_t>(buffer, at + 4, size);
}

}  // namespace vorix::test
