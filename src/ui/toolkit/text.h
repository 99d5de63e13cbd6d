// Texts at a given point size and style, and the painter: shapes and texts on the current
// window's draw list. Everything drawn here is reported to the recorder when one is installed.
#pragma once

#include "ui/toolkit/colour.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/recorder.h"

#include <imgui.h>

#include <string>
#include <string_view>
#include <utility>

namespace vorix::ui::toolkit {

// A text with its size, colour and style: RichText("CPU", 10.5f, grey_blue).strong().
struct RichText {
    std::string text;
    TextStyle style;
    Color colour = Color::rgb(255, 255, 255);

    RichText() = default;
    RichText(std::string t, float size, Color c) : text(std::move(t)), colour(c) {
        style.size = size;
    }
    RichText&& mono() && { style.mono = true; return std::move(*this); }
    RichText&& strong() && { style.strong = true; return std::move(*this); }
    RichText& mono() & { style.mono = true; return *this; }
    RichText& strong() & { style.strong = true; return *this; }
};

// Gives the current font the glyphs `text` needs, for text that Dear ImGui draws itself
// (tooltips, widget labels, window titles): fonts index most glyphs only once a text uses them.
void take_glyphs_for(std::string_view text);

// Size of a text as label() would lay it out (width rounded up to whole pixels, height one
// line per text line).
ImVec2 text_size(std::string_view text, const TextStyle& style);
inline ImVec2 text_size(const RichText& t) { return text_size(t.text, t.style); }

// A text laid out as one item at the cursor; returns its rectangle. Hovering can be asked
// with ImGui::IsItemHovered() right after.
Rect label(const RichText& t);
// The same for a text whose size text_size() already gave (no second measurement).
Rect label_sized(const RichText& t, ImVec2 size);
// The same, with a hover text shown as a tooltip while the label is hovered.
Rect label(const RichText& t, std::string_view hover_text);

// A text laid out as one item at the cursor, broken into lines at the available width
// (between words where it can, inside a long word where it must). Returns its rectangle.
Rect wrapped_label(const RichText& t);

// Alignment of a painted text against its anchor point.
enum class Align : unsigned char { Min, Center, Max };
struct Anchor {
    Align x = Align::Min;
    Align y = Align::Min;
};
inline constexpr Anchor kLeftTop{Align::Min, Align::Min};
inline constexpr Anchor kCenter{Align::Center, Align::Center};
inline constexpr Anchor kLeftCenter{Align::Min, Align::Center};
inline constexpr Anchor kRightCenter{Align::Max, Align::Center};

// Painter: on the current window's draw list, reserving no space.
Rect paint_text(ImVec2 pos, Anchor anchor, const RichText& t);
// `corners` picks the rounded corners (ImDrawFlags_RoundCorners*; 0 rounds all four).
void paint_rect_filled(const Rect& r, float rounding, Color fill, ImDrawFlags corners = 0);
void paint_rect_stroke(const Rect& r, float rounding, Stroke stroke);
void paint_line(ImVec2 a, ImVec2 b, Stroke stroke);
// Two strokes from `corner` to `a` and to `b`, drawn as one path (recorded as two lines).
void paint_elbow(ImVec2 corner, ImVec2 a, ImVec2 b, Stroke stroke);
void paint_circle_filled(ImVec2 centre, float radius, Color fill);
void paint_circle_stroke(ImVec2 centre, float radius, Stroke stroke);

// Pushes the font of a style (scaled when that size was not baked) and a text colour for
// Dear ImGui's own widgets (check boxes, sliders, tables).
class ScopedText {
public:
    explicit ScopedText(const TextStyle& style);
    ScopedText(const TextStyle& style, Color colour);
    ~ScopedText();
    ScopedText(const ScopedText&) = delete;
    ScopedText& operator=(const ScopedText&) = delete;

private:
    bool colour_pushed_ = false;
};

namespace detail {
void record(DrawRecord&& r);
// One text in a resolved font, unmeasured and unrecorded.
void draw_text(ImDrawList* dl, const ResolvedFont& f, ImVec2 pos, const RichText& t);
inline bool recording() { return recorder() != nullptr; }
}  // namespace detail

}  // namespace vorix::ui::toolkit
