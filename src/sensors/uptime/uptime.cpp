#include "sensors/uptime/uptime.h"
#include "util/time.h"

#include <fmt/format.h>

#include <ctime>
#include <optional>

namespace vorix::sensors::uptime {

std::string uptime_text(std::uint64_t t) {
    const std::uint64_t s = t / 1000;
    const std::uint64_t days = t / 86400000;
    const std::uint64_t hours = (s % 86400) / 3600;
    const std::uint64_t minutes = (s % 3600) / 60;
    const std::uint64_t secs = s % 60;
    if (t >= 86400000) return fmt::format("{}d {}h {}m", days, hours, minutes);
    if (s % 86400 >= 3600) return fmt::format("{}h {}m {}s", hours, minutes, secs);
    return fmt::format("{}m {}s", minutes, secs);
}

std::string local_time_text(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    const std::optional<std::tm> fields = util::local_calendar_time(t);
    if (!fields) return {};
    const std::tm& local = *fields;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::chrono::system_clock::time_point BootClock::boot_time(std::uint64_t tick_ms,
                                                           std::chrono::system_clock::time_point now) {
    const auto estimate = now - std::chrono::milliseconds(static_cast<std::int64_t>(tick_ms));
    if (!boot_ || estimate - *boot_ > kTolerance || *boot_ - estimate > kTolerance) boot_ = estimate;
    return *boot_;
}

UptimeInfo make_uptime(std::uint64_t tick_ms, std::chrono::system_clock::time_point now, BootClock& boot) {
    UptimeInfo info;
    info.seconds = tick_ms / 1000;
    info.text = uptime_text(tick_ms);
    info.boot_time = local_time_text(std::chrono::floor<std::chrono::seconds>(boot.boot_time(tick_ms, now)));
    return info;
}

UptimeInfo read_uptime(TickSource& ticks, BootClock& boot) {
    return make_uptime(ticks.tick_count_ms(), std::chrono::system_clock::now(), boot);
}

}  // namespace vorix::sensors::uptime
