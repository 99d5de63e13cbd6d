// Body of the "CALENDAR" panel: the local current month moved by the offset, whose header
// buttons change the offset.
#pragma once

#include <cstdint>

namespace vorix::ui::hud {

void draw_calendar(std::int32_t& calendar_month_offset);

}  // namespace vorix::ui::hud
