// Feeds arbitrary bytes, as PowerShell's standard output, to the two start-up parsers: the
// letter map of the enumeration's fallback and the start-up SMART summary.
#include "sensors/disk/disk_sensor.h"
#include "sensors/disk/enumeration/enumeration.h"
#include "util/log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vorix::sensors::disk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        vorix::log::set_capture([](vorix::log::Level, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view output(reinterpret_cast<const char*>(data), size);

    for (const auto& [disk, letters] : enumeration::parse_letter_lines(output))
        for (const char letter : letters)
            if (letter >= 'a' && letter <= 'z') __builtin_trap();  // always upper-cased

    for (const auto& [letter, info] : smart::parse_startup_smart(output)) {
        if (info.health_level > 3) __builtin_trap();
        if (letter >= 'a' && letter <= 'z') __builtin_trap();
        static constexpr std::string_view kBuses[] = {"ATAPI", "USB", "RAID", "SATA", "NVMe", "Storage"};
        bool known = false;
        for (const auto bus : kBuses) known = known || info.bus_type == bus;
        if (!known) __builtin_trap();
    }
    return 0;
}
