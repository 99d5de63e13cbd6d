// Fake system readers for the sensor collector: one shared FakeSystem holds the inputs the
// readers return and counts the calls, so a test can change inputs after the readers were
// moved into the collector.
#pragma once

#include "sensors/cpu/topology.h"
#include "sensors/manager.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorix::sensors {
// Readable failures: the variant, then the number or the error text.
template <class T>
void PrintTo(const SensorValue<T>& v, std::ostream* os) {
    *os << v.text();
    if (v.is_error()) *os << " (" << v.error_text() << ")";
    if (v.has_value()) *os << " [" << +v.value() << "]";
}
}  // namespace vorix::sensors

namespace vorix::test {

struct FakeSystem {
    // inputs
    std::vector<sensors::cpu::ProcessorTimes> times;
    std::vector<std::uint32_t> mhz;
    std::string brand = "  Fake CPU 3000  ";
    std::vector<std::uint8_t> core_records;
    std::optional<sensors::MemoryStatus> memory = sensors::MemoryStatus{16ull << 30, 6ull << 30};
    std::vector<sensors::network::InterfaceRow> interfaces;
    sensors::network::EchoReply echo{true, true, 0, 3};
    std::chrono::milliseconds echo_delay{0};  // real time each echo takes
    std::uint64_t tick_ms = 3725000;
    std::optional<sensors::power::PowerStatus> power_status;
    std::vector<sensors::monitors::DisplayRecord> displays;
    sensors::SensorValue<float> temperature = sensors::SensorValue<float>::of(50.0f);
    sensors::gpu::NvidiaGpuInfo nvidia = sensors::gpu::NvidiaGpuInfo::absent();
    sensors::gpu::IntelGpuInfo intel;
    std::vector<sensors::disk::DriveInfo> drives;
    std::function<sensors::processes::ProcessRankings()> rankings = [] { return sensors::processes::ProcessRankings{}; };
    std::uint32_t processes_running = 0;  // what a refresh of the process table sees
    std::uint32_t processes_seen = 0;     // what the last refresh saw

    // clock
    std::chrono::steady_clock::time_point now{};
    std::uint64_t slept_ms = 0;
    std::function<void()> on_sleep;

    // call counts
    int times_reads = 0, memory_reads = 0, interface_reads = 0, echo_calls = 0, tick_reads = 0,
        power_reads = 0, display_reads = 0, temperature_reads = 0, nvml_inits = 0, intel_queries = 0,
        nvidia_samples = 0, process_refreshes = 0, rankings_builds = 0, drive_collects = 0,
        drive_sources_made = 0;
    std::vector<std::string> echo_payloads;
    std::vector<std::uint32_t> echo_timeouts;
};

sensors::manager::CollectorReaders fake_readers(FakeSystem& system);

// Builds a processor-core record buffer as the system's topology query lays it out.
struct FakeCore {
    std::uint8_t efficiency_class = 0;
    std::vector<std::pair<std::uint16_t, std::uint64_t>> groups;  // (group, mask)
};
std::vector<std::uint8_t> core_record_buffer(const std::vector<FakeCore>& cores);
// A record of another relationship kind, which the walk must skip.
void append_other_record(std::vector<std::uint8_t>& buffer, std::uint32_t relationship, std::uint32_t size);

}  // namespace vorix::test
