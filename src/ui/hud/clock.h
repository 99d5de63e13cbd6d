// Body of the "CHRONOMETER" panel: analog face, digital time and date of the local clock.
#pragma once

namespace vorix::ui::hud {

void draw_clock();

}  // namespace vorix::ui::hud
