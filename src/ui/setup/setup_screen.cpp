#include "ui/setup/setup_screen.h"

#include "ui/hud/painters.h"
#include "ui/hud/palette.h"
#include "ui/services.h"
#include "ui/setup/monitor_selection.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/widgets.h"
#include "util/log.h"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace vorix::ui::setup {

namespace tk = toolkit;
using namespace hud::palette;

namespace {

constexpr tk::Color kBackdrop = tk::Color::premultiplied(5, 10, 20, 200);
constexpr tk::Color kPanelFill = tk::Color::premultiplied(10, 15, 24, 250);
constexpr tk::Color kCloseFill = tk::Color::premultiplied(40, 20, 25, 160);
constexpr tk::Color kDismissBorder = tk::Color::premultiplied(60, 80, 100, 150);
constexpr tk::Color kDismissFill = tk::Color::premultiplied(18, 26, 42, 200);
constexpr float kPanelInset = 18.0f;

bool monitor_selected(const app::AppState& state) {
    return state.config.window.selected_monitor_index.has_value();
}

bool contains(const tk::Rect& r, ImVec2 p) {
    return p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y;
}

// A primary click that started and ended outside the panel, on the backdrop itself (not on a
// window above it). The panel's own empty space and labels never count.
bool backdrop_clicked(const tk::Rect& screen, const tk::Rect& panel) {
    const tk::Response r = tk::interact(screen, tk::Sense::Hover, {});
    if (!r.hovered || !tk::click_completed()) return false;
    const ImGuiIO& io = ImGui::GetIO();
    return !contains(panel, io.MouseClickedPos[0]) && !contains(panel, io.MousePos);
}

}  // namespace

std::string format_minutes_label(double value) { return fmt::format("{:.0f} 分", value); }
std::string format_percent_label(double value) { return fmt::format("{:.0f}%", value * 100.0); }

tk::Rect setup_panel_rect(const tk::Rect& screen) {
    // A comparison with NaN keeps the largest size.
    auto axis = [](float available, float largest) {
        const float less = available - 40.0f;
        return less < largest ? less : largest;
    };
    const ImVec2 size(axis(screen.width(), 720.0f), axis(screen.height(), 620.0f));
    const ImVec2 min(screen.min.x + (screen.width() - size.x) * 0.5f, screen.min.y + (screen.height() - size.y) * 0.5f);
    return tk::Rect{min, ImVec2(min.x + size.x, min.y + size.y)};
}

float setup_scroll_height(float inner_height) { return std::max(inner_height - 95.0f, 180.0f); }

void finish_setup(app::AppState& state) {
    state.show_setup = false;
    state.config_store.save_config(state.config);
    if (!state.config.smart.enabled || !state.smart_by_letter.empty()) return;
    if (state.smart_probe.is_busy()) return;
    if (process_elevated()) {
        log::info(kLogTarget, "Elevated process: silently updating SMART data in background without UAC prompt");
    } else {
        log::info(kLogTarget, "Standard user: SMART data not yet acquired, requesting initial update with UAC");
    }
    // The probe thread may have taken a request meanwhile; a closed channel is ignored.
    if (!state.smart_probe.is_busy()) state.smart_probe.request();
}

void setup_header(app::AppState& state) {
    bool close = false;
    {
        tk::HudRow row;
        row.left().label(tk::RichText("◈ SYSTEM DISPLAY & OPACITY CONFIGURATION", 16.0f, kCyan).strong());
        tk::RowSide& right = row.right();
        if (monitor_selected(state)) {
            tk::ButtonOptions b;
            b.label = tk::RichText(" ✕ ", 13.0f, kRed).strong();
            b.fill = kCloseFill;
            b.stroke = tk::Stroke{1.0f, kRed};
            b.rounding = 4.0f;
            b.id = "setup_header_close";
            right.button(std::move(b), &close);
        }
        right.label(tk::RichText("WINDOWS 11 TOPOLOGY ENGINE", 10.0f, kGreyBlue).mono());
    }
    if (close) finish_setup(state);
}

