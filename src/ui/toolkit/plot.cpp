/*
 * Draws a line plot as one Dear ImGui item. The `build` callback fills a PlotUi with lines,
 * auto_bounds fits both axes around their finite samples, and tick_step with fill_ticks picks
 * round tick values. data_area then takes room for the y labels, and the chrome, clipped lines,
 * border and, when hovered, a crosshair readout are painted in that order. The y ticks must come
 * before the data area because the label width depends on them, and the x ticks after it because
 * their step depends on the area's width. Tick texts are memoised, and several helpers keep
 * function-static vectors, so this is UI thread only.
 */
#include "ui/toolkit/plot.h"

#include "ui/toolkit/cached_format.h"
#include "ui/toolkit/text.h"
#include "util/format.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>

namespace vorix::ui::toolkit {

namespace {

// Plot chrome, in the HUD's dark style.
constexpr Color kBackground = Color::unmultiplied(6, 10, 18, 120);
constexpr Color kBorder = Color::unmultiplied(120, 160, 190, 60);
constexpr Color kGrid = Color::unmultiplied(120, 160, 190, 32);
constexpr Color kTickText = Color::rgb(70, 100, 130);
constexpr Color kCrosshair = Color::unmultiplied(230, 248, 255, 90);
constexpr Color kReadout = Color::rgb(230, 248, 255);
constexpr float kTickTextSize = 10.0f;
constexpr float kMinSpacingX = 40.0f;
constexpr float kMinSpacingY = 24.0f;

// Makes a degenerate axis usable, since to_screen divides by the range. A reversed, empty or
// non-finite range becomes two units wide, centred on lo when lo is finite and on 0 otherwise: lo
// = hi = 5 gives 4..6, and no samples (lo = inf) gives -1..1.
void fix_axis(double& lo, double& hi) {
    if (std::isfinite(lo) && std::isfinite(hi) && hi > lo) return;
    const double centre = std::isfinite(lo) ? lo : 0.0;
    lo = centre - 1.0;
    hi = centre + 1.0;
}

}  // namespace

// Non-finite samples are skipped on both axes, and include_y widens only the y range. Margins are
// fractions of the span: x over 0..10 with margin_x 0.05 becomes -0.5..10.5. A single point leaves
// min == max, so it gets no margin and fix_axis widens it instead.
PlotBounds auto_bounds(std::span<const PlotPoint> points, std::span<const double> include_y,
                       double margin_x, double margin_y) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    double min_x = inf, max_x = -inf, min_y = inf, max_y = -inf;
    for (const PlotPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    for (double y : include_y) {
        if (!std::isfinite(y)) continue;
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    if (max_x > min_x) {
        const double m = (max_x - min_x) * margin_x;
        min_x -= m;
        max_x += m;
    }
    if (max_y > min_y) {
        const double m = (max_y - min_y) * margin_y;
        min_y -= m;
        max_y += m;
    }
    fix_axis(min_x, max_x);
    fix_axis(min_y, max_y);
    return PlotBounds{min_x, max_x, min_y, max_y};
}

// Returns the smallest step in the 1-2-5 series that keeps ticks at least min_spacing_px apart.
// For a range of 100 over 400 px with 24 px spacing, least is 6: magnitude 1 offers 1, 2 and 5,
// all too small, so magnitude 10 returns 10. The 1e-9 slack lets a step equal to least up to
// rounding count as fitting. A non-positive or NaN range or length gives 1.
double tick_step(double range, float length_px, float min_spacing_px) {
    if (!(range > 0.0) || !(length_px > 0.0f)) return 1.0;
    const double least = range * double(min_spacing_px) / double(length_px);
    double magnitude = std::pow(10.0, std::floor(std::log10(least)));
    for (;;) {
        for (double f : {1.0, 2.0, 5.0}) {
            if (f * magnitude >= least * (1.0 - 1e-9)) return f * magnitude;
        }
        magnitude *= 10.0;
    }
}

namespace {

// Fills `out` with the multiples of step from min to max. Eps slack at both ends keeps boundary
// values despite rounding, and a tiny residue near zero is snapped to exactly 0. At most 1000
// values are produced, and invalid input leaves `out` empty.
void fill_ticks(std::vector<double>& out, double min, double max, double step) {
    out.clear();
    if (!(step > 0.0) || !std::isfinite(min) || !std::isfinite(max) || max < min) return;
    const double eps = step * 1e-9;
    for (double k = std::ceil((min - eps) / step); out.size() < 1000; k += 1.0) {
        double v = k * step;
        if (v > max + eps) break;
        if (std::fabs(v) < eps) v = 0.0;
        out.push_back(v);
    }
}

// Tick texts repeat frame after frame: the last texts made for each (value, step) are kept in
// a small direct-mapped table (UI thread only; fixed size).
const std::string& cached_tick_label(double value, double step) {
    struct Slot {
        double value = 0.0;
        double step = 0.0;
        bool used = false;
        std::string text;
    };
    // The slot is picked by a hash of the raw bytes of value and step, which are compared bitwise,
    // so 0.0 and -0.0 are different keys. A different pair hashing to the same slot overwrites it,
    // so the returned reference lasts only until that happens.
    static std::array<Slot, 64> slots;
    char key[2 * sizeof(double)];
    std::memcpy(key, &value, sizeof value);
    std::memcpy(key + sizeof value, &step, sizeof step);
    Slot& slot = slots[detail::key_hash(std::string_view(key, sizeof key)) % slots.size()];
    if (!slot.used || std::memcmp(&slot.value, &value, sizeof value) != 0 ||
        std::memcmp(&slot.step, &step, sizeof step) != 0) {
        slot.text = tick_label(value, step);
        slot.value = value;
        slot.step = step;
        slot.used = true;
    }
    return slot.text;
}

}  // namespace

std::vector<double> ticks_in(double min, double max, double step) {
    std::vector<double> out;
    fill_ticks(out, min, max, step);
    return out;
}

// Uses just enough decimals for the step: 0.05 gives ceil(1.301) = 2 decimals. For 0.1 the 1e-9
// keeps ceil(1 - 1e-9) at 1 rather than 2. A value within a millionth of a step of zero prints as
// 0.
std::string tick_label(double value, double step) {
    int decimals = 0;
    if (step > 0.0 && step < 1.0) decimals = int(std::ceil(-std::log10(step) - 1e-9));
    if (std::fabs(value) < step * 1e-6) value = 0.0;
    return util::fixed(value, decimals);
}

// A linear map with y flipped, because screen y grows downward: min_y lands on area.max.y. The
// bounds must have nonzero width on both axes, which auto_bounds ensures.
ImVec2 to_screen(const PlotPoint& p, const PlotBounds& b, const Rect& area) {
    const double fx = (p.x - b.min_x) / (b.max_x - b.min_x);
    const double fy = (p.y - b.min_y) / (b.max_y - b.min_y);
    return ImVec2(float(area.min.x + fx * (area.max.x - area.min.x)),
                  float(area.max.y - fy * (area.max.y - area.min.y)));
}

namespace {

// Plots are drawn every frame: their scratch lists keep their capacity (UI thread only).

// Every line's points, for the bounds: the one line's own when there is only one.
std::span<const PlotPoint> all_points(const PlotUi& ui) {
    // A single line's points are returned without a copy. Otherwise they are concatenated into a
    // static vector, and the span stays valid only until the next call.
    if (ui.lines().size() == 1) return ui.lines().front().points;
    static std::vector<PlotPoint> all;
    all.clear();
    for (const PlotLine& l : ui.lines()) all.insert(all.end(), l.points.begin(), l.points.end());
    return all;
}

struct Ticks {
    double step = 0.0;
    // Points at one of plot's static vectors, refilled every frame.
    const std::vector<double>* values = nullptr;
};

// The data area: the plot's rectangle less the axis labels, which take its left and bottom
// edges. The left labels are as wide as the widest y tick's text.
Rect data_area(const PlotSettings& s, const Rect& whole, float area_h, const Ticks& ys) {
    // The labels are as wide as the widest y label plus a 4 px gap. The right edge stays at least
    // 1 px past them, so the area keeps a positive width in a narrow plot. The height area_h
    // already leaves out the bottom strip for the x labels.
    float label_w = 0.0f;
    if (s.show_axes) {
        const TextStyle tick_style{kTickTextSize, false, false};
        for (double y : *ys.values)
            label_w = std::max(label_w, text_size(cached_tick_label(y, ys.step), tick_style).x);
        label_w += 4.0f;
    }
    return Rect{ImVec2(whole.min.x + label_w, whole.min.y),
                ImVec2(std::max(whole.max.x, whole.min.x + label_w + 1.0f), whole.min.y + area_h)};
}

// Background, grid and tick labels.
void paint_chrome(const PlotSettings& s, const PlotBounds& b, const Rect& area, const Ticks& xs,
                  const Ticks& ys) {
    paint_rect_filled(area, 0.0f, kBackground);
    if (s.show_grid) {
        for (double x : *xs.values) {
            const float sx = to_screen({x, b.min_y}, b, area).x;
            paint_line(ImVec2(sx, area.min.y), ImVec2(sx, area.max.y), Stroke{1.0f, kGrid});
        }
        for (double y : *ys.values) {
            const float sy = to_screen({b.min_x, y}, b, area).y;
            paint_line(ImVec2(area.min.x, sy), ImVec2(area.max.x, sy), Stroke{1.0f, kGrid});
        }
    }
    if (s.show_axes) {
        for (double y : *ys.values) {
            const float sy = to_screen({b.min_x, y}, b, area).y;
            // y labels are right-aligned 3 px left of the area, and x labels are centred just
            // below it.
            paint_text(ImVec2(area.min.x - 3.0f, sy), kRightCenter,
                       RichText(cached_tick_label(y, ys.step), kTickTextSize, kTickText));
        }
        for (double x : *xs.values) {
            const float sx = to_screen({x, b.min_y}, b, area).x;
            paint_text(ImVec2(sx, area.max.y + 1.0f), Anchor{Align::Center, Align::Min},
                       RichText(cached_tick_label(x, xs.step), kTickTextSize, kTickText));
        }
    }
}

// Each line clipped to the data area, broken where a sample is not finite.
void paint_lines(ImDrawList* dl, const PlotUi& ui, const PlotBounds& b, const Rect& area) {
    // Intersecting the clip rect keeps out-of-range segments inside the data area. PopClipRect at
    // the end must match this push.
    dl->PushClipRect(area.min, area.max, true);
    static std::vector<ImVec2> screen;
    for (const PlotLine& l : ui.lines()) {
        screen.clear();
        // Emits the current run only when it has two or more points, so a lone finite sample
        // between two gaps is not drawn.
        auto flush = [&] {
            if (screen.size() >= 2)
                dl->AddPolyline(screen.data(), static_cast<int>(screen.size()), l.stroke.colour.to_imgui(), 0,
                                l.stroke.width);
            screen.clear();
        };
        // Holds every finite screen point of the line, without the gap breaks, for a single record
        // per line.
        std::vector<ImVec2> recorded;
        for (const PlotPoint& p : l.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                flush();
                continue;
            }
            screen.push_back(to_screen(p, b, area));
            if (detail::recording()) recorded.push_back(screen.back());
        }
        flush();
        if (detail::recording()) {
            DrawRecord rec;
            rec.kind = RecordKind::Polyline;
            rec.text = l.name;
            rec.rect = area;
            rec.colour = l.stroke.colour;
            rec.stroke_width = l.stroke.width;
            rec.points = std::move(recorded);
            detail::record(std::move(rec));
        }
    }
    dl->PopClipRect();
}

// A crosshair at the pointer and the nearest sample of any line, marked and read out.
void paint_readout(ImDrawList* dl, const PlotUi& ui, const PlotBounds& b, const Rect& area, ImVec2 mouse) {
    paint_line(ImVec2(mouse.x, area.min.y), ImVec2(mouse.x, area.max.y), Stroke{1.0f, kCrosshair});
    paint_line(ImVec2(area.min.x, mouse.y), ImVec2(area.max.x, mouse.y), Stroke{1.0f, kCrosshair});
    const PlotLine* best_line = nullptr;
    const PlotPoint* best = nullptr;
    float best_d = 0.0f;
    // Finds the nearest sample by squared screen distance over all lines. The strict < keeps the
    // first sample found on a tie.
    for (const PlotLine& l : ui.lines())
        for (const PlotPoint& p : l.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            const ImVec2 sp = to_screen(p, b, area);
            const float d = ImLengthSqr(ImVec2(sp.x - mouse.x, sp.y - mouse.y));
            if (best == nullptr || d < best_d) {
                best = &p;
                best_line = &l;
                best_d = d;
            }
        }
    if (best == nullptr) return;
    const ImVec2 sp = to_screen(*best, b, area);
    dl->AddCircleFilled(sp, 3.0f, best_line->stroke.colour.to_imgui());
    const std::string text =
        best_line->name + "\nx = " + util::display_f64(best->x) + "\ny = " + util::fixed(best->y, 1);
    // In the right half the readout is anchored at its right edge and placed left of the pointer,
    // so it stays on the plot side.
    const bool right_half = mouse.x > area.center().x;
    paint_text(ImVec2(mouse.x + (right_half ? -6.0f : 6.0f), mouse.y - 4.0f),
               Anchor{right_half ? Align::Max : Align::Min, Align::Max}, RichText(text, kTickTextSize, kReadout));
}

}  // namespace

Rect plot(const PlotSettings& s, FnRef<void(PlotUi&)> build) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImVec2 size(std::max(s.width, 0.0f), std::max(s.height, 0.0f));
    const ImVec2 pos = w->DC.CursorPos;
    const Rect whole{pos, ImVec2(pos.x + size.x, pos.y + size.y)};
    ImGui::ItemSize(size);
    const ImGuiID id = w->GetID(s.id.data(), s.id.data() + s.id.size());
    // When ItemAdd rejects the item, for instance because it is clipped away, this returns before
    // `build` runs, so nothing is built or drawn.
    if (!ImGui::ItemAdd(ImRect(whole.min, whole.max), id)) return whole;
    const bool hovered = ImGui::ItemHoverable(ImRect(whole.min, whole.max), id);

