// The two kinds of pixel the shell deals in. The window's own rectangles (its position, its size,
// a monitor it covers) are physical pixels, as Windows gives them. Everything drawn through Dear
// ImGui is in logical pixels: physical / scale, where scale is the window's monitor DPI / 96. The
// renderer gets the logical draw data with the scale as its framebuffer scale, so geometry lands
// on physical pixels and fonts baked for the scale stay sharp.
#pragma once

#include <imgui.h>

namespace vorix::platform::windows {

// DPI / 96; 1 for a DPI of 0 (unknown).
float scale_for_dpi(unsigned dpi);

// The scale as it is when it is a number above 0 (up to 64), else 1.
float usable_scale(float scale);

// Dear ImGui's display for a client area of `width` x `height` physical pixels at `scale`:
// logical size and framebuffer scale. A scale that is no number above 0 counts as 1.
void set_logical_display(ImGuiIO& io, float width, float height, float scale);

// A point in physical client pixels in logical ones; "no position" (-FLT_MAX) stays as it is.
ImVec2 to_logical(ImVec2 physical, float scale);

}  // namespace vorix::platform::windows
