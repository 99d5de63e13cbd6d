// Parser of the NVMe SMART / Health Information log page (log identifier 02h).
#pragma once

#include "sensors/disk/records.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorix::sensors::disk::smart {

inline constexpr std::size_t kNvmeHealthLogSize = 512;

struct NvmeHealthLog {
    std::vector<float> sensor_temperatures;  // valid ones of sensors 1..8, °C, in sensor order
    float composite_celsius = 0.0f;          // never below -40.0
    uint16_t composite_kelvin = 0;           // 1..550
    HealthStatus health_status = HealthStatus::Healthy;  // never Unavailable
    uint8_t critical_warning = 0;
    uint8_t available_spare = 0;
    uint8_t available_spare_threshold = 0;
    uint8_t percentage_used = 0;  // may exceed 100

    bool operator==(const NvmeHealthLog&) const = default;
};

// Kelvin to °C in single precision (K + -273.15f), raised to -40.0 when lower.
float nvme_kelvin_to_celsius(uint16_t kelvin);

// `length` is the byte count the device reported; it is clamped to the buffer, so any length
// is safe. Fails with a Parse error when fewer than 512 bytes are usable or the composite
// temperature is 0 K or above 550 K.
Result<NvmeHealthLog, ProviderError> parse_nvme_health_log(std::span<const uint8_t> buffer, std::size_t length);
inline Result<NvmeHealthLog, ProviderError> parse_nvme_health_log(std::span<const uint8_t> buffer) {
    return parse_nvme_health_log(buffer, buffer.size());
}

}  // namespace vorix::sensors::disk::smart
