#include "ui/central_panel.h"

#include "ui/frame_context.h"
#include "ui/hud/layout_rules.h"
#include "ui/hud/window_frame.h"
#include "ui/setup/setup_screen.h"
#include "ui/toolkit/layout.h"
#include "ui/widgets/process_kill_modal.h"
#include "ui/widgets/smart_detail.h"

namespace vorix::ui {

namespace tk = toolkit;

bool draw_central_panel(app::AppState& state, float opacity, platform::windows::FrameContext& frame) {
    if (state.hidden_to_tray) return false;
    tk::CentralPanel panel;
    // The HUD sends window commands and uploads textures through this frame.
    ScopedFrameContext installed(frame);
    bool apply = false;
    if (state.show_setup && !state.config.window.selected_monitor_index) {
        setup::show_setup_screen(state, opacity, apply);
        return apply;
    }
    if (state.config.window.fullscreen) {
        const tk::Rect content = tk::screen_rect();
        const float inset = hud::kFullscreenInset;
        tk::ChildAt area("##hud_content", tk::Rect{ImVec2(content.min.x + inset, content.min.y + inset),
                                                  ImVec2(content.max.x - inset, content.max.y - inset)});
        hud::hud_content_closure(state, opacity);
    } else {
        hud::draw_hud_window_frame(state, opacity);
    }
    // Over the HUD, in this order, each when open.
    if (state.config.smart.enabled && state.smart_window_drive) widgets::show_smart_window(state);
    widgets::show_kill_modal(frame, state);
    if (state.show_setup) setup::show_setup_screen(state, opacity, apply);
    return apply;
}

}  // namespace vorix::ui
