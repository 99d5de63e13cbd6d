// The full-window panel every frame draws into.
#include <imgui.h>

#include "app/app.h"
#include "ui/frame_context.h"
#include "ui/hud/hud.h"
#include "ui/widgets/process_kill_modal.h"
#include "ui/widgets/smart_detail.h"

namespace vorix::app {

namespace {
constexpr float kFullscreenInset = 16.0f;
}

bool draw_central_panel(AppState& state, float opacity, platform::windows::FrameContext& frame) {
    if (state.hidden_to_tray) return false;
    const auto rect = frame.screen_rect();
    ImGui::SetNextWindowPos(ImVec2(rect.min.x, rect.min.y));
    ImGui::SetNextWindowSize(ImVec2(rect.width(), rect.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                             ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                             ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##central_panel", nullptr, kPanelFlags);
    ImGui::PopStyleVar(3);

    // The HUD sends window commands and uploads textures through this frame.
    ui::ScopedFrameContext installed(frame);
    bool confirmed = false;
    if (state.show_setup && !state.config.window.selected_monitor_index) {
        // Only the setup screen while no monitor is chosen; it reports its OK in `confirmed`.
    } else {
        // The HUD in its content area: the screen less 16 points on every side.
        const auto content = rect.shrunk(kFullscreenInset);
        ImGui::SetCursorScreenPos(ImVec2(content.min.x, content.min.y));
        ImGui::BeginChild("##hud_content", ImVec2(std::max(content.width(), 1.0f), std::max(content.height(), 1.0f)),
                          false, ImGuiWindowFlags_NoBackground);
        ui::hud::draw_hud(state, opacity);
        ImGui::EndChild();
        // Over the HUD, each when open: the SMART window, the termination dialog, the setup screen.
        if (state.config.smart.enabled && state.smart_window_drive) ui::widgets::show_smart_window(state);
        ui::widgets::show_kill_modal(frame, state);
    }
    ImGui::End();
    return confirmed;
}

}  // namespace vorix::app
