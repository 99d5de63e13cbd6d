// Body of the "CHRONOMETER" panel: analog face, digital time and date of the local clock.
#pragma once

#include "ui/hud/local_time.h"

#include <imgui.h>

#include <string>
#include <string_view>

namespace vorix::ui::hud {

// Geometry of the face, in points.
inline constexpr float kClockAreaSize = 80.0f;
inline constexpr float kClockRadius = 36.0f;
inline constexpr float kClockInnerRing = 27.0f;
inline constexpr float kClockTickOuter = 35.0f;
inline constexpr float kClockMajorTickInner = kClockRadius - 7.0f;
inline constexpr float kClockMinorTickInner = kClockRadius - 4.0f;
inline constexpr float kClockHourHand = kClockRadius * 0.5f;
inline constexpr float kClockMinuteHand = kClockRadius * 0.72f;
inline constexpr float kClockSecondHand = kClockRadius * 0.85f;
inline constexpr float kClockSecondTail = kClockRadius * 0.18f;

// Hand positions on their dials: hours 0-12 moving per whole minute, minutes 0-60 per whole
// second, seconds 0-60 continuously.
struct HandPositions {
    float hour = 0.0f;
    float minute = 0.0f;
    float second = 0.0f;
};
HandPositions hand_positions(const LocalDateTime& t);

// Radians of position p on a dial of n divisions: 12 o'clock is -90 degrees, clockwise.
float dial_angle(float position, float divisions);
// The point at distance r from c in the direction of angle a (screen y grows downwards).
ImVec2 dial_point(ImVec2 centre, float radius, float angle);

// "月".."日" for days since Sunday (0 = Sunday).
std::string_view weekday_kanji(std::uint32_t days_since_sunday);
// "09:05:07".
std::string clock_time_text(const LocalDateTime& t);
// "2024年03月03日 (日)".
std::string clock_date_text(const LocalDateTime& t);

// Reads the local time and draws the body, items centred horizontally.
void draw_clock();
// The face, the digital time and the date, top to bottom, each centred in the available width.
void paint_clock_face(const LocalDateTime& t);

}  // namespace vorix::ui::hud
