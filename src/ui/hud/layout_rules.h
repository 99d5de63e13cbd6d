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

// The least width at which the wide layout's columns fit side by side: 380 + 8 + the centre
// column's least width + 8 + 280, where the centre column needs 700, or 340 + 6 + 400 = 746
// while both the storage and the process columns are shown.
float wide_layout_min_width(bool storage_shown, bool processes_shown);

// Compact mode wins; otherwise wide when the wide columns fit the available width, else
// narrow.
HudLayout choose_hud_layout(bool compact_mode, float available_width, float wide_min_width);

// "{:.0}°C" of a reading that holds a number, else "--°C".
std::string compact_temperature_text(const sensors::SensorF32& reading);
// "%H:%M:%S" of a local time.
std::string compact_time_text(const LocalDateTime& local);

}  // namespace vorix::ui::hud
