// The HUD's content area: drawn into the current toolkit window once per frame from the
// application state, with the frame's opacity (already bounded to 0.1..1.0).
#pragma once

namespace vorix::app {
struct AppState;
}

namespace vorix::ui {

void draw_hud(app::AppState& state, float opacity);

}  // namespace vorix::ui
