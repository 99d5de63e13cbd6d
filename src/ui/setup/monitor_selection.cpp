#include "ui/setup/monitor_selection.h"

#include "ui/hud/palette.h"
#include "ui/services.h"
#include "ui/setup/setup_screen.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/widgets.h"
#include "util/log.h"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace vorix::ui::setup {

namespace tk = toolkit;
using namespace hud::palette;

namespace {

constexpr tk::Color kBoxFill = tk::Color::premultiplied(16, 24, 38, 200);
constexpr tk::Color kBoxStroke = tk::Color::premultiplied(40, 65, 95, 140);
constexpr tk::Color kSurfaceFill = tk::Color::premultiplied(12, 18, 28, 180);
constexpr tk::Color kSurfaceStroke = tk::Color::premultiplied(40, 60, 90, 100);
constexpr tk::Color kWhite = tk::Color::rgb(255, 255, 255);
constexpr tk::Color kBlack = tk::Color::rgb(0, 0, 0);
constexpr float kTopologyHeight = 160.0f;
constexpr float kTopologyMargin = 16.0f;

// The box reaches across the whole width left, whatever its content takes.
void fill_width() {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, w->DC.CursorPos.x + ImGui::GetContentRegionAvail().x);
}

// A heading over a framed box that holds the body.
void section(const char* heading, tk::FnRef<void()> body) {
    tk::label(tk::RichText(heading, 11.0f, kGreyBlue).strong());
    tk::space(4.0f);
    tk::frame(tk::FrameStyle{kBoxFill, tk::Stroke{1.0f, kBoxStroke}, 4.0f, 10.0f}, [&] {
        fill_width();
        body();
    });
}

void same_line(float gap = -1.0f) { ImGui::SameLine(0.0f, gap); }

tk::ButtonOptions plain_button(std::string text, float size) {
    tk::ButtonOptions b;
    b.label = tk::RichText(std::move(text), size, kWhiteBlue);
    b.fill = tk::Color::rgb(24, 36, 56);
    b.stroke = tk::Stroke{1.0f, tk::Color::rgb(60, 90, 130)};
    b.rounding = 3.0f;
    b.padding = ImVec2(6, 3);
    return b;
}

void set_driver_flag(bool on) {
    if (std::atomic<bool>* flag = current_services().temperature_driver_enabled) flag->exchange(on);
}

struct ReleaseNote {
    const char* title;
    const char* description;
};
constexpr std::array<ReleaseNote, 5> kReleaseNotes = {{
    {"1. タスクトレイ常駐機能",
     "Windows 11 システムトレイ常駐、最小化収納、多重起動防止の復帰、右クリックメニュー（メイン画面/設定/終了）"},
    {"2. プロセス強制抹消機能",
     "プロセス一覧の右クリックメニュー「こいつを抹消」、PID/プロセス名特定モーダル、システム保護プロセスの安全ガード"},
    {"3. CPU・GPU温度推移グラフ",
     "CPU/GPUパネル右側1/3の60サンプル履歴推移グラフ、UACオンデマンド昇格、ハードウェアドライバ温度リアルタイム監視"},
    {"4. NVMe/SATA/USB 高度SMART診断",
     "ドライブクリックでの詳細子画面、SSD健康度パーセント・寿命・総書込量表示、5分周期全容量自動更新"},
    {"5. DWM透過＆マルチモニターHUD",
     "Windows 11 DWM完全透過、動画壁紙共存、クリックスルー（Ctrl+Alt+X）、モニター配置エンジン最適化"},
}};

}  // namespace

std::uint32_t snap_interval_minutes(float value) {
    const double snapped = std::round(static_cast<double>(value) / 5.0) * 5.0;
    if (!(snapped >= 6.0)) return 5;  // also NaN
    if (snapped > 60.0) return 60;
    return static_cast<std::uint32_t>(snapped);
}

float snap_opacity(float value) {
    const float snapped = std::round(value / 0.05f) * 0.05f;
    if (!(snapped >= 0.2f)) return 0.2f;
    return std::min(snapped, 1.0f);
}

