// The body of the full-window panel that every frame draws: nothing while hidden to the tray,
// the setup screen alone while no monitor has been chosen, otherwise the HUD (fullscreen or in
// its windowed frame) with the open overlays on top.
#pragma once

#include "state/state.h"
#include "platform/windows/window.h"

namespace vorix::ui {

// Returns true when the setup screen was confirmed with its OK button in this frame; the
// caller then applies the chosen monitor.
bool draw_central_panel(app::AppState& state, float opacity, platform::windows::FrameContext& frame);

}  // namespace vorix::ui
