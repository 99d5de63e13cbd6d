// Body of the power panel: CPU package, GPU and estimated total power rows.
#pragma once

#include "sensors/power/types.h"

namespace vorix::ui::hud {

void draw_power_panel(const sensors::power::PowerInfo& power);

}  // namespace vorix::ui::hud
