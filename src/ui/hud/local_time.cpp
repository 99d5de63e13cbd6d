#include "ui/hud/local_time.h"
#include "util/time.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

namespace vorix::ui::hud {

namespace {

LocalTimeSource& source_slot() {
    static LocalTimeSource source;
    return source;
}

}  // namespace

LocalDateTime make_local_date_time(std::int32_t year, std::uint32_t month, std::uint32_t day,
                                   std::uint32_t hour, std::uint32_t minute,
                                   std::uint32_t second, std::uint32_t nanos) {
    namespace ch = std::chrono;
    LocalDateTime t{year, month, day, hour, minute, second, nanos, 0};
    if (year < int(ch::year::min()) || year > int(ch::year::max())) return t;
    const ch::year_month_day ymd{ch::year(year), ch::month(month), ch::day(day)};
    if (ymd.ok()) t.weekday = ch::weekday(ch::sys_days(ymd)).c_encoding();
    return t;
}

LocalDateTime system_local_time() {
    namespace ch = std::chrono;
    const auto now = ch::system_clock::now();
    const auto whole = ch::floor<ch::seconds>(now);
    const std::time_t secs = ch::system_clock::to_time_t(whole);
    const std::tm local = util::local_calendar_time(secs).value_or(std::tm{});
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = static_cast<std::uint32_t>(local.tm_mon + 1);
    t.day = static_cast<std::uint32_t>(local.tm_mday);
    t.hour = static_cast<std::uint32_t>(local.tm_hour);
    t.minute = static_cast<std::uint32_t>(local.tm_min);
    // A leap second shows as the last ordinary one.
    t.second = static_cast<std::uint32_t>(std::min(local.tm_sec, 59));
    t.nanos = static_cast<std::uint32_t>(ch::duration_cast<ch::nanoseconds>(now - whole).count());
    t.weekday = static_cast<std::uint32_t>(local.tm_wday);
    return t;
}

LocalDateTime current_local_time() {
    const LocalTimeSource& source = source_slot();
    return source ? source() : system_local_time();
}

ScopedLocalTimeSource::ScopedLocalTimeSource(LocalTimeSource source)
    : previous_(std::exchange(source_slot(), std::move(source))) {}

ScopedLocalTimeSource::~ScopedLocalTimeSource() { source_slot() = std::move(previous_); }

}  // namespace vorix::ui::hud
