// The HUD's recurring shapes: the horizontal bar gauge and the corner brackets of panels.
#pragma once

#include "ui/toolkit/colour.h"
#include "ui/toolkit/recorder.h"

namespace vorix::ui::hud {

// Reserves a bar of (available width, height) at the cursor, sensing hover only, and paints
// the track, the part filled to `fraction` (limited to 0..1; NaN fills nothing) in `fill`
// and the border over both.
void paint_bar_gauge(float fraction, toolkit::Color fill, float height);

// Width of a gauge's filled part: the track width times the fraction limited to 0..1, and 0
// for a negative or NaN result.
float bar_fill_width(float track_width, float fraction);

// Eight strokes, two at each corner of `rect`, running `length` along its edges into it.
// Reserves no space.
void paint_corner_brackets(const toolkit::Rect& rect, toolkit::Stroke stroke, float length);

}  // namespace vorix::ui::hud
