// The local date and time the HUD's clock, calendar and compact lines show. The system clock
// in the operating system's time zone by default; tests put a fixed time in its place.
#pragma once

#include <cstdint>
#include <functional>

namespace vorix::ui::hud {

struct LocalDateTime {
    std::int32_t year = 1970;
    std::uint32_t month = 1;  // 1-12
    std::uint32_t day = 1;    // 1-31
    std::uint32_t hour = 0;   // 0-23
    std::uint32_t minute = 0;
    std::uint32_t second = 0;  // 0-59
    std::uint32_t nanos = 0;   // fraction of the second
    std::uint32_t weekday = 4;  // days since Sunday, 0-6

    bool operator==(const LocalDateTime&) const = default;
};

// A date and time with its weekday worked out (for fixed times in tests and tools).
LocalDateTime make_local_date_time(std::int32_t year, std::uint32_t month, std::uint32_t day,
                                   std::uint32_t hour = 0, std::uint32_t minute = 0,
                                   std::uint32_t second = 0, std::uint32_t nanos = 0);

// The operating system's current local time.
LocalDateTime system_local_time();

// What the panels read: the system's local time unless a source was set.
LocalDateTime current_local_time();

using LocalTimeSource = std::function<LocalDateTime()>;
// Replaces the source for the lifetime of the guard (UI thread only).
class ScopedLocalTimeSource {
public:
    explicit ScopedLocalTimeSource(LocalTimeSource source);
    ~ScopedLocalTimeSource();
    ScopedLocalTimeSource(const ScopedLocalTimeSource&) = delete;
    ScopedLocalTimeSource& operator=(const ScopedLocalTimeSource&) = delete;

private:
    LocalTimeSource previous_;
};

}  // namespace vorix::ui::hud
