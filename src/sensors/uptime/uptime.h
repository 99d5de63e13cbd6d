// System uptime and boot time.
#pragma once

#include "sensors/uptime/types.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace vorix::sensors::uptime {

class TickSource {
public:
    virtual ~TickSource() = default;
    // Milliseconds since the system started.
    virtual std::uint64_t tick_count_ms() = 0;
};

// "1d 2h 3m" from a day on, "2h 3m 4s" from an hour on, else "3m 4s".
std::string uptime_text(std::uint64_t tick_ms);
// Local date and time "%Y-%m-%d %H:%M:%S" of an instant.
std::string local_time_text(std::chrono::system_clock::time_point when);

UptimeInfo make_uptime(std::uint64_t tick_ms, std::chrono::system_clock::time_point now);
UptimeInfo read_uptime(TickSource& ticks);

}  // namespace vorix::sensors::uptime