void setup_footer_buttons(bool& apply, app::AppState& state) {
    bool ok = false, dismiss = false;
    {
        tk::HudRow row;
        tk::RowSide& right = row.right();
        tk::ButtonOptions b;
        b.label = tk::RichText(" OK / 設定を適用して開始 ❯ ", 13.0f, tk::Color::rgb(0, 0, 0)).strong();
        b.fill = kCyan;
        b.stroke = tk::Stroke{1.0f, kCyan};
        b.rounding = 4.0f;
        b.padding = ImVec2(4, 4);
        right.button(std::move(b), &ok);
        if (monitor_selected(state)) {
            tk::ButtonOptions d;
            d.label = tk::RichText("✕ 閉じる", 12.0f, kGreyBlue);
            d.fill = kDismissFill;
            d.stroke = tk::Stroke{1.0f, kDismissBorder};
            d.rounding = 4.0f;
            d.padding = ImVec2(4, 4);
            right.button(std::move(d), &dismiss);
        }
    }
    if (ok) {
        apply = true;
        finish_setup(state);
    } else if (dismiss) {
        finish_setup(state);
    }
}

void setup_sections(app::AppState& state, float& opacity) {
    display_topology_section(state);
    tk::space(12.0f);
    active_monitor_section(state);
    tk::space(12.0f);
    opacity_section(state, opacity);
    tk::space(12.0f);
    smart_config_section(state, opacity);
    tk::space(12.0f);
    temperature_graphs_section(state, opacity);
    tk::space(12.0f);
    version_section(state, opacity);
}

void setup_content(app::AppState& state, const tk::Rect& inner, float& opacity, bool& apply) {
    setup_header(state);
    tk::space(4.0f);
    tk::wrapped_label(tk::RichText(
        "表示先モニターを選択し、HUDの透過率を設定してください。画面右下の[⚙ 設定]よりいつでも再設定可能です。", 11.0f,
        kGreyBlue));
    tk::space(10.0f);
    {
        const ImVec2 size(inner.width(), setup_scroll_height(inner.height()));
        ImGui::BeginChild("##setup_sections", size, false, ImGuiWindowFlags_NoBackground);
        tk::ScopedItemSpacing spacing(8.0f, 0.0f);
        setup_sections(state, opacity);
        tk::space(4.0f);
        ImGui::EndChild();
    }
    tk::space(10.0f);
    setup_footer_buttons(apply, state);
}

void setup_panel(const tk::Rect& screen, app::AppState& state, const tk::Rect& panel, float& opacity, bool& apply) {
    tk::paint_rect_filled(screen, 0.0f, kBackdrop);
    tk::paint_rect_filled(panel, 8.0f, kPanelFill);
    tk::paint_rect_stroke(panel, 8.0f, tk::Stroke{1.5f, kCyan});
    hud::paint_corner_brackets(panel, tk::Stroke{2.0f, kCyan}, 16.0f);
    const tk::Rect inner{ImVec2(panel.min.x + kPanelInset, panel.min.y + kPanelInset),
                         ImVec2(panel.max.x - kPanelInset, panel.max.y - kPanelInset)};
    {
        tk::AreaAt area(inner);
        setup_content(state, inner, opacity, apply);
    }
    // After the panel's widgets, which keep the clicks they take; the screen may have closed
    // through one of them already.
    if (state.show_setup && monitor_selected(state) && backdrop_clicked(screen, panel)) finish_setup(state);
}

void show_setup_screen(app::AppState& state, float& opacity, bool& apply) {
    const tk::Rect screen = tk::screen_rect();
    const tk::Rect panel = setup_panel_rect(screen);
    tk::ForegroundArea area("##setup_screen", screen.min, ImVec2(screen.width(), screen.height()));
    setup_panel(screen, state, panel, opacity, apply);
}

}  // namespace vorix::ui::setup
