// Feeds arbitrary device replies to the NVMe health log parser, with the device's claimed
// length both honest and taken from the input.
#include "sensors/disk/smart/nvme_health.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

using namespace vorix::sensors::disk;

namespace {
void check(const Result<smart::NvmeHealthLog, ProviderError>& r) {
    if (!r.ok()) {
        if (r.error().kind != ProviderError::Kind::Parse) __builtin_trap();
        return;
    }
    const auto& log = r.value();
    if (log.composite_kelvin == 0 || log.composite_kelvin > 550) __builtin_trap();
    if (!(log.composite_celsius >= -40.0f) || log.sensor_temperatures.size() > 8) __builtin_trap();
    if (log.health_status == HealthStatus::Unavailable) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    check(smart::parse_nvme_health_log(bytes, size));
    if (size >= 4) {
        uint32_t claimed = 0;
        std::memcpy(&claimed, data, 4);
        check(smart::parse_nvme_health_log(bytes.subspan(4), claimed));
    }
    return 0;
}
