// Parser of the 512-byte block that an ATA drive returns for SMART READ DATA (B0h/D0h).
#pragma once

#include "sensors/disk/records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorix::sensors::disk::smart::ata_smart {

inline constexpr std::size_t kSmartDataSize = 512;
inline constexpr std::size_t kAttributeTableOffset = 2;
inline constexpr std::size_t kAttributeEntrySize = 12;
inline constexpr std::size_t kAttributeCount = 30;

// One 12-byte entry of the attribute table.
struct AtaSmartAttribute {
    uint8_t id = 0;  // 0 marks an empty slot
    uint16_t flags = 0;
    uint8_t current = 0;
    uint8_t worst = 0;
    std::array<uint8_t, 6> raw{};  // raw[0] least significant
    uint8_t reserved = 0;

    // The count of a sector counter (5, 197, 198): the low 16 bits of the raw value. Drives keep
    // the count there and may keep vendor data in the bytes above it.
    uint16_t sector_count() const;
};

struct AtaSmartSummary {
    std::optional<float> temperature_celsius;  // whole number 1..99
    std::optional<uint32_t> raw_temperature;
    std::optional<uint8_t> temperature_attribute;  // 194, 190 or 231
    std::optional<uint8_t> remaining_life;         // 1..100
    uint64_t reallocated_sectors = 0;               // attribute 5, its sector count
    uint64_t pending_sectors = 0;                   // attribute 197, its sector count
    uint64_t offline_uncorrectable = 0;             // attribute 198, its sector count
    HealthStatus health_status = HealthStatus::Healthy;  // never Unavailable

    bool operator==(const AtaSmartSummary&) const = default;
};

// Entry i (0..29) of a block of at least 362 bytes.
AtaSmartAttribute read_attribute(std::span<const uint8_t> block, std::size_t index);

// Whether the model names a Seagate drive: "SEAGATE" anywhere (ASCII case-insensitive), or a
// model text that begins with the capitals "ST".
bool is_seagate_model(std::string_view model);

// `length` is the byte count the device reported; it is clamped to the buffer. Fails with a
// Parse error when fewer than 512 bytes are usable or every attribute slot is empty.
Result<AtaSmartSummary, ProviderError> parse_ata_smart_attributes(std::span<const uint8_t> buffer, std::size_t length,
                                                                  std::string_view model);

// The shared mapping of a summary into a provider's result: temperature, raw temperature,
// the one-value sensor list, wear (100 - remaining life), health; no critical warning.
void apply_summary(const AtaSmartSummary& summary, DiskHealthData& out);

}  // namespace vorix::sensors::disk::smart::ata_smart
