#include "ui/toolkit/cached_format.h"
#include "ui/hud/settings_controls.h"

#include "ui/hud/palette.h"
#include "ui/hud/window_frame.h"
#include "ui/services.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/widgets.h"
#include "util/log.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorix::ui::hud {

namespace tk = toolkit;
using namespace palette;

namespace {

constexpr tk::Color kButtonFill = tk::Color::rgb(18, 26, 42);

struct VariantSizes {
    float text;
    float button_text;
    ImVec2 settings, tray, quit;
};

VariantSizes sizes(HudLayout variant) {
    if (variant == HudLayout::Wide) return {12.0f, 12.0f, {72, 26}, {96, 26}, {72, 26}};
    return {10.0f, 10.5f, {68, 24}, {84, 24}, {68, 24}};
}

bool action_button(const char* text, tk::Color colour, ImVec2 size, float text_size, std::uint8_t alpha) {
    tk::ButtonOptions b;
    b.label = tk::RichText(text, text_size, colour).strong();
    b.fill = kButtonFill.with_alpha(alpha);
    b.stroke = tk::Stroke{1.0f, colour};
    b.min_size = size;
    b.padding = ImVec2(0, 0);
    return tk::button(b);
}

// A control row: items left to right, centred vertically on the tallest.
void row_start() { ImGui::BeginGroup(); }
void row_end() { ImGui::EndGroup(); }

}  // namespace

std::string transparency_value_text(float value) { return tk::cached_format("{:.2f}", value); }

std::uint8_t action_button_alpha(float opacity) {
    return tk::alpha_byte(std::min(opacity * 1.1f, 1.0f) * 255.0f);
}

void transparency_slider(float& opacity_setting, HudLayout variant) {
    const VariantSizes s = sizes(variant);
    tk::HudRow row;
    row.left().label(tk::RichText("Transparency:", s.text, kGreyBlue));
    row.left().custom(ImVec2(100.0f, ImGui::GetFrameHeight()), [&](const tk::Rect&) {
        float copy = opacity_setting;
        tk::SliderOptions options;
        options.min = 0.2f;
        options.max = 1.0f;
        options.style = tk::TextStyle{s.text, false, false};
        if (tk::slider("transparency", copy, transparency_value_text(copy), options)) opacity_setting = copy;
    });
}

void auto_start_checkbox(bool& auto_start, HudLayout variant) {
    const VariantSizes s = sizes(variant);
    bool copy = auto_start;
    if (!tk::check_box(tk::RichText("Windows Auto Start", s.text, kGreyBlue), copy, "auto_start")) return;
    auto_start = copy;
    const UiServices& services = current_services();
    if (!services.set_auto_start) return;
    if (auto error = services.set_auto_start(copy)) {
        log::warn(kSettingsLogTarget, "Failed to {} Windows auto start: {}", copy ? "enable" : "disable", *error);
        // The switch shows what Windows will do: unchanged.
        auto_start = !copy;
    }
}

void hud_action_buttons(app::AppState& state, float opacity, HudLayout variant) {
    const VariantSizes s = sizes(variant);
    const std::uint8_t alpha = action_button_alpha(opacity);
    row_start();
    const bool settings = action_button("⚙ 設定", kCyan, s.settings, s.button_text, alpha);
    ImGui::SameLine(0.0f, 4.0f);
    const bool tray = action_button("📥 タスクトレイ", kBlue, s.tray, s.button_text, alpha);
    ImGui::SameLine(0.0f, 4.0f);
    const bool quit = action_button("✕ 終了", kRed, s.quit, s.button_text, alpha);
    row_end();

    if (settings) {
        if (state.config.window.selected_monitor_index)
            state.setup_monitor_index = *state.config.window.selected_monitor_index;
        state.setup_opacity = state.config.window.opacity;
        state.show_setup = true;
    }
    if (tray) hide_hud_to_tray(state);
    if (quit) state.quit_requested = true;
}

void system_status_controls(app::AppState& state, float opacity, HudLayout variant) {
    transparency_slider(state.config.window.opacity, variant);
    if (variant == HudLayout::Wide) tk::space(2.0f);
    auto_start_checkbox(state.config.auto_start, variant);
    tk::space(4.0f);
    if (variant == HudLayout::Wide) {
        tk::separator();
        tk::space(4.0f);
    }
    hud_action_buttons(state, opacity, variant);
}

}  // namespace vorix::ui::hud
