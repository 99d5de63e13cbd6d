// The sensor collector: one background thread that refreshes each sensor group on its own
// period and sends a complete SensorSnapshot whenever at least one group fell due.
#pragma once

#include "sensors/cpu/readers.h"
#include "sensors/drive_list_source.h"
#include "sensors/gpu/source.h"
#include "sensors/memory.h"
#include "sensors/monitors/monitor_rates.h"
#include "sensors/network/network.h"
#include "sensors/power/power.h"
#include "sensors/processes/source.h"
#include "sensors/snapshot.h"
#include "sensors/uptime/uptime.h"
#include "util/channel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorix::sensors::manager {

// Group periods in milliseconds, named because call sites list them in different orders.
struct CollectorIntervals {
    std::uint64_t cpu_ms = 1000;  // CPU and GPU
    std::uint64_t memory_ms = 1000;
    std::uint64_t network_ms = 1000;
    std::uint64_t disk_ms = 300000;
    std::uint64_t process_ms = 1500;
};

inline constexpr std::uint64_t kTickMs = 50;
inline constexpr std::uint64_t kStatusPeriodMs = 1000;
inline constexpr std::size_t kRankingCount = 15;

struct DueGroups {
    bool cpu = false;
    bool memory = false;
    bool network = false;
    bool disk = false;
    bool process = false;
    bool status = false;  // battery, uptime, monitor list

    bool any() const { return cpu || memory || network || disk || process || status; }
    bool operator==(const DueGroups&) const = default;
};

// Six counters advanced by a fixed 50 ms per tick, whatever time really passed; a due
// group's counter restarts from 0.
class CollectorSchedule {
public:
    explicit CollectorSchedule(CollectorIntervals intervals) : intervals_(intervals) {}
    DueGroups advance();

private:
    CollectorIntervals intervals_;
    std::uint64_t cpu_ = 0, memory_ = 0, network_ = 0, disk_ = 0, process_ = 0, status_ = 0;
};

// Sleeping and the monotonic time, replaceable in tests.
class CollectorClock {
public:
    virtual ~CollectorClock() = default;
    virtual void sleep_for(std::chrono::milliseconds duration);
    virtual std::chrono::steady_clock::time_point now();
};

// Everything the collector reads through. A member left empty is filled in with a reader that
// finds nothing.
struct CollectorReaders {
    std::unique_ptr<cpu::ProcessorReader> processor;
    std::unique_ptr<MemoryReader> memory;
    std::unique_ptr<network::InterfaceReader> interfaces;
    std::unique_ptr<network::EchoSender> echo;
    std::unique_ptr<uptime::TickSource> ticks;
    std::unique_ptr<power::PowerStatusReader> power_status;
    std::unique_ptr<monitors::DisplayReader> displays;
    std::unique_ptr<CollectorClock> clock;

    std::unique_ptr<cpu::TemperatureReader> cpu_temperature;
    std::unique_ptr<gpu::GpuSource> gpu;
    std::unique_ptr<processes::RankingsSource> processes;
    // Runs on the collector thread during its set-up (building the disk sensor may block).
    std::function<std::unique_ptr<DriveListSource>()> make_drive_source;
};

// Every reader the program runs on this system (on Windows all of them, the process, GPU and
// drive readers included; elsewhere none).
CollectorReaders platform_readers();

// The collector's state and work, without the thread and the sleeping: tests drive it tick by
// tick.
class SensorCollector {
public:
    SensorCollector(std::string ping_target, CollectorIntervals intervals, CollectorReaders readers);
    ~SensorCollector();
    SensorCollector(const SensorCollector&) = delete;
    SensorCollector& operator=(const SensorCollector&) = delete;

    // Opens the readers, takes first readings, pauses 200 ms.
    void set_up();
    // One tick after its sleep: advances the counters, refreshes the due groups and builds a
    // snapshot when at least one fell due.
    std::optional<SensorSnapshot> tick();
    const DueGroups& last_due() const { return last_due_; }
    CollectorClock& clock() { return *readers_.clock; }

private:
    struct State;
    SensorSnapshot build_snapshot();

    std::string ping_target_;
    CollectorSchedule schedule_;
    CollectorReaders readers_;
    std::unique_ptr<State> state_;
    DueGroups last_due_;
};

// The thread body: set-up, then a tick every 50 ms until the flag is cleared or the receiver
// is gone.
void run_sensor_collector(util::Sender<SensorSnapshot> sender, std::string ping_target,
                          std::shared_ptr<std::atomic<bool>> running, CollectorIntervals intervals,
                          CollectorReaders readers);

// The application's end of the collector. Releasing it clears the running flag.
class SensorCollectorHandle {
public:
    SensorCollectorHandle(util::Receiver<SensorSnapshot> receiver, std::shared_ptr<std::atomic<bool>> running)
        : snapshot_receiver(std::move(receiver)), running(std::move(running)) {}
    SensorCollectorHandle(SensorCollectorHandle&&) noexcept = default;
    SensorCollectorHandle& operator=(SensorCollectorHandle&& other) noexcept;
    SensorCollectorHandle(const SensorCollectorHandle&) = delete;
    SensorCollectorHandle& operator=(const SensorCollectorHandle&) = delete;
    ~SensorCollectorHandle() { stop(); }

    util::Receiver<SensorSnapshot> snapshot_receiver;
    std::shared_ptr<std::atomic<bool>> running;

private:
    void stop() {
        if (running) running->store(false);
    }
};

// Creates the channel and the flag and starts the detached collector thread. The disk period
// is raised to at least config::kMinDiskIntervalMs.
SensorCollectorHandle start_sensor_collector(std::string ping_target, CollectorIntervals intervals,
                                             CollectorReaders readers);

}  // namespace vorix::sensors::manager
