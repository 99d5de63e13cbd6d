#include "sensors/cpu/topology.h"

#include "util/log.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace vorix::sensors::cpu {
namespace {

constexpr const char* kLogTarget = "vorix_system_monitor::sensors::cpu::topology";

template <class T>
T load(std::span<const std::uint8_t> bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

struct CoreRecord {
    std::uint8_t efficiency_class = 0;
    std::vector<std::uint64_t> logical_ids;
};

}  // namespace

CpuTopology parse_core_records(std::span<const std::uint8_t> buffer) {
    std::vector<CoreRecord> cores;
    std::set<std::uint8_t> classes;
    std::size_t offset = 0;
    while (offset + kRecordHeaderSize <= buffer.size()) {
        const auto relationship = load<std::uint32_t>(buffer, offset);
        const auto size = load<std::uint32_t>(buffer, offset + 4);
        if (size == 0 || size > buffer.size() - offset) break;
        const auto record = buffer.subspan(offset, size);
        offset += size;
        if (relationship != kRelationProcessorCore) continue;
        if (record.size() < kGroupMaskOffset) continue;  // too short to hold a processor record

        CoreRecord core;
        core.efficiency_class = record[kEfficiencyClassOffset];
        classes.insert(core.efficiency_class);
        const auto group_count = load<std::uint16_t>(record, kGroupCountOffset);
        for (std::size_t g = 0; g < group_count; ++g) {
            const std::size_t at = kGroupMaskOffset + g * kGroupAffinitySize;
            if (at + kGroupAffinitySize > record.size()) break;
            const auto mask = load<std::uint64_t>(record, at);
            const auto group = load<std::uint16_t>(record, at + 8);
            for (unsigned bit = 0; bit < 64; ++bit) {
                if (mask & (std::uint64_t{1} << bit)) core.logical_ids.push_back(bit + 64ull * group);
            }
        }
        cores.push_back(std::move(core));
    }

    CpuTopology topology;
    topology.is_hybrid = classes.size() >= 2;
    for (std::size_t index = 0; index < cores.size(); ++index) {
        CoreKind kind = CoreKind::NonHybrid;
        if (topology.is_hybrid) {
            if (cores[index].efficiency_class != 0) {
                kind = CoreKind::PCore;
                ++topology.p_cores;
            } else {
                kind = CoreKind::ECore;
                ++topology.e_cores;
            }
        }
        for (const auto id : cores[index].logical_ids) {
            topology.logical_processors.push_back({id, index, kind});
        }
    }
    std::stable_sort(topology.logical_processors.begin(), topology.logical_processors.end(),
                     [](const LogicalProcessor& a, const LogicalProcessor& b) { return a.logical_id < b.logical_id; });
    topology.physical_cores = static_cast<std::uint32_t>(cores.size());
    topology.logical_count = static_cast<std::uint32_t>(topology.logical_processors.size());
    return topology;
}

CpuTopology detect_cpu_topology(ProcessorReader& reader) {
    const auto buffer = reader.read_core_records();
    if (buffer.empty()) return {};
    auto topology = parse_core_records(buffer);
    log::info(kLogTarget, "CPU Topology detected: is_hybrid={}, P-cores={}, E-cores={}, Physical={}, Logical={}",
              topology.is_hybrid, topology.p_cores, topology.e_cores, topology.physical_cores,
              topology.logical_count);
    return topology;
}

}  // namespace vorix::sensors::cpu
