#include "support/headless_ui.h"
#include "ui/hud/calendar.h"
#include "ui/hud/clock.h"
#include "ui/hud/local_time.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tk = vorix::ui::toolkit;
namespace hud = vorix::ui::hud;
using hud::LocalDateTime;
using hud::make_local_date_time;
using vorix::testing::HeadlessUi;

namespace {

constexpr float kPi = 3.14159265f;

// ------------------------------------------------------------------ clock arithmetic

TEST(ClockHands, PositionsAndAngles) {
    struct Case {
        LocalDateTime t;
        float hour, minute, second;
    } cases[] = {
        {make_local_date_time(2024, 1, 1, 0, 0, 0, 0), 0.0f, 0.0f, 0.0f},
        {make_local_date_time(2024, 1, 1, 13, 30, 45, 500'000'000), 1.5f, 30.75f, 45.5f},
        {make_local_date_time(2024, 1, 1, 23, 59, 59, 999'000'000), 11.0f + 59.0f / 60.0f,
         59.0f + 59.0f / 60.0f, 59.999f},
        {make_local_date_time(2024, 1, 1, 12, 0, 30, 0), 0.0f, 0.5f, 30.0f},
    };
    for (const Case& c : cases) {
        const hud::HandPositions p = hud::hand_positions(c.t);
        EXPECT_FLOAT_EQ(p.hour, c.hour) << hud::clock_time_text(c.t);
        EXPECT_FLOAT_EQ(p.minute, c.minute) << hud::clock_time_text(c.t);
        EXPECT_NEAR(p.second, c.second, 1e-4f) << hud::clock_time_text(c.t);
    }

    // 12 o'clock points up, 3 o'clock right, 6 down, 9 left; angles grow clockwise.
    EXPECT_NEAR(hud::dial_angle(0.0f, 12.0f), -kPi / 2, 1e-6f);
    EXPECT_NEAR(hud::dial_angle(3.0f, 12.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(hud::dial_angle(30.0f, 60.0f), kPi / 2, 1e-6f);
    EXPECT_NEAR(hud::dial_angle(45.0f, 60.0f), kPi, 1e-5f);
    const ImVec2 up = hud::dial_point(ImVec2(100, 100), 10.0f, hud::dial_angle(0.0f, 60.0f));
    EXPECT_NEAR(up.x, 100.0f, 1e-4f);
    EXPECT_NEAR(up.y, 90.0f, 1e-4f);
    const ImVec2 right = hud::dial_point(ImVec2(100, 100), 10.0f, hud::dial_angle(15.0f, 60.0f));
    EXPECT_NEAR(right.x, 110.0f, 1e-4f);
    EXPECT_NEAR(right.y, 100.0f, 1e-4f);

    // Frames 100 ms apart move the second hand by 0.6 degrees.
    const float a0 = hud::dial_angle(hud::hand_positions(make_local_date_time(2024, 1, 1, 0, 0, 10, 0)).second, 60.0f);
    const float a1 = hud::dial_angle(
        hud::hand_positions(make_local_date_time(2024, 1, 1, 0, 0, 10, 100'000'000)).second, 60.0f);
    EXPECT_NEAR((a1 - a0) / 0.017453292f, 0.6f, 1e-4f);
}

TEST(ClockTexts, DigitalTimeAndJapaneseDate) {
    struct Case {
        LocalDateTime t;
        const char* time;
        const char* date;
    } cases[] = {
        {make_local_date_time(2024, 3, 3, 9, 5, 7), "09:05:07", "2024年03月03日 (日)"},
        {make_local_date_time(2024, 3, 4, 0, 0, 0), "00:00:00", "2024年03月04日 (月)"},
        {make_local_date_time(2024, 12, 31, 23, 59, 59), "23:59:59", "2024年12月31日 (火)"},
        {make_local_date_time(2025, 1, 1, 13, 30, 45), "13:30:45", "2025年01月01日 (水)"},
        {make_local_date_time(2025, 1, 2, 1, 2, 3), "01:02:03", "2025年01月02日 (木)"},
        {make_local_date_time(2025, 1, 3, 1, 2, 3), "01:02:03", "2025年01月03日 (金)"},
        {make_local_date_time(2025, 1, 4, 1, 2, 3), "01:02:03", "2025年01月04日 (土)"},
        {make_local_date_time(812, 7, 9, 1, 2, 3), "01:02:03", "812年07月09日 (月)"},  // no year padding
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hud::clock_time_text(c.t), c.time);
        EXPECT_EQ(hud::clock_date_text(c.t), c.date);
    }
}

TEST(LocalTime, SystemTimeIsPlausibleAndTheSourceCanBeReplaced) {
    const LocalDateTime now = hud::current_local_time();
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_LT(now.hour, 24u);
    EXPECT_LT(now.second, 60u);
    EXPECT_LT(now.nanos, 1'000'000'000u);
    EXPECT_EQ(make_local_date_time(now.year, now.month, now.day).weekday, now.weekday);

    const LocalDateTime fixed = make_local_date_time(2024, 3, 3, 9, 5, 7);
    {
        hud::ScopedLocalTimeSource source([&] { return fixed; });
        EXPECT_EQ(hud::current_local_time(), fixed);
    }
    EXPECT_NE(hud::current_local_time(), fixed);
}

// ------------------------------------------------------------------ clock frame

struct ClockFrame : ::testing::Test {
    HeadlessUi ui{ImVec2(300, 300)};

    void draw(const LocalDateTime& t) {
        hud::ScopedLocalTimeSource source([t] { return t; });
        ui.frame([] { hud::draw_clock(); });
    }
    std::vector<const tk::DrawRecord*> lines() const { return ui.recorder().of(tk::RecordKind::Line); }
};

TEST_F(ClockFrame, FaceTicksHandsAndTexts) {
    draw(make_local_date_time(2024, 3, 3, 9, 5, 7));
    const auto& rec = ui.recorder();

    // Face disc, then the rings, centred in the panel's width.
    const auto discs = rec.of(tk::RecordKind::CircleFilled);
    ASSERT_EQ(discs.size(), 3u);  // face, centre dot, centre pin
    const ImVec2 c = discs[0]->rect.center();
    EXPECT_FLOAT_EQ(c.x, 150.0f);
    EXPECT_FLOAT_EQ(discs[0]->rect.width(), 72.0f);
    EXPECT_EQ(discs[0]->colour, tk::Color::unmultiplied(10, 16, 26, 200));
    EXPECT_EQ(discs[1]->colour, hud::palette::kRed);
    EXPECT_FLOAT_EQ(discs[1]->rect.width(), 6.0f);
    EXPECT_EQ(discs[2]->colour, tk::Color::rgb(255, 255, 255));
    const auto rings = rec.of(tk::RecordKind::CircleStroke);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_FLOAT_EQ(rings[0]->rect.width(), 72.0f);
    EXPECT_EQ(rings[0]->colour, tk::Color::unmultiplied(0, 243, 255, 140));
    EXPECT_FLOAT_EQ(rings[1]->rect.width(), 54.0f);
    EXPECT_FLOAT_EQ(rings[1]->stroke_width, 0.5f);

    // Twelve ticks: 12, 3, 6 and 9 o'clock longer and brighter, then the three hands.
    const auto l = lines();
    ASSERT_EQ(l.size(), 15u);
    for (int i = 0; i < 12; ++i) {
        const bool major = i % 3 == 0;
        const ImVec2 a = l[i]->points[0], b = l[i]->points[1];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        EXPECT_NEAR(length, major ? 6.0f : 3.0f, 1e-3f) << i;
        EXPECT_EQ(l[i]->colour, major ? hud::palette::kCyan : tk::Color::unmultiplied(0, 136, 255, 120)) << i;
        EXPECT_FLOAT_EQ(l[i]->stroke_width, major ? 1.5f : 1.0f);
    }
    EXPECT_NEAR(l[0]->points[1].x, c.x, 1e-3f);  // the first tick at 12 o'clock
    EXPECT_NEAR(l[0]->points[1].y, c.y - 35.0f, 1e-3f);

    // Hands: hour 9:05 a little past 9, minute 5.1167 minutes, second 7 seconds.
    const tk::DrawRecord& hour = *l[12];
    const tk::DrawRecord& minute = *l[13];
    const tk::DrawRecord& second = *l[14];
    EXPECT_EQ(hour.colour, tk::Color::rgb(220, 240, 255));
    EXPECT_FLOAT_EQ(hour.stroke_width, 2.5f);
    const float ha = hud::dial_angle(9.0f + 5.0f / 60.0f, 12.0f);
    EXPECT_NEAR(hour.points[1].x, c.x + 18.0f * std::cos(ha), 1e-3f);
    EXPECT_NEAR(hour.points[1].y, c.y + 18.0f * std::sin(ha), 1e-3f);
    EXPECT_EQ(minute.colour, hud::palette::kCyan);
    EXPECT_NEAR(std::hypot(minute.points[1].x - c.x, minute.points[1].y - c.y), 25.92f, 1e-3f);
    EXPECT_EQ(second.colour, hud::palette::kRed);
    const float sa = hud::dial_angle(7.0f, 60.0f);
    EXPECT_NEAR(second.points[0].x, c.x - 6.48f * std::cos(sa), 1e-3f);  // the tail
    EXPECT_NEAR(second.points[1].y, c.y + 30.6f * std::sin(sa), 1e-3f);

    const auto* time = rec.find_text("09:05:07");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->style, (tk::TextStyle{26.0f, true, true}));
    EXPECT_EQ(time->colour, hud::palette::kCyan);
    EXPECT_NEAR(time->rect.center().x, 150.0f, 0.5f);
    EXPECT_GE(time->rect.min.y, discs[0]->rect.max.y + 4.0f);
    const auto* date = rec.find_text("2024年03月03日 (日)");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->style, (tk::TextStyle{12.0f, false, true}));
    EXPECT_EQ(date->colour, hud::palette::kGreyBlue);
    EXPECT_GT(date->rect.min.y, time->rect.max.y - 0.01f);
}

TEST_F(ClockFrame, MidnightPointsEveryHandUp) {
    draw(make_local_date_time(2024, 3, 3, 0, 0, 0, 0));
    const auto l = lines();
    ASSERT_EQ(l.size(), 15u);
    for (int i = 12; i < 15; ++i) {
        EXPECT_NEAR(l[i]->points[1].x, l[i]->points[0].x, 1e-3f) << i;
        EXPECT_LT(l[i]->points[1].y, l[i]->points[0].y) << i;
    }
    EXPECT_NE(ui.recorder().find_text("00:00:00"), nullptr);
}

// ------------------------------------------------------------------ calendar arithmetic

TEST(CalendarMonth, OffsetsCrossYears) {
    struct Case {
        std::int32_t year;
        std::uint32_t month;
        std::int32_t offset;
        hud::ShownMonth shown;
    } cases[] = {
        {2024, 3, 0, {2024, 3}},    {2024, 1, -1, {2023, 12}}, {2024, 12, 1, {2025, 1}},
        {2024, 3, 25, {2026, 4}},   {2024, 3, -25, {2022, 2}}, {2024, 1, -12, {2023, 1}},
        {2024, 1, -13, {2022, 12}}, {2024, 12, 12, {2025, 12}},
        {2024, 1, std::numeric_limits<std::int32_t>::max(), {2024 + 178956970, 8}},
        {2024, 1, std::numeric_limits<std::int32_t>::min(), {2024 - 178956971, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hud::shown_month(c.year, c.month, c.offset), c.shown) << c.year << "/" << c.month << " " << c.offset;
    EXPECT_EQ(hud::calendar_title({2024, 3}), "2024年 03月");
    EXPECT_EQ(hud::calendar_title({2026, 12}), "2026年 12月");
}

TEST(CalendarMonth, FirstColumnAndLengthForEveryStartingWeekday) {
    const LocalDateTime today = make_local_date_time(2024, 3, 15);  // a Friday
    struct Case {
        std::int64_t year;
        std::uint32_t month;
        std::uint32_t first_column, days;
        std::size_t rows;
    } cases[] = {
        {2024, 9, 0, 30, 5},  // Sunday
        {2024, 7, 1, 31, 5},  // Monday
        {2024, 10, 2, 31, 5}, // Tuesday
        {2024, 5, 3, 31, 5},  // Wednesday
        {2024, 2, 4, 29, 5},  // Thursday, leap February
        {2024, 3, 5, 31, 6},  // Friday
        {2025, 3, 6, 31, 6},  // Saturday with 31 days: six rows
        {2026, 2, 0, 28, 4},  // 28 days from a Sunday: four rows
        {2023, 2, 3, 28, 5},
        {2100, 2, 1, 28, 5},  // not a leap year
        {2000, 2, 2, 29, 5},  // a leap year
    };
    for (const Case& c : cases) {
        const hud::MonthLayout layout = hud::month_layout({c.year, c.month}, today);
        EXPECT_EQ(layout, (hud::MonthLayout{c.first_column, c.days})) << c.year << "/" << c.month;
        const auto weeks = hud::month_weeks(layout);
        EXPECT_EQ(weeks.size(), c.rows) << c.year << "/" << c.month;
        EXPECT_EQ(weeks.front()[c.first_column], 1u);
        for (std::uint32_t col = 0; col < c.first_column; ++col) EXPECT_EQ(weeks.front()[col], 0u);
        // The last row ends the month and leaves the rest empty.
        const auto& last = weeks.back();
        const std::uint32_t last_col = (c.first_column + c.days - 1) % 7;
        EXPECT_EQ(last[last_col], c.days);
        for (std::uint32_t col = last_col + 1; col < 7; ++col) EXPECT_EQ(last[col], 0u);
    }
}

TEST(CalendarMonth, DatesBeyondTheCalendarFallBack) {
    const LocalDateTime today = make_local_date_time(2024, 3, 15);  // Friday
    // The 1st cannot be formed: today's weekday and 30 days.
    EXPECT_EQ(hud::month_layout({40000, 5}, today), (hud::MonthLayout{5, 30}));
    EXPECT_EQ(hud::month_layout({-40000, 5}, today), (hud::MonthLayout{5, 30}));
    // The following month cannot be formed: 30 days.
    EXPECT_EQ(hud::month_layout({32767, 12}, today).days, 30u);
    EXPECT_EQ(hud::month_layout({32767, 11}, today).days, 30u);  // November has 30 anyway
    EXPECT_EQ(hud::month_layout({32767, 10}, today).days, 31u);
}

// ------------------------------------------------------------------ calendar frame

struct CalendarFrame : ::testing::Test {
    HeadlessUi ui{ImVec2(288, 400)};
    hud::ScopedLocalTimeSource source{[] { return make_local_date_time(2024, 3, 15, 10, 0, 0); }};
    std::int32_t offset = 0;

    void draw() {
        ui.frame([&] {
            tk::ScopedItemSpacing spacing(2, 2);
            hud::draw_calendar(offset);
        });
    }
    void click(const char* button) {
        const tk::DrawRecord* b = ui.recorder().find_text(button);
        ASSERT_NE(b, nullptr) << button;
        ASSERT_EQ(b->kind, tk::RecordKind::Button);
        ui.click(b->rect.center());
        ui.run_input([&] {
            tk::ScopedItemSpacing spacing(2, 2);
            hud::draw_calendar(offset);
        });
    }
    // Fills of the marked day.
    std::vector<const tk::DrawRecord*> today_fills() const {
        std::vector<const tk::DrawRecord*> out;
        for (const auto* r : ui.recorder().of(tk::RecordKind::RectFilled))
            if (r->colour == tk::Color::unmultiplied(0, 243, 255, 40)) out.push_back(r);
        return out;
    }
    // Day digits in drawing order.
    std::vector<const tk::DrawRecord*> days() const {
        std::vector<const tk::DrawRecord*> out;
        for (const auto* r : ui.recorder().of(tk::RecordKind::Text))
            if (r->style.size == 12.0f) out.push_back(r);
        return out;
    }
};

TEST_F(CalendarFrame, CurrentMonthGridWithTodayMarked) {
    draw();
    const auto& rec = ui.recorder();
    const auto* title = rec.find_text("2024年 03月");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->colour, hud::palette::kCyan);
    EXPECT_EQ(title->style, (tk::TextStyle{13.5f, false, true}));
    ASSERT_NE(rec.find_text("◀"), nullptr);
    ASSERT_NE(rec.find_text("▶"), nullptr);
    EXPECT_EQ(rec.find_text("今月"), nullptr);  // only away from the current month

    // Weekday names, Sunday first.
    const char* names[] = {"日", "月", "火", "水", "木", "金", "土"};
    const auto* sunday = rec.find_text("日");
    const auto* saturday = rec.find_text("土");
    ASSERT_TRUE(sunday && saturday);
    EXPECT_EQ(sunday->colour, tk::Color::rgb(255, 110, 110));
    EXPECT_EQ(saturday->colour, tk::Color::rgb(100, 180, 255));
    EXPECT_EQ(rec.find_text("水")->colour, hud::palette::kGreyBlue);
    EXPECT_EQ(sunday->style, (tk::TextStyle{10.5f, true, false}));
    for (int i = 1; i < 7; ++i)
        EXPECT_LT(rec.find_text(names[i - 1])->rect.center().x, rec.find_text(names[i])->rect.center().x);

    // Cells are (288 - 14) / 7 wide; March 2024 starts on a Friday (column 5).
    const float cell = (288.0f - 14.0f) / 7.0f;
    const auto d = days();
    ASSERT_EQ(d.size(), 31u);
    EXPECT_EQ(d[0]->text, "1");
    EXPECT_NEAR(d[0]->rect.center().x, 5 * (cell + 2.0f) + cell / 2, 0.6f);
    EXPECT_EQ(d[0]->colour, hud::palette::kWhiteBlue);
    EXPECT_EQ(d[1]->colour, tk::Color::rgb(140, 200, 255));   // the 2nd is a Saturday
    EXPECT_EQ(d[2]->colour, tk::Color::rgb(255, 140, 140));   // the 3rd a Sunday
    EXPECT_NEAR(d[2]->rect.center().x, cell / 2, 0.6f);
    EXPECT_EQ(d[30]->text, "31");

    // Today (the 15th) is filled, outlined and drawn in cyan.
    EXPECT_EQ(d[14]->text, "15");
    EXPECT_EQ(d[14]->colour, hud::palette::kCyan);
    const auto fills = today_fills();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0]->rect.width(), cell, 1e-3f);
    EXPECT_FLOAT_EQ(fills[0]->rect.height(), 18.0f);
    EXPECT_NEAR(fills[0]->rect.center().x, d[14]->rect.center().x, 0.6f);
    bool outlined = false;
    for (const auto* r : rec.of(tk::RecordKind::RectStroke))
        outlined |= r->rect.min.x == fills[0]->rect.min.x && r->rect.min.y == fills[0]->rect.min.y &&
                    r->colour == hud::palette::kCyan && r->stroke_width == 1.0f && r->rounding == 2.0f;
    EXPECT_TRUE(outlined);
}

