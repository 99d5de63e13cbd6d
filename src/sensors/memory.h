// Physical memory figures.
#pragma once

#include "sensors/snapshot.h"

#include <cstdint>
#include <optional>

namespace vorix::sensors {

struct MemoryStatus {
    std::uint64_t total_bytes = 0;
    std::uint64_t available_bytes = 0;
};

class MemoryReader {
public:
    virtual ~MemoryReader() = default;
    // Physical total and available bytes; empty when the query fails.
    virtual std::optional<MemoryStatus> read() = 0;
};

// Used bytes never go below 0, even when available exceeds total.
MemorySnapshot make_memory_snapshot(std::uint64_t total_bytes, std::uint64_t available_bytes);

}  // namespace vorix::sensors
