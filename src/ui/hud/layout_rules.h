// Layout arithmetic of the HUD: which layout a frame uses and the widths of the wide layout's
// columns. Plain functions, worked out again every frame.
#pragma once

#include "sensors/sensor_value.h"
#include "ui/hud/local_time.h"

#include <string>

namespace vorix::ui::hud {

enum class HudLayout : unsigned char { Compact, Wide, Narrow };

inline constexpr float kLeftColumnWidth = 380.0f;
inline constexpr float kRightColumnWidth = 280.0f;
inline constexpr float kMinCenterColumnWidth = 700.0f;
inline constexpr float kColumnGap = 8.0f;
inline constexpr float kStorageColumnWidth = 340.0f;
inline constexpr float kBottomRowGap = 6.0f;
inline constexpr float kMinProcessColumnWidth = 400.0f;
inline constexpr float kColumnItemSpacingY = 6.0f;
inline constexpr float kCharacterSpace = 4.0f;
inline constexpr float kCharacterHeight = 460.0f;
inline constexpr float kStatusBodySpace = 2.0f;
// The HUD area's inset from each edge of the window: the full-screen margin, the windowed frame's.
inline constexpr float kFullscreenInset = 16.0f;
inline constexpr float kWindowedInset = 6.0f;

struct WideColumns {
    float left = kLeftColumnWidth;
    float center = kMinCenterColumnWidth;
    float right = kRightColumnWidth;
    float storage = kStorageColumnWidth;
    float process = kMinProcessColumnWidth;
};

// Column widths for an available width w: centre = max(w - 16 - 380 - 280, 700), process =
// max(centre - 6 - 340, 400).
WideColumns wide_columns(float available_width);

// The least width at which every panel of the wide layout fits whole: 380 + 8 + the centre
// column's least width + 8 + 280. The centre column needs 700, and while the process table is
// shown its column (the centre less 6 + 340) must hold the process grid and the panel's
// margins: 575 + 2 × 8, so the centre needs 937 whether the storage column is shown or not.
float wide_layout_min_width(bool processes_shown);

// Compact mode wins; otherwise wide when the wide layout fits `width` with room left for a
// vertical scroll bar `scrollbar` wide, else narrow. `width` is the area's width before any
// scroll bar of its own: the wide layout may be taller than the area and bring one, and a
// choice made from the width that bar leaves would flip with it from frame to frame.
HudLayout choose_hud_layout(bool compact_mode, float width, float scrollbar, float wide_min_width);

// What the scale a HUD is drawn at depends on.
struct DrawScaleFacts {
    float monitor_scale = 1.0f;   // the window's monitor DPI / 96
    float monitor_width = 0.0f;   // physical pixels
    bool covers_monitor = false;  // the window's rectangle is its monitor's
    bool compact_mode = false;
    float wide_min_width = 0.0f;  // wide_layout_min_width
    float inset = 0.0f;           // the HUD area's inset on each side
    float scrollbar = 0.0f;
};

// The monitor's scale, except for a full-size HUD on its monitor: there the largest scale from 1
// up to the monitor's at which choose_hud_layout picks the wide layout for the monitor's width,
// in whole steps of 1/96 (one DPI). Where the wide layout does not fit even at 1 the monitor's
// scale stays, and so does the narrow layout.
float hud_draw_scale(const DrawScaleFacts& facts);

// "{:.0}°C" of a reading that holds a number, else "--°C".
std::string compact_temperature_text(const sensors::SensorF32& reading);
// "%H:%M:%S" of a local time.
std::string compact_time_text(const LocalDateTime& local);

}  // namespace vorix::ui::hud
