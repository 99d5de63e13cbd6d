#include "ui/toolkit/cached_format.h"
#include "ui/hud/clock.h"

#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/text.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace vorix::ui::hud {

namespace tk = toolkit;

namespace {

constexpr tk::Color kFace = tk::Color::unmultiplied(10, 16, 26, 200);
constexpr tk::Stroke kOuterRing{1.0f, tk::Color::unmultiplied(0, 243, 255, 140)};
constexpr tk::Stroke kInnerRing{0.5f, tk::Color::unmultiplied(0, 136, 255, 60)};
constexpr tk::Stroke kMajorTick{1.5f, palette::kCyan};
constexpr tk::Stroke kMinorTick{1.0f, tk::Color::unmultiplied(0, 136, 255, 120)};
constexpr tk::Stroke kHourHand{2.5f, tk::Color::rgb(220, 240, 255)};
constexpr tk::Stroke kMinuteHand{1.8f, palette::kCyan};
constexpr tk::Stroke kSecondHand{1.0f, palette::kRed};
constexpr float kDegreesToRadians = 0.017453292f;

// Moves the cursor right so that an item of `width` sits in the middle of the available width.
void centre_next(float width) {
    const float offset = (tk::available_width() - width) * 0.5f;
    if (offset > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + offset);
}

void centred_label(const tk::RichText& text) {
    centre_next(tk::text_size(text).x);
    tk::label(text);
}

}  // namespace

HandPositions hand_positions(const LocalDateTime& t) {
    return HandPositions{
        static_cast<float>(t.hour % 12) + static_cast<float>(t.minute) / 60.0f,
        static_cast<float>(t.minute) + static_cast<float>(t.second) / 60.0f,
        static_cast<float>(t.second) + static_cast<float>(t.nanos) / 1'000'000'000.0f,
    };
}

float dial_angle(float position, float divisions) {
    return (position * (360.0f / divisions) - 90.0f) * kDegreesToRadians;
}

ImVec2 dial_point(ImVec2 c, float r, float a) {
    return ImVec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
}

std::string_view weekday_kanji(std::uint32_t days_since_sunday) {
    static constexpr std::array<std::string_view, 7> kNames{"日", "月", "火", "水",
                                                            "木", "金", "土"};
    return kNames[days_since_sunday % 7];
}

std::string clock_time_text(const LocalDateTime& t) {
    return tk::cached_format("{:02}:{:02}:{:02}", t.hour, t.minute, t.second);
}

std::string clock_date_text(const LocalDateTime& t) {
    return tk::cached_format("{}年{:02}月{:02}日 ({})", t.year, t.month, t.day, weekday_kanji(t.weekday));
}

void paint_clock_face(const LocalDateTime& t) {
    centre_next(kClockAreaSize);
    const tk::Rect area =
        tk::allocate(ImVec2(kClockAreaSize, kClockAreaSize), tk::Sense::Hover).rect;
    const ImVec2 c = area.center();

    tk::paint_circle_filled(c, kClockRadius, kFace);
    tk::paint_circle_stroke(c, kClockRadius, kOuterRing);
    tk::paint_circle_stroke(c, kClockInnerRing, kInnerRing);
    for (int i = 0; i < 12; ++i) {
        const float a = dial_angle(static_cast<float>(i), 12.0f);
        const bool major = i % 3 == 0;
        const float inner = major ? kClockMajorTickInner : kClockMinorTickInner;
        tk::paint_line(dial_point(c, inner, a), dial_point(c, kClockTickOuter, a),
                       major ? kMajorTick : kMinorTick);
    }

    const HandPositions p = hand_positions(t);
    const float hour = dial_angle(p.hour, 12.0f);
    const float minute = dial_angle(p.minute, 60.0f);
    const float second = dial_angle(p.second, 60.0f);
    tk::paint_line(c, dial_point(c, kClockHourHand, hour), kHourHand);
    tk::paint_line(c, dial_point(c, kClockMinuteHand, minute), kMinuteHand);
    tk::paint_line(dial_point(c, -kClockSecondTail, second),
                   dial_point(c, kClockSecondHand, second), kSecondHand);

    tk::paint_circle_filled(c, 3.0f, palette::kRed);
    tk::paint_circle_filled(c, 1.5f, tk::Color::rgb(255, 255, 255));

    tk::space(4.0f);
    centred_label(tk::RichText(clock_time_text(t), 26.0f, palette::kCyan).mono().strong());
    centred_label(tk::RichText(clock_date_text(t), 12.0f, palette::kGreyBlue).strong());
}

void draw_clock() {
    const LocalDateTime now = current_local_time();
    ImGui::BeginGroup();
    paint_clock_face(now);
    ImGui::EndGroup();
}

}  // namespace vorix::ui::hud
