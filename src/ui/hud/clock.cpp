#include "ui/hud/clock.h"

namespace vorix::ui::hud {

// Not drawn yet.
void draw_clock() {}

}  // namespace vorix::ui::hud
