#include "ui/hud/window_frame.h"

#include "ui/frame_context.h"
#include "ui/hud/hud.h"
#include "ui/hud/painters.h"
#include "ui/hud/palette.h"
#include "ui/services.h"
#include "ui/toolkit/layout.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace vorix::ui::hud {

namespace tk = toolkit;
using namespace palette;

namespace {

constexpr tk::Color kFrameFill = tk::Color::rgb(8, 12, 20);
constexpr tk::Color kSoftRed = tk::Color::rgb(255, 100, 100);
constexpr float kFrameRounding = 6.0f;
constexpr float kTitleGap = 8.0f;

tk::ButtonOptions text_button(const char* text, float size, tk::Color colour) {
    tk::ButtonOptions b;
    b.label = tk::RichText(text, size, colour);
    b.frame = false;
    return b;
}

void apply_window_flags(const app::AppState& state) {
    const UiServices& services = current_services();
    if (!state.main_hwnd || services.window_layer == nullptr) return;
    const auto& w = state.config.window;
    services.window_layer->set_always_on_top(*state.main_hwnd, w.always_on_top);
    services.window_layer->set_click_through(*state.main_hwnd, w.click_through);
}

// Sends the native drag once per drag: the shell's move loop then follows the pointer until
// the button is released.
void drag_area(const tk::Rect& rect) {
    const tk::Response r = tk::interact(rect, tk::Sense::Drag, "drag_bar");
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID("drag_bar_started");
    if (!r.dragged) {
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) storage->SetBool(key, false);
        return;
    }
    if (storage->GetBool(key, false)) return;
    storage->SetBool(key, true);
    if (auto* frame = current_frame_context()) frame->start_drag();
}

}  // namespace

std::uint8_t window_fill_alpha(float opacity) { return tk::alpha_byte(opacity * 255.0f); }

float drag_area_width(float available_width) {
    if (std::isnan(available_width)) return 10.0f;
    return std::max(available_width - kTitleBarButtonRoom, 10.0f);
}

void hud_content_closure(app::AppState& state, float opacity) { draw_hud(state, opacity); }

void hide_hud_to_tray(app::AppState& state) {
    state.hidden_to_tray = true;
    if (state.main_hwnd && current_services().window_layer)
        current_services().window_layer->hide_to_tray(*state.main_hwnd);
    if (auto* frame = current_frame_context()) frame->set_visible(false);
}

void title_bar_toggles(const app::AppState& state, tk::RowSide& right, TitleBarClicks& clicks) {
    const auto& w = state.config.window;
    right.space(6.0f);
    right.button(text_button("✕", 11.0f, kSoftRed), &clicks.hide);
    right.button(text_button(w.compact_mode ? "▣ Full" : "▫ Mini", 10.0f, kGreyBlue), &clicks.mode);
    right.button(text_button("📌 Top", 10.0f, w.always_on_top ? kCyan : kDimBlue), &clicks.top);
    right.button(w.click_through ? text_button("🔒 Ghost", 10.0f, kOrange) : text_button("🔓 Active", 10.0f, kDimBlue),
                 &clicks.ghost);
}

void apply_title_bar_clicks(app::AppState& state, const TitleBarClicks& clicks) {
    auto& w = state.config.window;
    if (clicks.hide) hide_hud_to_tray(state);
    if (clicks.mode) {
        const bool was_compact = w.compact_mode;
        w.compact_mode = !w.compact_mode;
        if (auto* frame = current_frame_context()) {
            // The compact size is the HUD's (logical); the saved size is the window's own.
            const float s = frame->dpi_scale();
            frame->set_inner_size(was_compact ? platform::windows::Vec2{w.width, w.height}
                                              : platform::windows::Vec2{kCompactWidth * s, kCompactHeight * s});
        }
    }
    if (clicks.top) {
        w.always_on_top = !w.always_on_top;
        apply_window_flags(state);
    }
    if (clicks.ghost) {
        w.click_through = !w.click_through;
        apply_window_flags(state);
    }
}

void hud_title_bar(app::AppState& state, const tk::Rect& bar) {
    const tk::RichText title = tk::RichText("◈ VORIX MONITOR", 11.0f, kCyan).strong();
    const tk::RichText version = tk::RichText("v2.0.0", 9.5f, kOrange).strong();
    TitleBarClicks clicks;
    {
        tk::HudRow row;
        row.set_min_height(bar.height());
        row.left().space(kTitleGap).label(title).label(version);
        title_bar_toggles(state, row.right(), clicks);
    }
    // The drag area takes no room in the row and leaves the rightmost 120 points to the
    // buttons; they were laid out first so that they keep their clicks where the two meet.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float after_version =
        bar.min.x + kTitleGap + tk::text_size(title).x + spacing + tk::text_size(version).x + spacing;
    const float height = std::max(bar.height(), 24.0f);
    drag_area(tk::Rect{ImVec2(after_version, bar.min.y),
                       ImVec2(after_version + drag_area_width(bar.max.x - after_version), bar.min.y + height)});
    apply_title_bar_clicks(state, clicks);
}

void draw_hud_window_frame(app::AppState& state, float opacity) {
    const tk::Rect r = tk::screen_rect();
    tk::paint_rect_filled(r, kFrameRounding, kFrameFill.with_alpha(window_fill_alpha(opacity)));
    const tk::Stroke border{1.0f, tk::Color::unmultiplied(0, 243, 255, 100)};
    tk::paint_rect_stroke(r, kFrameRounding, border);
    paint_corner_brackets(r, border, 12.0f);
    {
        const tk::Rect bar{r.min, ImVec2(r.max.x, r.min.y + kTitleBarHeight)};
        tk::AreaAt area(bar);
        hud_title_bar(state, bar);
    }
    const tk::Rect content{ImVec2(r.min.x + kWindowedInset, r.min.y + kTitleBarHeight + 2.0f),
                           ImVec2(r.max.x - kWindowedInset, r.max.y - kWindowedInset)};
    tk::ChildAt child("##hud_window_content", content);
    hud_content_closure(state, opacity);
}

}  // namespace vorix::ui::hud