    PlotUi ui;
    build(ui);
    const PlotBounds b = auto_bounds(all_points(ui), s.include_y, s.margin_x, s.margin_y);

    // Space for the x tick labels below the data area.
    const float label_h = s.show_axes ? kTickTextSize + 2.0f : 0.0f;
    const float area_h = std::max(size.y - label_h, 1.0f);
    static std::vector<double> y_values, x_values;
    const Ticks ys{tick_step(b.max_y - b.min_y, area_h, kMinSpacingY), &y_values};
    fill_ticks(y_values, b.min_y, b.max_y, ys.step);
    const Rect area = data_area(s, whole, area_h, ys);
    // Computed after data_area because the y labels narrow the width available to the x ticks.
    const Ticks xs{tick_step(b.max_x - b.min_x, area.width(), kMinSpacingX), &x_values};
    fill_ticks(x_values, b.min_x, b.max_x, xs.step);

    // Order sets the layering: the chrome lies under the lines, the border over them, and the
    // readout on top of everything.
    paint_chrome(s, b, area, xs, ys);
    paint_lines(w->DrawList, ui, b, area);
    paint_rect_stroke(area, 0.0f, Stroke{1.0f, kBorder});
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (hovered && mouse.x >= area.min.x && mouse.x <= area.max.x && mouse.y >= area.min.y &&
        mouse.y <= area.max.y)
        paint_readout(w->DrawList, ui, b, area, mouse);

    if (detail::recording()) {
        DrawRecord rec;
        rec.kind = RecordKind::Plot;
        rec.text = std::string(s.id);
        rec.rect = whole;
        detail::record(std::move(rec));
    }
    return whole;
}

}  // namespace vorix::ui::toolkit
