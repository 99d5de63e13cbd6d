// Draw data in framebuffer pixels, for a back end that reads positions and clip rectangles as
// they are: Dear ImGui 1.86's Direct3D 12 back end sets its viewport from DisplaySize and its
// scissors from the clip rectangles unscaled, where the Vulkan one applies FramebufferScale
// itself.
#pragma once

#include <imgui.h>

namespace vorix::renderer {

// Multiplies every vertex position, clip rectangle, DisplayPos and DisplaySize by the draw
// data's FramebufferScale, which becomes 1. Nothing changes at a scale of 1.
void apply_framebuffer_scale(ImDrawData& draw_data);

}  // namespace vorix::renderer
