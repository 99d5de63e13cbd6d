#include "platform/windows/window_scale.h"

#include <cfloat>

namespace vorix::platform::windows {
float scale_for_dpi(unsigned dpi) { return dpi == 0 ? 1.0f : static_cast<float>(dpi) / 96.0f; }

float usable_scale(float scale) { return scale > 0.0f && scale <= 64.0f ? scale : 1.0f; }  // NaN fails both

void set_logical_display(ImGuiIO& io, float width, float height, float scale) {
    const float s = usable_scale(scale);
    io.DisplaySize = ImVec2(width / s, height / s);
    io.DisplayFramebufferScale = ImVec2(s, s);
}

ImVec2 to_logical(ImVec2 physical, float scale) {
    if (physical.x <= -FLT_MAX || physical.y <= -FLT_MAX) return physical;
    const float s = usable_scale(scale);
    return ImVec2(physical.x / s, physical.y / s);
}

}  // namespace vorix::platform::windows
