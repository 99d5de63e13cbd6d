#include "sensors/cpu/cpu.h"

#include "util/log.h"

#include <algorithm>

namespace vorix::sensors::cpu {
namespace {

constexpr const char* kLogTarget = "vorix_system_monitor::sensors::cpu";

std::uint64_t since(std::uint64_t now, std::uint64_t before) { return now > before ? now - before : 0; }

std::string trim(const std::string& text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && blank(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::vector<float> core_loads(const std::vector<ProcessorTimes>& previous,
                              const std::vector<ProcessorTimes>& current) {
    std::vector<float> loads(current.size(), 0.0f);
    for (std::size_t i = 0; i < current.size() && i < previous.size(); ++i) {
        const auto idle = since(current[i].idle, previous[i].idle);
        const auto total = since(current[i].kernel, previous[i].kernel) + since(current[i].user, previous[i].user);
        if (total == 0) continue;
        const auto busy = total > idle ? total - idle : 0;
        loads[i] = std::clamp(static_cast<float>(static_cast<double>(busy) * 100.0 / static_cast<double>(total)),
                              0.0f, 100.0f);
    }
    return loads;
}

CpuList::CpuList(ProcessorReader& reader) : reader_(reader), brand_(reader.read_brand()) {}

void CpuList::refresh() {
    auto times = reader_.read_times();
    if (times.empty()) {
        // One failed read must not blank the panel: keep the last good record, and its sample
        // as the base of the next load. Logged once per run of failures.
        if (!read_failing_) log::warn(kLogTarget, "Processor times could not be read; keeping the last CPU reading");
        read_failing_ = true;
        return;
    }
    read_failing_ = false;
    const auto mhz = reader_.read_mhz();
    const auto loads = core_loads(previous_, times);
    cpus_.assign(times.size(), CpuEntry{});
    for (std::size_t i = 0; i < cpus_.size(); ++i) {
        cpus_[i].brand = brand_;
        cpus_[i].usage = loads[i];
        cpus_[i].frequency_mhz = i < mhz.size() ? mhz[i] : 0;
    }
    previous_ = std::move(times);
}

std::string cpu_brand(const std::vector<CpuEntry>& cpus) {
    if (cpus.empty()) return "Unknown CPU";
    return trim(cpus.front().brand);
}

CoreClassUsage core_class_usage(const std::vector<CpuEntry>& cpus, const CpuTopology& topology) {
    CoreClassUsage result;
    if (cpus.empty()) return result;  // both averages still loading, usage 0
    float total = 0.0f, p_sum = 0.0f, e_sum = 0.0f;
    std::uint32_t p_count = 0, e_count = 0;
    result.per_core_usage.reserve(cpus.size());
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        const float load = cpus[i].usage;
        result.per_core_usage.push_back(load);
        total += load;
        if (i >= topology.logical_processors.size()) continue;
        switch (topology.logical_processors[i].kind) {
            case CoreKind::PCore: p_sum += load; ++p_count; break;
            case CoreKind::ECore: e_sum += load; ++e_count; break;
            case CoreKind::NonHybrid: break;
        }
    }
    if (topology.is_hybrid) {
        result.p_core_usage = p_count ? SensorValue<float>::of(p_sum / static_cast<float>(p_count))
                                      : SensorValue<float>::error("P-cores not detected");
        result.e_core_usage = e_count ? SensorValue<float>::of(e_sum / static_cast<float>(e_count))
                                      : SensorValue<float>::error("E-cores not detected");
    } else {
        result.p_core_usage = SensorValue<float>::not_available();
        result.e_core_usage = SensorValue<float>::not_available();
    }
    result.usage = total / static_cast<float>(cpus.size());
    return result;
}

std::uint64_t average_frequency_mhz(const std::vector<CpuEntry>& cpus) {
    if (cpus.empty()) return 0;
    std::uint64_t sum = 0;
    for (const auto& cpu : cpus) sum += cpu.frequency_mhz;
    return sum / cpus.size();
}

CpuSnapshot collect_cpu_snapshot(const CpuTopology& topology, const std::vector<CpuEntry>& cpus,
                                 TemperatureReader& temperature) {
    CpuSnapshot snapshot;
    snapshot.brand = cpu_brand(cpus);
    auto usage = core_class_usage(cpus, topology);
    snapshot.per_core_usage = std::move(usage.per_core_usage);
    snapshot.p_core_usage = std::move(usage.p_core_usage);
    snapshot.e_core_usage = std::move(usage.e_core_usage);
    snapshot.usage = usage.usage;
    snapshot.frequency_mhz = average_frequency_mhz(cpus);
    snapshot.temperature = temperature.read();
    snapshot.topology = topology;
    snapshot.cpu_power = SensorValue<float>::not_available();
    return snapshot;
}

}  // namespace vorix::sensors::cpu
