// Processor topology: which logical processors belong to performance and efficiency cores.
#pragma once

#include "sensors/cpu/readers.h"
#include "sensors/cpu/types.h"

#include <cstdint>
#include <span>

namespace vorix::sensors::cpu {

// Layout of the processor-core records (little endian): Relationship u32 @0, Size u32 @4,
// EfficiencyClass u8 @9, GroupCount u16 @30, GROUP_AFFINITY[GroupCount] @32, each 16 bytes
// holding the 64-bit Mask @0 and the Group u16 @8.
inline constexpr std::uint32_t kRelationProcessorCore = 0;
inline constexpr std::size_t kRecordHeaderSize = 8;
inline constexpr std::size_t kEfficiencyClassOffset = 9;
inline constexpr std::size_t kGroupCountOffset = 30;
inline constexpr std::size_t kGroupMaskOffset = 32;
inline constexpr std::size_t kGroupAffinitySize = 16;

// Walks a record buffer into a topology. A record whose size is 0 or runs past the buffer
// ends the walk; masks past a record's end are not read. Logs nothing.
CpuTopology parse_core_records(std::span<const std::uint8_t> buffer);

// Reads the records once and logs the result; an unreadable buffer gives the empty topology.
CpuTopology detect_cpu_topology(ProcessorReader& reader);

}  // namespace vorix::sensors::cpu
