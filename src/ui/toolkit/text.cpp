#include "ui/toolkit/text.h"

#include <imgui_internal.h>

#include <cfloat>
#include <utility>
#include <vector>

namespace vorix::ui::toolkit {

namespace detail {
void record(DrawRecord&& r) {
    if (DrawRecorder* rec = recorder()) rec->records.push_back(std::move(r));
}

void draw_text(ImDrawList* dl, const ResolvedFont& f, ImVec2 pos, const RichText& t) {
    if (f.font == nullptr || t.text.empty()) return;
    font_set().take_glyphs(f.font, t.text);
    dl->AddText(f.font, f.size, pos, t.colour.to_imgui(), t.text.data(), t.text.data() + t.text.size());
}
}  // namespace detail

namespace {

// Width rounded up to whole pixels, as labels are laid out.
ImVec2 rounded(ImVec2 s) {
    s.x = IM_FLOOR(s.x + 0.99999f);
    return s;
}

ImVec2 measure(const ResolvedFont& f, std::string_view text) {
    if (f.font == nullptr) return ImVec2(0, 0);
    font_set().take_glyphs(f.font, text);
    return rounded(f.font->CalcTextSizeA(f.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()));
}

void record_line(ImVec2 a, ImVec2 b, Stroke stroke) {
    if (!detail::recording()) return;
    DrawRecord rec;
    rec.kind = RecordKind::Line;
    rec.rect = Rect{ImMin(a, b), ImMax(a, b)};
    rec.colour = stroke.colour;
    rec.stroke_width = stroke.width;
    rec.points = {a, b};
    detail::record(std::move(rec));
}

void record_text(RecordKind kind, const RichText& t, const Rect& r) {
    if (!detail::recording()) return;
    DrawRecord rec;
    rec.kind = kind;
    rec.text = t.text;
    rec.rect = r;
    rec.colour = t.colour;
    rec.style = t.style;
    detail::record(std::move(rec));
}

// Fonts pushed by ScopedText with the scale each was pushed at: Dear ImGui reads a font's
// Scale only when the font becomes current, so an outer scaled font must get its scale back
// for the moment it is restored.
struct PushedFont {
    ImFont* font;
    float scale;
};
std::vector<PushedFont>& font_stack() {
    static std::vector<PushedFont> stack;
    return stack;
}

}  // namespace

void take_glyphs_for(std::string_view text) { font_set().take_glyphs(ImGui::GetFont(), text); }

ImVec2 text_size(std::string_view text, const TextStyle& style) {
    return measure(font_set().resolve(style), text);
}

Rect label(const RichText& t) { return label_sized(t, text_size(t.text, t.style)); }

Rect label_sized(const RichText& t, ImVec2 size) {
    const ResolvedFont f = font_set().resolve(t.style);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 pos = window->DC.CursorPos;
    const Rect r{pos, ImVec2(pos.x + size.x, pos.y + size.y)};
    ImGui::ItemSize(size);
    if (!ImGui::ItemAdd(ImRect(r.min, r.max), 0)) return r;
    detail::draw_text(window->DrawList, f, pos, t);
    record_text(RecordKind::Label, t, r);
    return r;
}

Rect wrapped_label(const RichText& t) {
    const ResolvedFont f = font_set().resolve(t.style);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 pos = window->DC.CursorPos;
    const float wrap = ImMax(ImGui::GetContentRegionAvail().x, 1.0f);
    ImVec2 size(0, 0);
    if (f.font != nullptr) {
        font_set().take_glyphs(f.font, t.text);
        size = rounded(f.font->CalcTextSizeA(f.size, FLT_MAX, wrap, t.text.data(), t.text.data() + t.text.size()));
    }
    const Rect r{pos, ImVec2(pos.x + size.x, pos.y + size.y)};
    ImGui::ItemSize(size);
    if (!ImGui::ItemAdd(ImRect(r.min, r.max), 0)) return r;
    if (f.font != nullptr && !t.text.empty())
        window->DrawList->AddText(f.font, f.size, pos, t.colour.to_imgui(), t.text.data(),
                                  t.text.data() + t.text.size(), wrap);
    record_text(RecordKind::Label, t, r);
    return r;
}

Rect label(const RichText& t, std::string_view hover_text) {
    const Rect r = label(t);
    if (!hover_text.empty() && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        take_glyphs_for(hover_text);
        ImGui::TextUnformatted(hover_text.data(), hover_text.data() + hover_text.size());
        ImGui::EndTooltip();
    }
    return r;
}

Rect paint_text(ImVec2 pos, Anchor anchor, const RichText& t) {
    const ResolvedFont f = font_set().resolve(t.style);
    const ImVec2 size = measure(f, t.text);
    auto offset = [](Align a, float extent) {
        return a == Align::Min ? 0.0f : a == Align::Center ? extent * 0.5f : extent;
    };
    const ImVec2 min(pos.x - offset(anchor.x, size.x), pos.y - offset(anchor.y, size.y));
    const Rect r{min, ImVec2(min.x + size.x, min.y + size.y)};
    detail::draw_text(ImGui::GetWindowDrawList(), f, min, t);
    record_text(RecordKind::Text, t, r);
    return r;
}

void paint_rect_filled(const Rect& r, float rounding, Color fill, ImDrawFlags corners) {
    ImGui::GetWindowDrawList()->AddRectFilled(r.min, r.max, fill.to_imgui(), rounding, corners);
    if (detail::recording()) {
        DrawRecord rec;
        rec.kind = RecordKind::RectFilled;
        rec.rect = r;
        rec.colour = fill;
        rec.rounding = rounding;
        detail::record(std::move(rec));
    }
}

void paint_rect_stroke(const Rect& r, float rounding, Stroke stroke) {
    if (stroke.width > 0.0f)
        ImGui::GetWindowDrawList()->AddRect(r.min, r.max, stroke.colour.to_imgui(), rounding, 0,
                                            stroke.width);
    if (detail::recording()) {
        DrawRecord rec;
        rec.kind = RecordKind::RectStroke;
        rec.rect = r;
        rec.colour = stroke.colour;
        rec.stroke_width = stroke.width;
        rec.rounding = rounding;
        detail::record(std::move(rec));
    }
}

void paint_line(ImVec2 a, ImVec2 b, Stroke stroke) {
    if (stroke.width > 0.0f)
        ImGui::GetWindowDrawList()->AddLine(a, b, stroke.colour.to_imgui(), stroke.width);
    record_line(a, b, stroke);
}

void paint_elbow(ImVec2 corner, ImVec2 a, ImVec2 b, Stroke stroke) {
    if (stroke.width > 0.0f) {
        const ImVec2 path[3] = {a, corner, b};
        ImGui::GetWindowDrawList()->AddPolyline(path, 3, stroke.colour.to_imgui(), 0, stroke.width);
    }
    record_line(corner, a, stroke);
    record_line(corner, b, stroke);
}

void paint_circle_filled(ImVec2 centre, float radius, Color fill) {
    ImGui::GetWindowDrawList()->AddCircleFilled(centre, radius, fill.to_imgui());
    if (detail::recording()) {
        DrawRecord rec;
        rec.kind = RecordKind::CircleFilled;
        rec.rect = Rect{ImVec2(centre.x - radius, centre.y - radius),
                        ImVec2(centre.x + radius, centre.y + radius)};
        rec.colour = fill;
        detail::record(std::move(rec));
    }
}

void paint_circle_stroke(ImVec2 centre, float radius, Stroke stroke) {
    if (stroke.width > 0.0f)
        ImGui::GetWindowDrawList()->AddCircle(centre, radius, stroke.colour.to_imgui(), 0,
                                              stroke.width);
    if (detail::recording()) {
        DrawRecord rec;
        rec.kind = RecordKind::CircleStroke;
        rec.rect = Rect{ImVec2(centre.x - radius, centre.y - radius),
                        ImVec2(centre.x + radius, centre.y + radius)};
        rec.colour = stroke.colour;
        rec.stroke_width = stroke.width;
        detail::record(std::move(rec));
    }
}

ScopedText::ScopedText(const TextStyle& style) {
    const ResolvedFont f = font_set().resolve(style);
    const float saved = f.font->Scale;
    f.font->Scale = f.scale;
    ImGui::PushFont(f.font);
    f.font->Scale = saved;
    font_stack().push_back(PushedFont{f.font, f.scale});
}

ScopedText::ScopedText(const TextStyle& style, Color colour) : ScopedText(style) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour.to_imgui());
    colour_pushed_ = true;
}

ScopedText::~ScopedText() {
    if (colour_pushed_) ImGui::PopStyleColor();
    auto& stack = font_stack();
    stack.pop_back();
    if (stack.empty()) {
        ImGui::PopFont();
        return;
    }
    const PushedFont outer = stack.back();
    const float saved = outer.font->Scale;
    outer.font->Scale = outer.scale;
    ImGui::PopFont();
    outer.font->Scale = saved;
}

}  // namespace vorix::ui::toolkit
