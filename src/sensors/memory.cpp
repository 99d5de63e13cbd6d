#include "sensors/memory.h"

namespace vorix::sensors {
namespace {
constexpr float kBytesPerGiB = 1073741824.0f;
}

MemorySnapshot make_memory_snapshot(std::uint64_t total_bytes, std::uint64_t available_bytes) {
    MemorySnapshot m;
    m.total_bytes = total_bytes;
    m.available_bytes = available_bytes;
    m.used_bytes = total_bytes > available_bytes ? total_bytes - available_bytes : 0;
    m.usage_percent = total_bytes == 0
                          ? 0.0f
                          : static_cast<float>(m.used_bytes) / static_cast<float>(total_bytes) * 100.0f;
    m.total_gb = static_cast<float>(total_bytes) / kBytesPerGiB;
    m.used_gb = static_cast<float>(m.used_bytes) / kBytesPerGiB;
    m.available_gb = static_cast<float>(available_bytes) / kBytesPerGiB;
    return m;
}

}  // namespace vorix::sensors
