#include "renderer/framebuffer_scale.h"

namespace vorix::renderer {

void apply_framebuffer_scale(ImDrawData& d) {
    const ImVec2 s = d.FramebufferScale;
    if (s.x == 1.0f && s.y == 1.0f) return;
    for (int i = 0; i < d.CmdListsCount; ++i) {
        ImDrawList* list = d.CmdLists[i];
        for (ImDrawVert& v : list->VtxBuffer) {
            v.pos.x *= s.x;
            v.pos.y *= s.y;
        }
        // Clip rectangles are in display coordinates, DisplayPos included.
        for (ImDrawCmd& cmd : list->CmdBuffer) {
            cmd.ClipRect.x *= s.x;
            cmd.ClipRect.y *= s.y;
            cmd.ClipRect.z *= s.x;
            cmd.ClipRect.w *= s.y;
        }
    }
    d.DisplayPos = ImVec2(d.DisplayPos.x * s.x, d.DisplayPos.y * s.y);
    d.DisplaySize = ImVec2(d.DisplaySize.x * s.x, d.DisplaySize.y * s.y);
    d.FramebufferScale = ImVec2(1.0f, 1.0f);
}

}  // namespace vorix::renderer
