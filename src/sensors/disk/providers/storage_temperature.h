// The storage temperature query: STORAGE_PROPERTY_QUERY for the device (52) or adapter (51)
// temperature property, answered with a STORAGE_TEMPERATURE_DATA_DESCRIPTOR. Each provider
// judges the answer with its own limits and texts.
#pragma once

#include "sensors/disk/device_io.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorix::sensors::disk::providers {

struct TemperatureReply {
    bool ok = false;
    std::size_t bytes_returned = 0;  // clamped to the 512-byte reply buffer
    uint32_t win32_error = 0;        // the call's error; 0 after a successful call
    uint32_t version = 0;            // read with info_count
    uint32_t size = 0;
    std::optional<uint16_t> info_count;  // the call succeeded with at least 24 bytes
    std::optional<int16_t> temperature;  // and InfoCount is not 0 and at least 40 bytes came back
    uint16_t index = 0;                  // of the first entry, with the temperature
};

// Where the storage stack's reading counts as a drive's temperature, in °C (both ends in). The
// NVMe provider holds its health log's composite to the same window: a drive at 120 °C reads
// the same whichever of the two answers.
inline constexpr int kStorageTemperatureMin = 1;
inline constexpr int kStorageTemperatureMax = 149;
constexpr bool within_storage_window(float celsius) {
    return celsius >= kStorageTemperatureMin && celsius <= kStorageTemperatureMax;
}

// The 12 request bytes: PropertyId, PropertyStandardQuery, no additional parameters.
std::array<uint8_t, 12> temperature_query_request(uint32_t property_id);

TemperatureReply query_storage_temperature(device::Device& device, uint32_t property_id);

}  // namespace vorix::sensors::disk::providers
