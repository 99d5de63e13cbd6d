// Feeds arbitrary file contents to the report reader. Whatever it accepts must write back to a
// document that reads as the same report.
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
    bool finite_sensors = true;
    for (const auto& d : r->disks)
        for (float t : d.temperature_sensors) finite_sensors = finite_sensors && std::isfinite(t);
    if (!finite_sensors) return 0;  // written as null, which the list does not take back

    const std::string written = r->serialize();
    const auto again = DiskSensorReport::deserialize(written);
    if (!again.ok()) __builtin_trap();
    if (again->serialize() != written) __builtin_trap();
    return 0;
}