TEST_F(CalendarFrame, HeaderButtonsMoveAndReturn) {
    draw();
    click("▶");
    EXPECT_EQ(offset, 1);
    draw();
    ASSERT_NE(ui.recorder().find_text("2024年 04月"), nullptr);
    ASSERT_NE(ui.recorder().find_text("今月"), nullptr);
    EXPECT_EQ(ui.recorder().find_text("今月")->colour, hud::palette::kGreyBlue);
    EXPECT_TRUE(today_fills().empty());  // today is not shown
    EXPECT_EQ(days().size(), 30u);

    click("今月");
    EXPECT_EQ(offset, 0);
    draw();
    EXPECT_NE(ui.recorder().find_text("2024年 03月"), nullptr);
    EXPECT_EQ(ui.recorder().find_text("今月"), nullptr);

    click("◀");
    click("◀");
    click("◀");
    EXPECT_EQ(offset, -3);
    draw();
    EXPECT_NE(ui.recorder().find_text("2023年 12月"), nullptr);
}

TEST_F(CalendarFrame, SameDayNumberInAnotherMonthIsNotMarked) {
    offset = -12;  // March 2023 has a 15th too
    draw();
    EXPECT_NE(ui.recorder().find_text("2023年 03月"), nullptr);
    EXPECT_TRUE(today_fills().empty());
    for (const auto* d : days()) EXPECT_NE(d->colour, hud::palette::kCyan) << d->text;
}

}  // namespace
