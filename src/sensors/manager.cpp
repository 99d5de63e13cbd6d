#include "sensors/manager.h"

#include "config/widget_config.h"
#include "sensors/absent_readers.h"
#include "sensors/cpu/cpu.h"
#include "sensors/cpu/topology.h"
#include "util/log.h"
#include "util/thread_name.h"

#include <thread>
#include <utility>

namespace vorix::sensors::manager {
namespace {

constexpr const char* kLogTarget = "vorix_system_monitor::sensors::manager";

// Fills whatever was left empty with readers that find nothing.
void complete(CollectorReaders& r) {
    if (!r.processor) r.processor = std::make_unique<AbsentProcessorReader>();
    if (!r.memory) r.memory = std::make_unique<AbsentMemoryReader>();
    if (!r.interfaces) r.interfaces = std::make_unique<AbsentInterfaceReader>();
    if (!r.echo) r.echo = std::make_unique<AbsentEchoSender>();
    if (!r.ticks) r.ticks = std::make_unique<AbsentTickSource>();
    if (!r.power_status) r.power_status = std::make_unique<AbsentPowerStatusReader>();
    if (!r.displays) r.displays = std::make_unique<AbsentDisplayReader>();
    if (!r.clock) r.clock = std::make_unique<CollectorClock>();
    if (!r.cpu_temperature) r.cpu_temperature = std::make_unique<cpu::TemperatureReader>();
    if (!r.gpu) r.gpu = std::make_unique<gpu::GpuSource>();
    if (!r.processes) r.processes = std::make_unique<processes::RankingsSource>();
    if (!r.make_drive_source) r.make_drive_source = [] { return std::make_unique<DriveListSource>(); };
}

}  // namespace

DueGroups CollectorSchedule::advance() {
    const std::uint64_t status_before = status_;
    cpu_ += kTickMs;
    memory_ += kTickMs;
    network_ += kTickMs;
    disk_ += kTickMs;
    process_ += kTickMs;
    status_ += kTickMs;

    DueGroups due;
    due.cpu = cpu_ >= intervals_.cpu_ms;
    due.memory = memory_ >= intervals_.memory_ms;
    due.network = network_ >= intervals_.network_ms;
    due.disk = disk_ >= intervals_.disk_ms;
    due.process = process_ >= intervals_.process_ms;
    due.status = status_before >= kStatusPeriodMs - kTickMs;
    if (due.cpu) cpu_ = 0;
    if (due.memory) memory_ = 0;
    if (due.network) network_ = 0;
    if (due.disk) disk_ = 0;
    if (due.process) process_ = 0;
    if (due.status) status_ = 0;
    return due;
}

void CollectorClock::sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
std::chrono::steady_clock::time_point CollectorClock::now() { return std::chrono::steady_clock::now(); }

struct SensorCollector::State {
    State(cpu::ProcessorReader& processor, std::chrono::steady_clock::time_point created)
        : cpus(processor), network(created) {}

