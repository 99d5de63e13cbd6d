#include "ui/hud/settings_controls.h"

namespace vorix::ui::hud {

// Not drawn yet.
void system_status_controls(app::AppState&, float, HudLayout) {}

}  // namespace vorix::ui::hud
