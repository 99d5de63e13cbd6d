// The HUD palette, under the same names in every HUD panel.
#pragma once

#include "ui/toolkit/colour.h"

#include <cstdint>

namespace vorix::ui::hud::palette {

using toolkit::Color;

inline constexpr Color kCyan = Color::rgb(0, 243, 255);        // accents, titles, primary values
inline constexpr Color kGreen = Color::rgb(0, 255, 157);       // load gauges, memory, good states
inline constexpr Color kOrange = Color::rgb(255, 170, 0);      // temperatures, middle states
inline constexpr Color kRed = Color::rgb(255, 34, 85);         // alerts, quit, high ping
inline constexpr Color kWhiteBlue = Color::rgb(230, 248, 255); // names, secondary values
inline constexpr Color kGreyBlue = Color::rgb(120, 160, 190);  // labels
inline constexpr Color kDimBlue = Color::rgb(70, 100, 130);    // inactive, tertiary text
inline constexpr Color kBlue = Color::rgb(0, 136, 255);

// Panel fill at an alpha derived from the HUD opacity.
constexpr Color panel_fill(std::uint8_t alpha) { return Color::unmultiplied(12, 18, 30, alpha); }

}  // namespace vorix::ui::hud::palette
