// Body of the "CALENDAR" panel: the local current month moved by the offset, whose header
// buttons change the offset. Weeks start on Sunday.
#pragma once

#include "ui/hud/local_time.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorix::ui::hud {

struct ShownMonth {
    std::int64_t year = 1970;
    std::uint32_t month = 1;  // 1-12

    bool operator==(const ShownMonth&) const = default;
};

// Today's month moved by `offset` months (negative: earlier), across years.
ShownMonth shown_month(std::int32_t today_year, std::uint32_t today_month, std::int32_t offset);

struct MonthLayout {
    std::uint32_t first_column = 0;  // weekday of the 1st, Sunday = 0
    std::uint32_t days = 30;

    bool operator==(const MonthLayout&) const = default;
};

// Where the month starts and how long it is. A month whose 1st cannot be formed (beyond the
// calendar's range of years) takes today's weekday and 30 days; a month whose following month
// cannot be formed has 30 days.
MonthLayout month_layout(ShownMonth shown, const LocalDateTime& today);

// Week rows of day numbers, 0 for an empty cell; at most 6 rows, the last one ending the month.
std::vector<std::array<std::uint32_t, 7>> month_weeks(const MonthLayout& layout);

// "2024年 03月".
std::string calendar_title(ShownMonth shown);

void draw_calendar(std::int32_t& calendar_month_offset);
// "◀", the title, "▶" and, while the offset is not 0, "今月".
void calendar_header(std::int32_t& calendar_month_offset, ShownMonth shown);

}  // namespace vorix::ui::hud
