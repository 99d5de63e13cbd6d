// System uptime and boot time.
#pragma once

#include "sensors/uptime/types.h"

#include <chrono>
#include <cstdint>
#include <optional>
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

// The boot instant, worked out once from one reading of both clocks, so that it holds still
// between readings: the two clocks are read a moment apart and the tick count moves in steps,
// which would otherwise shift it by a second now and then. It is worked out again only when
// the wall clock moved against the tick count by more than kTolerance (the clock was set).
class BootClock {
public:
    static constexpr std::chrono::seconds kTolerance{2};
    std::chrono::system_clock::time_point boot_time(std::uint64_t tick_ms, std::chrono::system_clock::time_point now);

private:
    std::optional<std::chrono::system_clock::time_point> boot_;
};

UptimeInfo make_uptime(std::uint64_t tick_ms, std::chrono::system_clock::time_point now, BootClock& boot);
UptimeInfo read_uptime(TickSource& ticks, BootClock& boot);

}  // namespace vorix::sensors::uptime
