#include "ui/toolkit/widgets.h"

#include <imgui_internal.h>

#include <string>

namespace vorix::ui::toolkit {

namespace {

void record_item(RecordKind kind, std::string_view text, const TextStyle& style, Color colour) {
    if (!detail::recording() || !ImGui::IsItemVisible()) return;
    DrawRecord rec;
    rec.kind = kind;
    rec.text = std::string(text);
    rec.rect = Rect{GImGui->LastItemData.Rect.Min, GImGui->LastItemData.Rect.Max};
    rec.colour = colour;
    rec.style = style;
    detail::record(std::move(rec));
}

// Dear ImGui prints the value through a printf format; a format without a conversion shows
// the text as it is once every '%' is doubled.
std::string literal_format(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// The text style of the combo whose list is being drawn; UI thread only.
TextStyle g_combo_style;

Color text_colour() {
    const ImVec4 c = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    auto byte = [](float f) { return static_cast<std::uint8_t>(ImClamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Color::unmultiplied(byte(c.x), byte(c.y), byte(c.z), byte(c.w));
}

}  // namespace

bool slider(std::string_view id, float& value, std::string_view value_text, const SliderOptions& options) {
    ScopedText text(options.style);
    ImGui::PushID(id.data(), id.data() + id.size());
    ImGui::SetNextItemWidth(options.width);
    const std::string format = literal_format(value_text);
    take_glyphs_for(value_text);
    const bool changed =
        ImGui::SliderFloat("##slider", &value, options.min, options.max, format.c_str(),
                           ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoRoundToFormat | ImGuiSliderFlags_NoInput);
    ImGui::PopID();
    record_item(RecordKind::Slider, value_text, options.style, text_colour());
    return changed;
}

void combo(std::string_view id, std::string_view preview, const TextStyle& style, float width,
           FnRef<void()> entries) {
    ScopedText text(style);
    ImGui::PushID(id.data(), id.data() + id.size());
    ImGui::SetNextItemWidth(width);
    const std::string preview_text(preview);
    take_glyphs_for(preview_text);
    const bool open = ImGui::BeginCombo("##combo", preview_text.c_str());
    record_item(RecordKind::Combo, preview, style, text_colour());
    if (open) {
        g_combo_style = style;
        entries();
        ImGui::EndCombo();
    }
    ImGui::PopID();
}

bool combo_entry(std::string_view text, bool selected) {
    const std::string label(text);
    take_glyphs_for(label);
    const bool chosen = ImGui::Selectable(label.c_str(), selected);
    record_item(RecordKind::Button, text, g_combo_style, text_colour());
    return chosen;
}

bool click_completed() {
    const ImGuiIO& io = ImGui::GetIO();
    const float threshold = io.MouseDragThreshold;
    return ImGui::IsMouseReleased(ImGuiMouseButton_Left) && io.MouseDragMaxDistanceSqr[0] < threshold * threshold;
}

bool press_button(const ButtonOptions& options) {
    const bool clicked = button(options);
    return clicked || (click_completed() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem));
}

}  // namespace vorix::ui::toolkit