std::vector<tk::Rect> topology_boxes(const std::vector<display::enumeration::MonitorInfo>& monitors,
                                     const tk::Rect& surface) {
    std::vector<tk::Rect> boxes;
    if (monitors.empty()) return boxes;
    std::int64_t min_x = monitors[0].rect.x, min_y = monitors[0].rect.y;
    std::int64_t max_x = min_x + monitors[0].rect.width, max_y = min_y + monitors[0].rect.height;
    for (const auto& m : monitors) {
        min_x = std::min<std::int64_t>(min_x, m.rect.x);
        min_y = std::min<std::int64_t>(min_y, m.rect.y);
        max_x = std::max<std::int64_t>(max_x, std::int64_t{m.rect.x} + m.rect.width);
        max_y = std::max<std::int64_t>(max_y, std::int64_t{m.rect.y} + m.rect.height);
    }
    const float extent_w = static_cast<float>(std::max<std::int64_t>(max_x - min_x, 1));
    const float extent_h = static_cast<float>(std::max<std::int64_t>(max_y - min_y, 1));
    const float usable_w = std::max(surface.width() - 2 * kTopologyMargin, 10.0f);
    const float usable_h = std::max(surface.height() - 2 * kTopologyMargin, 10.0f);
    const float scale = std::min(usable_w / extent_w, usable_h / extent_h);
    const ImVec2 offset(surface.min.x + kTopologyMargin + (usable_w - extent_w * scale) * 0.5f,
                        surface.min.y + kTopologyMargin + (usable_h - extent_h * scale) * 0.5f);
    boxes.reserve(monitors.size());
    for (const auto& m : monitors) {
        const ImVec2 min(static_cast<float>(m.rect.x - min_x) * scale + offset.x,
                         static_cast<float>(m.rect.y - min_y) * scale + offset.y);
        boxes.push_back(tk::Rect{min, ImVec2(min.x + static_cast<float>(m.rect.width) * scale,
                                             min.y + static_cast<float>(m.rect.height) * scale)});
    }
    return boxes;
}

void choose_monitor(app::AppState& state, std::size_t i) {
    const auto& m = state.monitors.at(i);
    auto& w = state.config.window;
    state.setup_monitor_index = i;
    w.selected_monitor_index = i;
    w.monitor_hardware_id = m.hardware_id;
    w.monitor_device_name = m.device_name;
}

void display_topology_section(app::AppState& state) {
    section("DESKTOP DISPLAY TOPOLOGY (相対位置関係)", [&] {
        if (state.monitors.empty()) {
            tk::label(tk::RichText("ディスプレイが検出されませんでした。", 13.0f, kRed));
            return;
        }
        const tk::Response surface = tk::allocate(ImVec2(tk::available_width(), kTopologyHeight), tk::Sense::Hover);
        tk::paint_rect_filled(surface.rect, 4.0f, kSurfaceFill);
        tk::paint_rect_stroke(surface.rect, 4.0f, tk::Stroke{1.0f, kSurfaceStroke});
        const std::vector<tk::Rect> boxes = topology_boxes(state.monitors, surface.rect);
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const tk::Rect& box = boxes[i];
            const tk::Response r = tk::interact(box, tk::Sense::Click, fmt::format("mon_box_{}", i));
            const bool selected = i == state.setup_monitor_index;
            if (r.clicked || (r.hovered && tk::click_completed())) chosen = i;
            const tk::Color fill = selected      ? tk::Color::premultiplied(0, 160, 220, 180)
                                   : r.hovered   ? tk::Color::premultiplied(20, 45, 70, 140)
                                                 : tk::Color::premultiplied(16, 26, 40, 120);
            const tk::Stroke stroke = selected    ? tk::Stroke{2.5f, kCyan}
                                      : r.hovered ? tk::Stroke{1.5f, tk::Color::rgb(0, 180, 255)}
                                                  : tk::Stroke{1.0f, tk::Color::premultiplied(60, 90, 130, 140)};
            tk::paint_rect_filled(box, 3.0f, fill);
            tk::paint_rect_stroke(box, 3.0f, stroke);
            const ImVec2 c = box.center();
            tk::paint_text(ImVec2(c.x, c.y - 8.0f), tk::kCenter,
                           tk::RichText(fmt::format("{}", i + 1), 22.0f, selected ? kWhite : kWhiteBlue));
            const auto& m = state.monitors[i];
            tk::paint_text(ImVec2(c.x, c.y + 12.0f), tk::kCenter,
                           tk::RichText(m.is_primary ? fmt::format("{} (Primary)", m.device_name) : m.device_name,
                                        9.0f, selected ? kWhite : kGreyBlue));
        }
        if (chosen) choose_monitor(state, *chosen);
    });
}

void active_monitor_details(const app::AppState& state, const display::enumeration::MonitorInfo& m) {
    {
        tk::HudRow row;
        tk::RowSide& left = row.left();
        left.label(tk::RichText(fmt::format("Monitor {}:", state.setup_monitor_index + 1), 13.0f, kCyan).strong());
        left.label(tk::RichText(m.device_name, 13.0f, kWhiteBlue).strong());
        if (m.is_primary) left.label(tk::RichText("[メインディスプレイ]", 11.0f, kGreen));
    }
    tk::space(4.0f);
    tk::label(tk::RichText(fmt::format("解像度: {} × {} | 座標オフセット: ({}, {})", m.rect.width, m.rect.height,
                                       m.rect.x, m.rect.y),
                           11.0f, kGreyBlue)
                  .mono());
    tk::label(tk::RichText(fmt::format("DPIスケール: {:.0f}% | リフレッシュレート: {}Hz | デバイス名: {}",
                                       m.scale * 100.0f, m.refresh_rate_hz, m.name),
                           10.5f, kGreyBlue));
}

