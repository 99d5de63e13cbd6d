// Feeds arbitrary file contents to the report reader. Whatever it accepts holds only finite
// numbers and at most 26 distinct, non-control letters per disk, and writes back to a document
// that reads as the same report.
#include "sensors/disk/drive_letter.h"
#include "sensors/disk/records.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vorix::sensors::disk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto r = DiskSensorReport::deserialize(text);
    if (!r.ok()) return 0;
    for (const auto& d : r->disks) {
        for (float t : d.temperature_sensors)
            if (!std::isfinite(t)) __builtin_trap();
        if (d.temperature_celsius && !std::isfinite(*d.temperature_celsius)) __builtin_trap();
        for (const auto& p : d.provider_diagnostics)
            if (p.temperature_c && !std::isfinite(*p.temperature_c)) __builtin_trap();
        if (d.drive_letters.size() > 26) __builtin_trap();
        for (std::size_t i = 0; i < d.drive_letters.size(); ++i) {
            const char32_t l = d.drive_letters[i];
            if (l < 0x20 || (l >= 0x7F && l <= 0x9F)) __builtin_trap();
            for (std::size_t j = 0; j < i; ++j)
                if (ascii_upper(d.drive_letters[j]) == ascii_upper(l)) __builtin_trap();
        }
    }

    const std::string written = r->serialize();
    const auto again = DiskSensorReport::deserialize(written);
    if (!again.ok()) __builtin_trap();
    if (again->serialize() != written) __builtin_trap();
    return 0;
}
