// Health verdict of one disk; the numeric values are stored and shown as health levels.
#pragma once

#include <cstdint>

namespace vorix::sensors::disk {

enum class HealthStatus : std::uint8_t { Healthy = 0, Caution = 1, Critical = 2, Unavailable = 3 };

}  // namespace vorix::sensors::disk