void active_monitor_section(app::AppState& state) {
    if (state.setup_monitor_index >= state.monitors.size()) return;
    const auto& m = state.monitors[static_cast<std::size_t>(state.setup_monitor_index)];
    section("ACTIVE MONITOR PROPERTIES (選択中ディスプレイ詳細)", [&] { active_monitor_details(state, m); });
}

void opacity_section(app::AppState& state, float&) {
    section("HUD OPACITY / TRANSPARENCY (透過率・透明度設定)", [&] {
        auto& w = state.config.window;
        ImGui::BeginGroup();
        tk::label(tk::RichText("ウィンドウ不透明度:", 11.0f, kWhiteBlue));
        same_line();
        float copy = state.setup_opacity;
        tk::SliderOptions options;
        options.min = 0.2f;
        options.max = 1.0f;
        options.width = 160.0f;
        options.style = tk::TextStyle{11.0f, false, false};
        if (tk::slider("setup_opacity", copy, format_percent_label(copy), options))
            w.opacity = state.setup_opacity = snap_opacity(copy);
        same_line(8.0f);
        constexpr std::array<std::pair<const char*, float>, 3> kPresets = {
            {{"40%", 0.4f}, {"70% (推奨)", 0.7f}, {"100%", 1.0f}}};
        for (const auto& [text, value] : kPresets) {
            if (tk::press_button(plain_button(text, 11.0f))) w.opacity = state.setup_opacity = value;
            same_line();
        }
        tk::label(tk::RichText(fmt::format("(現在: {:.0f}%)", w.opacity * 100.0f), 10.5f, kCyan).mono());
        ImGui::EndGroup();
        tk::space(4.0f);
        tk::wrapped_label(tk::RichText("※ 透過率70%推奨。DWM透過と完全透明サーフェスにより、背後の動画壁紙(Lively "
                                       "Wallpaper等)がクリアに透過します。",
                                       10.0f, kGreyBlue));
    });
}

void smart_config_section(app::AppState& state, float&) {
    section("DISK DETAILS & SMART CONFIGURATION (ディスク詳細情報・SMART設定)", [&] {
        auto& smart = state.config.smart;
        const bool busy = state.smart_probe.is_busy();
        ImGui::BeginGroup();
        bool enabled = smart.enabled;
        if (tk::check_box(tk::RichText("ディスクの状態をチェックする（SMART詳細情報を更新）", 12.0f,
                                      enabled ? kCyan : kWhiteBlue)
                             .strong(),
                         enabled, "smart_enabled"))
            smart.enabled = enabled;
        same_line(10.0f);
        tk::ButtonOptions refresh;
        refresh.label = busy ? tk::RichText(" ⟳ 取得中... ", 11.0f, kOrange).strong()
                             : tk::RichText(" ⟳ 今すぐ更新 ", 11.0f, kBlack).strong();
        refresh.fill = busy ? tk::Color::premultiplied(40, 30, 15, 200) : kCyan;
        refresh.stroke = tk::Stroke{0.0f, kCyan};
        refresh.rounding = 4.0f;
        refresh.padding = ImVec2(4, 3);
        refresh.id = "smart_refresh";
        ImGui::BeginDisabled(busy);
        const bool pressed = tk::press_button(refresh);
        ImGui::EndDisabled();
        // The probe thread may have taken a request meanwhile; a closed channel is ignored.
        if (pressed && !state.smart_probe.is_busy()) state.smart_probe.request();
        if (state.last_smart_timestamp) {
            same_line();
            tk::label(
                tk::RichText(fmt::format("(最終取得: {})", *state.last_smart_timestamp), 10.0f, kGreyBlue).mono());
        }
        ImGui::EndGroup();

        if (smart.enabled) {
            tk::space(8.0f);
            tk::separator();
            tk::space(6.0f);
            ImGui::BeginGroup();
            tk::label(tk::RichText("SMART監視周期:", 11.0f, kWhiteBlue));
            same_line();
            float minutes = static_cast<float>(smart.interval_minutes);
            tk::SliderOptions options;
            options.min = 5.0f;
            options.max = 60.0f;
            options.width = 160.0f;
            options.style = tk::TextStyle{11.0f, false, false};
            if (tk::slider("smart_interval", minutes, format_minutes_label(minutes), options))
                smart.interval_minutes = snap_interval_minutes(minutes);
            same_line(6.0f);
            tk::combo("smart_interval_choices", fmt::format("{} 分間隔", smart.interval_minutes),
                      tk::TextStyle{11.0f, false, false}, 110.0f, [&] {
                          for (std::uint32_t m = 5; m <= 60; m += 5)
                              if (tk::combo_entry(fmt::format("{} 分間隔", m), m == smart.interval_minutes))
                                  smart.interval_minutes = m;
                      });
            ImGui::EndGroup();
            if (!process_elevated()) {
                tk::space(4.0f);
                tk::wrapped_label(tk::RichText(
                    "※ 通常ユーザー権限で実行中のため、初回SMART取得時にWindows UACの確認が行われます。", 10.0f,
                    kOrange));
            }
        } else {
            tk::space(4.0f);
            tk::wrapped_label(tk::RichText("※ 有効にすると、5分〜60分ごとの定期監視周期を設定できます。", 10.0f, kGreyBlue));
        }
    });
}

