#include "ui/toolkit/cached_format.h"
#include "ui/hud/calendar.h"

#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/widgets.h"
#include "ui/toolkit/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace vorix::ui::hud {

namespace tk = toolkit;
namespace ch = std::chrono;

namespace {

constexpr float kButtonSize = 10.5f;
constexpr float kTitleSize = 13.5f;
constexpr float kWeekdaySize = 10.5f;
constexpr float kDaySize = 12.0f;
constexpr float kWeekdayCellHeight = 16.0f;
constexpr float kDayCellHeight = 18.0f;

struct WeekdayName {
    const char* text;
    tk::Color colour;
};
constexpr WeekdayName kWeekdays[7] = {
    {"日", tk::Color::rgb(255, 110, 110)}, {"月", palette::kGreyBlue}, {"火", palette::kGreyBlue},
    {"水", palette::kGreyBlue},            {"木", palette::kGreyBlue}, {"金", palette::kGreyBlue},
    {"土", tk::Color::rgb(100, 180, 255)},
};
constexpr tk::Color kSundayDigits = tk::Color::rgb(255, 140, 140);
constexpr tk::Color kSaturdayDigits = tk::Color::rgb(140, 200, 255);
constexpr tk::Color kTodayFill = tk::Color::unmultiplied(0, 243, 255, 40);

bool formable(std::int64_t year) {
    return year >= int(ch::year::min()) && year <= int(ch::year::max());
}

ch::sys_days first_of(std::int64_t year, std::uint32_t month) {
    return ch::sys_days(ch::year(static_cast<int>(year)) / ch::month(month) / ch::day(1));
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

tk::Color default_button_text() {
    const ImVec4 c = ImGui::GetStyle().Colors[ImGuiCol_Text];
    auto byte = [](float f) {
        return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return tk::Color::unmultiplied(byte(c.x), byte(c.y), byte(c.z), byte(c.w));
}

bool header_button(tk::RichText label) {
    tk::ButtonOptions options;
    options.label = std::move(label);
    return tk::press_button(options);
}

// A row of hover-only cells, laid out left to right with the item spacing.
template <class Paint>
void cell_row(float width, float height, Paint&& paint) {
    for (int i = 0; i < 7; ++i) {
        if (i > 0) ImGui::SameLine();
        paint(i, tk::allocate(ImVec2(width, height), tk::Sense::Hover).rect);
    }
}

}  // namespace

ShownMonth shown_month(std::int32_t today_year, std::uint32_t today_month, std::int32_t offset) {
    const std::int64_t p = std::int64_t(today_month) + offset;
    // Floor division and modulo towards minus infinity.
    std::int64_t q = (p - 1) / 12;
    std::int64_t r = (p - 1) % 12;
    if (r < 0) {
        r += 12;
        q -= 1;
    }
    return ShownMonth{today_year + q, static_cast<std::uint32_t>(r + 1)};
}

MonthLayout month_layout(ShownMonth shown, const LocalDateTime& today) {
    MonthLayout layout;
    if (!formable(shown.year)) {
        layout.first_column = today.weekday % 7;
        layout.days = 30;
        return layout;
    }
    const ch::sys_days first = first_of(shown.year, shown.month);
    layout.first_column = ch::weekday(first).c_encoding();
    const std::int64_t next_year = shown.month == 12 ? shown.year + 1 : shown.year;
    const std::uint32_t next_month = shown.month == 12 ? 1 : shown.month + 1;
    layout.days = formable(next_year)
                      ? static_cast<std::uint32_t>((first_of(next_year, next_month) - first).count())
                      : 30;
    return layout;
}

std::vector<std::array<std::uint32_t, 7>> month_weeks(const MonthLayout& layout) {
    std::vector<std::array<std::uint32_t, 7>> weeks;
    std::uint32_t day = 1;
    for (int row = 0; row < 6 && day <= layout.days; ++row) {
        std::array<std::uint32_t, 7> week{};
        for (std::uint32_t col = 0; col < 7; ++col) {
            if ((row == 0 && col < layout.first_column) || day > layout.days) continue;
            week[col] = day++;
        }
        weeks.push_back(week);
    }
    return weeks;
}

std::string calendar_title(ShownMonth shown) {
    return tk::cached_format("{}年 {:02}月", shown.year, shown.month);
}

void calendar_header(std::int32_t& offset, ShownMonth shown) {
    const tk::Color button_text = default_button_text();
    tk::HudRow row;
    tk::RowSide& left = row.left();
    const tk::RichText prev("◀", kButtonSize, button_text);
    const tk::RichText next("▶", kButtonSize, button_text);
    const tk::RichText today("今月", kButtonSize, palette::kGreyBlue);
    auto button_item = [&](const tk::RichText& label, auto on_press) {
        tk::ButtonOptions options;
        options.label = label;
        left.custom(tk::button_size(options), [label, on_press](const tk::Rect&) {
            if (header_button(label)) on_press();
        });
    };
    button_item(prev, [&offset] { offset = saturating_add(offset, -1); });
    left.label(tk::RichText(calendar_title(shown), kTitleSize, palette::kCyan).strong());
    button_item(next, [&offset] { offset = saturating_add(offset, 1); });
    // Decided after the two buttons above have acted in this frame.
    tk::ButtonOptions today_options;
    today_options.label = today;
    left.custom(tk::button_size(today_options), [today, &offset](const tk::Rect&) {
        if (offset != 0 && header_button(today)) offset = 0;
    });
}

void draw_calendar(std::int32_t& offset) {
    const LocalDateTime today = current_local_time();
    const ShownMonth shown = shown_month(today.year, today.month, offset);
    const MonthLayout layout = month_layout(shown, today);
    const bool current_month = shown.year == today.year && shown.month == today.month;

    calendar_header(offset, shown);
    tk::space(4.0f);

    const float cell_width = (tk::available_width() - 14.0f) / 7.0f;
    cell_row(cell_width, kWeekdayCellHeight, [&](int col, const tk::Rect& r) {
        tk::paint_text(r.center(), tk::kCenter,
                       tk::RichText(kWeekdays[col].text, kWeekdaySize, kWeekdays[col].colour).mono());
    });

    for (const auto& week : month_weeks(layout)) {
        cell_row(cell_width, kDayCellHeight, [&](int col, const tk::Rect& r) {
            const std::uint32_t day = week[col];
            if (day == 0) return;
            tk::Color colour = col == 0 ? kSundayDigits : col == 6 ? kSaturdayDigits : palette::kWhiteBlue;
            if (current_month && day == today.day) {
                tk::paint_rect_filled(r, 2.0f, kTodayFill);
                tk::paint_rect_stroke(r, 2.0f, tk::Stroke{1.0f, palette::kCyan});
                colour = palette::kCyan;
            }
            tk::paint_text(r.center(), tk::kCenter,
                           tk::RichText(fmt::format_int(day).str(), kDaySize, colour).mono());
        });
    }
}

}  // namespace vorix::ui::hud
