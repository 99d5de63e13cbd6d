// Feeds arbitrary SMART READ DATA replies to the ATA attribute parser. The bytes past 512 are
// the model text; the first four bytes also serve as the device's claimed length.
#include "sensors/disk/smart/ata_smart_attributes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

using namespace vorix::sensors::disk;
namespace ata = vorix::sensors::disk::smart::ata_smart;

namespace {
void check(const Result<ata::AtaSmartSummary, ProviderError>& r) {
    if (!r.ok()) {
        if (r.error().kind != ProviderError::Kind::Parse) __builtin_trap();
        return;
    }
    const auto& s = r.value();
    if (s.temperature_celsius && (*s.temperature_celsius < 1.0f || *s.temperature_celsius > 99.0f)) __builtin_trap();
    if (s.temperature_celsius.has_value() != s.raw_temperature.has_value()) __builtin_trap();
    if (s.remaining_life && (*s.remaining_life < 1 || *s.remaining_life > 100)) __builtin_trap();
    if (s.health_status == HealthStatus::Unavailable) __builtin_trap();
    // Sector counts are 16-bit: vendor data above them never counts.
    if (s.reallocated_sectors > 0xFFFF || s.pending_sectors > 0xFFFF || s.offline_uncorrectable > 0xFFFF)
        __builtin_trap();
    DiskHealthData d;
    ata::apply_summary(s, d);
    if (d.wear_percentage && *d.wear_percentage > 99) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::string_view model =
        size > 512 ? std::string_view(reinterpret_cast<const char*>(data) + 512, size - 512) : std::string_view();
    check(ata::parse_ata_smart_attributes(bytes, size, model));
    if (size >= 4) {
        uint32_t claimed = 0;
        std::memcpy(&claimed, data, 4);
        check(ata::parse_ata_smart_attributes(bytes.subspan(4), claimed, model));
    }
    return 0;
}
