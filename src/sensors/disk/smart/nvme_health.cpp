#include "sensors/disk/smart/nvme_health.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorix::sensors::disk::smart {
namespace {

uint16_t le16(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Byte offsets in the log page.
constexpr std::size_t kCriticalWarning = 0;
constexpr std::size_t kCompositeTemperature = 1;
constexpr std::size_t kAvailableSpare = 3;
constexpr std::size_t kAvailableSpareThreshold = 4;
constexpr std::size_t kPercentageUsed = 5;
constexpr std::size_t kTemperatureSensor1 = 200;

}  // namespace

float nvme_kelvin_to_celsius(uint16_t kelvin) {
    const float c = static_cast<float>(kelvin) + -273.15f;
    return std::max(c, -40.0f);
}

Result<NvmeHealthLog, ProviderError> parse_nvme_health_log(std::span<const uint8_t> buffer, std::size_t length) {
    length = std::min(length, buffer.size());
    if (length < kNvmeHealthLogSize)
        return fail(ProviderError::parse(fmt::format("NVMe log buffer size too small: {} bytes (required 512)", length)));
    const auto page = buffer.first(kNvmeHealthLogSize);

    NvmeHealthLog log;
    log.critical_warning = page[kCriticalWarning];
    const uint16_t kelvin = le16(page, kCompositeTemperature);
    if (kelvin == 0 || kelvin > 550)
        return fail(ProviderError::parse(fmt::format("Invalid NVMe Kelvin temperature value: {} K", kelvin)));
    log.available_spare = page[kAvailableSpare];
    log.available_spare_threshold = page[kAvailableSpareThreshold];
    log.percentage_used = page[kPercentageUsed];

    for (std::size_t n = 0; n < 8; ++n) {
        const uint16_t k = le16(page, kTemperatureSensor1 + 2 * n);
        if (k >= 201 && k <= 549) log.sensor_temperatures.push_back(nvme_kelvin_to_celsius(k));
    }
    log.composite_celsius = nvme_kelvin_to_celsius(kelvin);
    log.composite_kelvin = kelvin;

    if (log.critical_warning != 0) log.health_status = HealthStatus::Critical;
    else if (log.available_spare <= log.available_spare_threshold || log.percentage_used >= 95)
        log.health_status = HealthStatus::Caution;
    else log.health_status = HealthStatus::Healthy;
    return log;
}

}  // namespace vorix::sensors::disk::smart