    cpu::CpuList cpus;
    MemoryStatus memory;
    std::vector<network::InterfaceTotals> interfaces;
    cpu::CpuTopology topology;
    gpu::IntelGpuInfo intel;
    network::NetworkSensor network;
    std::unique_ptr<DriveListSource> drive_source;
    std::vector<disk::DriveInfo> drives;
    power::BatteryInfo battery;
    uptime::BootClock boot;
    uptime::UptimeInfo uptime;
    processes::ProcessRankings rankings;
    std::vector<monitors::MonitorRate> monitors;
};

SensorCollector::SensorCollector(std::string ping_target, CollectorIntervals intervals, CollectorReaders readers)
    : ping_target_(std::move(ping_target)), schedule_(intervals), readers_(std::move(readers)) {
    complete(readers_);
}

SensorCollector::~SensorCollector() = default;

void SensorCollector::set_up() {
    auto& r = readers_;
    state_ = std::make_unique<State>(*r.processor, r.clock->now());
    auto& s = *state_;
    s.interfaces = network::select_interfaces(r.interfaces->read());

    s.topology = cpu::detect_cpu_topology(*r.processor);
    r.gpu->init_nvml();
    s.intel = r.gpu->query_intel_gpu_info();

    s.drive_source = r.make_drive_source();
    if (!s.drive_source) s.drive_source = std::make_unique<DriveListSource>();

    s.cpus.refresh();
    if (auto m = r.memory->read()) s.memory = *m;
    r.processes->refresh();
    s.interfaces = network::select_interfaces(r.interfaces->read());
    s.network.update(s.interfaces, r.clock->now());

    r.clock->sleep_for(std::chrono::milliseconds(200));

    s.drives = s.drive_source->collect_drives();
    s.battery = power::read_battery(*r.power_status);
    s.uptime = uptime::read_uptime(*r.ticks, s.boot);
    s.rankings = {};
    s.monitors = monitors::collect_monitor_rates(*r.displays);
}

std::optional<SensorSnapshot> SensorCollector::tick() {
    last_due_ = schedule_.advance();
    const DueGroups& due = last_due_;
    if (!due.any()) return std::nullopt;
    auto& r = readers_;
    auto& s = *state_;

    if (due.cpu) s.cpus.refresh();
    if (due.memory) {
        if (auto m = r.memory->read()) s.memory = *m;
    }
    if (due.network) {
        s.interfaces = network::select_interfaces(r.interfaces->read());
        s.network.update(s.interfaces, r.clock->now());
    }
    if (due.disk) s.drives = s.drive_source->collect_drives();
    if (due.process) {
        r.processes->refresh();
        s.rankings = r.processes->build_rankings(kRankingCount);
    }
    if (due.status) {
        s.battery = power::read_battery(*r.power_status);
        s.uptime = uptime::read_uptime(*r.ticks, s.boot);
        s.monitors = monitors::collect_monitor_rates(*r.displays);
    }
    return build_snapshot();
}

SensorSnapshot SensorCollector::build_snapshot() {
    auto& r = readers_;
    auto& s = *state_;
    SensorSnapshot snapshot;
    snapshot.cpu = cpu::collect_cpu_snapshot(s.topology, s.cpus.cpus(), *r.cpu_temperature);
    snapshot.memory = make_memory_snapshot(s.memory.total_bytes, s.memory.available_bytes);
    snapshot.gpu.nvidia = r.gpu->sample_nvidia_gpu();
    if (snapshot.gpu.nvidia.available) {
        snapshot.gpu.usage = snapshot.gpu.nvidia.usage;
    } else {
        snapshot.gpu.usage = s.intel.usage.value_or(0.0f);
    }
    snapshot.gpu.intel = s.intel;
    snapshot.network = s.network.sample(*r.echo, ping_target_);
    snapshot.power = power::combine_power_readings(snapshot.cpu.cpu_power, snapshot.gpu.nvidia.power_w);
    snapshot.drives = s.drives;
    snapshot.battery = s.battery;
    snapshot.uptime = s.uptime;
    snapshot.rankings = s.rankings;
    snapshot.monitors = s.monitors;
    return snapshot;
}

void run_sensor_collector(util::Sender<SensorSnapshot> sender, std::string ping_target,
                          std::shared_ptr<std::atomic<bool>> running, CollectorIntervals intervals,
                          CollectorReaders readers) {
    util::name_this_thread("sensor_collector");
    log::info(kLogTarget, "Background sensor collector worker started (Complete Suite with FPS & Power)");
    SensorCollector collector(std::move(ping_target), intervals, std::move(readers));
    collector.set_up();
    while (running->load()) {
        collector.clock().sleep_for(std::chrono::milliseconds(kTickMs));
        auto snapshot = collector.tick();
        // A snapshot whose receiver is gone is dropped and ends the collector.
        if (snapshot && !sender.send(std::move(*snapshot))) break;
    }
    log::info(kLogTarget, "Background sensor collector worker stopped");
}

SensorCollectorHandle& SensorCollectorHandle::operator=(SensorCollectorHandle&& other) noexcept {
    if (this != &other) {
        stop();
        snapshot_receiver = std::move(other.snapshot_receiver);
        running = std::move(other.running);
    }
    return *this;
}

SensorCollectorHandle start_sensor_collector(std::string ping_target, CollectorIntervals intervals,
                                             CollectorReaders readers) {
    intervals.disk_ms = config::disk_interval_with_floor(intervals.disk_ms);
    auto [sender, receiver] = util::make_channel<SensorSnapshot>();
    auto running = std::make_shared<std::atomic<bool>>(true);
    std::thread(run_sensor_collector, std::move(sender), std::move(ping_target), running, intervals,
                std::move(readers))
        .detach();
    return SensorCollectorHandle(std::move(receiver), std::move(running));
}

}  // namespace vorix::sensors::manager
