// System uptime as shown by the HUD.
#pragma once

#include <cstdint>
#include <string>

namespace vorix::sensors::uptime {

struct UptimeInfo {
    std::string text;       // "1d 2h 3m", "2h 3m 4s" or "3m 4s"
    std::string boot_time;  // local time, "%Y-%m-%d %H:%M:%S"
    std::uint64_t seconds = 0;

    bool operator==(const UptimeInfo&) const = default;
};

}  // namespace vorix::sensors::uptime