void temperature_graphs_toggle(app::AppState& state) {
    const bool elevated = process_elevated();
    const bool driver_built_in = current_services().temperature_driver_built_in;
    bool on = state.config.show_temperature_graphs;
    const tk::Color colour = on ? kCyan : kWhiteBlue;
    if (tk::check_box(tk::RichText("CPU温度・GPU温度のグラフを表示する", 12.0f, colour).strong(), on, "temperature_graphs")) {
        auto& cfg = state.config;
        if (on && !driver_built_in) {
            // Nothing to elevate for: the GPU temperatures need no rights.
            log::info(kLogTarget,
                      "Temperature graphs enabled. This build carries no CPU temperature driver: showing the GPU "
                      "temperatures without an elevation restart.");
            cfg.show_temperature_graphs = true;
            set_driver_flag(false);
            state.config_store.save_config(cfg);
        } else if (on && elevated) {
            log::info(kLogTarget, "Process is elevated. Enabling temperature monitoring without UAC prompt.");
            cfg.show_temperature_graphs = true;
            set_driver_flag(true);
            state.config_store.save_config(cfg);
        } else if (on) {
            log::info(kLogTarget, "Standard user: Requesting UAC elevation restart to enable hardware temperature sensors.");
            cfg.show_temperature_graphs = true;
            state.config_store.save_config(cfg);
            const UiServices& services = current_services();
            const bool restarted = services.restart_self_elevated && services.restart_self_elevated();
            if (!restarted) {
                log::warn(kLogTarget, "UAC elevation cancelled or failed. Reverting temperature graphs option to OFF.");
                cfg.show_temperature_graphs = false;
                set_driver_flag(false);
                state.config_store.save_config(cfg);
            }
        } else {
            log::info(kLogTarget, "Disabling temperature graphs. Skipping driver hardware communication.");
            cfg.show_temperature_graphs = false;
            set_driver_flag(false);
            state.config_store.save_config(cfg);
        }
    }
    tk::space(4.0f);
    if (!on) {
        tk::wrapped_label(tk::RichText(
            "※ OFFの場合、ハードウェアドライバ通信は完全に停止し、グラフ領域には「温度非表示」と表示されます。", 10.0f,
            kGreyBlue));
    } else if (!driver_built_in) {
        tk::wrapped_label(tk::RichText("※ このプログラムにはCPU温度用のカーネルドライバがないため、CPU温度は計測されません"
                                       "(「--」と表示)。GPU温度(NVML)は管理者権限なしでグラフに表示されます。",
                                       10.0f, kOrange));
    } else if (elevated) {
        tk::wrapped_label(tk::RichText(
            "✓ 管理者権限で稼働中: カーネルドライバ経由でCPU MSR/SMUおよびGPU NVML温度をリアルタイム計測しています。",
            10.0f, kGreen));
    }
}

void temperature_graphs_section(app::AppState& state, float&) {
    section("TEMPERATURE GRAPHS CONFIGURATION (CPU・GPU温度グラフ設定)", [&] { temperature_graphs_toggle(state); });
}

void version_section(app::AppState&, float&) {
    section("SYSTEM VERSION & MAJOR UPDATE DETAILS (バージョン情報・更新履歴)", [&] {
        {
            tk::HudRow row;
            row.left()
                .label(tk::RichText("◈ VORIX SYSTEM MONITOR", 12.0f, kCyan).strong())
                .label(tk::RichText("Version 2.0.0 (Major Release)", 11.5f, kOrange).strong());
        }
        tk::space(4.0f);
        tk::label(tk::RichText("【v2.0.0 大幅アップデート内容】", 11.0f, kWhiteBlue).strong());
        for (const ReleaseNote& note : kReleaseNotes) {
            tk::space(3.0f);
            tk::label(tk::RichText(fmt::format("• {}", note.title), 10.5f, kCyan).strong());
            tk::wrapped_label(tk::RichText(fmt::format("    {}", note.description), 10.0f, kGreyBlue));
        }
    });
}

}  // namespace vorix::ui::setup
