#include "ui/hud/power_panel.h"

namespace vorix::ui::hud {

// Not drawn yet.
void draw_power_panel(const sensors::power::PowerInfo&) {}

}  // namespace vorix::ui::hud
