#include "ui/hud/calendar.h"

namespace vorix::ui::hud {

// Not drawn yet.
void draw_calendar(std::int32_t& calendar_month_offset) { (void)calendar_month_offset; }

}  // namespace vorix::ui::hud
