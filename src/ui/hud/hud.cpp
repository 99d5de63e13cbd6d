#include "ui/hud/hud.h"

#include "ui/character.h"
#include "ui/hud/calendar.h"
#include "ui/hud/clock.h"
#include "ui/hud/compact_hud.h"
#include "ui/hud/cpu_graphs.h"
#include "ui/hud/cpu_panel.h"
#include "ui/hud/gpu_panel.h"
#include "ui/hud/history_graphs.h"
#include "ui/hud/panel_chrome.h"
#include "ui/hud/power_panel.h"
#include "ui/hud/settings_controls.h"
#include "ui/hud/status_panels.h"
#include "ui/hud/storage_panel.h"
#include "ui/toolkit/layout.h"
#include "ui/widgets/processes.h"

namespace vorix::ui::hud {

namespace tk = toolkit;

namespace {
const ImVec2 kColumnSpacing{0.0f, kColumnItemSpacingY};
}  // namespace

HudLayout current_hud_layout(const app::AppState& state, float width) {
    return choose_hud_layout(state.config.window.compact_mode, width, ImGui::GetStyle().ScrollbarSize,
                             wide_layout_min_width(state.config.visible_modules.processes));
}

float hud_draw_scale(const config::WidgetConfig& config, const platform::windows::WindowPlacement& placement) {
    // Start-up asks before any context exists; the style is the default one.
    const float scrollbar = ImGui::GetCurrentContext() ? ImGui::GetStyle().ScrollbarSize : ImGuiStyle().ScrollbarSize;
    return hud_draw_scale(DrawScaleFacts{
        .monitor_scale = placement.monitor_scale,
        .monitor_width = placement.monitor_width,
        .covers_monitor = placement.covers_monitor,
        .compact_mode = config.window.compact_mode,
        .wide_min_width = wide_layout_min_width(config.visible_modules.processes),
        .inset = config.window.fullscreen ? kFullscreenInset : kWindowedInset,
        .scrollbar = scrollbar,
    });
}

void draw_hud(app::AppState& state, float opacity) {
    switch (current_hud_layout(state, tk::available_width_before_scrollbar())) {
        case HudLayout::Compact: draw_compact_layout(state); break;
        case HudLayout::Wide: draw_wide_layout(state, opacity); break;
        case HudLayout::Narrow: draw_narrow_layout(state, opacity); break;
    }
}

void draw_compact_layout(app::AppState& state) {
    config::WindowSettings& window = state.config.window;
    tk::Column area(tk::available_width());
    const CompactHudValues values{
        .time_text = compact_time_text(current_local_time()),
        .cpu_temp_text = compact_temperature_text(state.cpu.temperature),
        .gpu_temp_text = compact_temperature_text(state.gpu.nvidia.temperature),
        .cpu_usage = state.cpu.usage,
        .gpu_usage = state.gpu.usage,
        .memory_used_gb = state.memory.used_gb,
        .memory_total_gb = state.memory.total_gb,
        .download_text = state.network.download_text,
        .upload_text = state.network.upload_text,
    };
    draw_compact_hud(values, window.width, window.height, window.compact_mode);
}

void draw_wide_layout(app::AppState& state, float opacity) {
    const AlertFlags alerts = evaluate_alerts(state);
    const WideColumns columns = wide_columns(tk::available_width());
    const float height = tk::available_size().y;
    tk::HStack row(kColumnGap, 0.0f);
    row.next();
    {
        tk::Column left(columns.left, kColumnSpacing, height);
        wide_left_column(state, alerts, opacity);
    }
    row.next();
    {
        tk::Column center(columns.center, kColumnSpacing, height);
        wide_center_column(state, alerts, opacity, columns);
    }
    row.next();
    {
        tk::Column right(columns.right, kColumnSpacing, height);
        wide_right_column(state, alerts, opacity);
    }
}

void wide_left_column(app::AppState& state, const AlertFlags& alerts, float opacity) {
    const config::VisibleModules& v = state.config.visible_modules;
    if (v.cpu) draw_hud_panel("CPU STATUS", alerts.cpu(), opacity, [&] { draw_cpu_panel(state.cpu); });
    if (v.gpu) draw_hud_panel("GPU STATUS", alerts.gpu(), opacity, [&] { draw_gpu_panel(state.gpu); });
    if (v.memory)
        draw_hud_panel("MEMORY (RAM)", alerts.ram_usage, opacity,
                       [&] { draw_memory_panel(state.memory); });
    tk::space(kCharacterSpace);
    character::draw_character(state.character_texture, kCharacterHeight, state.character_alpha);
}

void wide_center_column(app::AppState& state, const AlertFlags& alerts, float opacity,
                        const WideColumns& columns) {
    const config::VisibleModules& v = state.config.visible_modules;
    const bool show_temps = state.config.show_temperature_graphs;
    if (v.cpu)
        draw_hud_panel("CPU USAGE & TEMPERATURE HISTORY (60 SEC)", alerts.cpu(), opacity, [&] {
            draw_cpu_graphs(state.cpu, state.cpu_usage_history, state.cpu_temp_history,
                            show_temps);
        });
    if (v.gpu)
        draw_hud_panel("GPU USAGE & TEMPERATURE HISTORY (60 SEC)", alerts.gpu(), opacity, [&] {
            draw_gpu_graphs(state.gpu, state.gpu_usage_history, state.gpu_temp_history,
                            show_temps);
        });
    if (!v.disk && !v.processes) return;
    // The storage and process columns keep the row's spacing for their panels.
    tk::HStack bottom(kBottomRowGap, 0.0f);
    if (v.disk) {
        bottom.next();
        tk::Column storage(columns.storage);
        draw_hud_panel("STORAGE (DISKS)", alerts.disk_free, opacity, [&] {
            draw_disk_list(state.drives, state.config.monitored_disks, state.config.smart.enabled,
                           state.smart_window_drive);
        });
    }
    if (v.processes) {
        bottom.next();
        tk::Column processes(columns.process);
        draw_hud_panel("TOP PROCESS MONITOR", false, opacity, [&] {
            widgets::draw_process_table(state.rankings, state.process_sort, state.kill_target);
        });
    }
}

void wide_right_column(app::AppState& state, const AlertFlags& alerts, float opacity) {
    const config::VisibleModules& v = state.config.visible_modules;
    if (v.clock) draw_hud_panel("CHRONOMETER", false, opacity, [] { draw_clock(); });
    if (v.calendar)
        draw_hud_panel("CALENDAR", false, opacity,
                       [&] { draw_calendar(state.calendar_month_offset); });
    if (v.network)
        draw_hud_panel("NETWORK MONITOR", false, opacity,
                       [&] { draw_network_panel(state.network); });
    draw_hud_panel("SYSTEM STATUS", alerts.battery_low, opacity, [&] {
        if (v.uptime) {
            draw_uptime_panel(state.uptime);
            tk::space(kStatusBodySpace);
        }
        if (v.battery && state.battery.present) {
            draw_battery_panel(state.battery);
            tk::space(kStatusBodySpace);
        }
        if (v.power) {
            draw_power_panel(state.power);
            tk::space(kStatusBodySpace);
        }
        if (v.fps) draw_display_fps_panel(state.monitor_rates);
    });
    draw_hud_panel("SYSTEM SETTINGS", false, opacity,
                   [&] { system_status_controls(state, opacity, HudLayout::Wide); });
}

void draw_narrow_layout(app::AppState& state, float opacity) {
    const AlertFlags alerts = evaluate_alerts(state);
    const config::VisibleModules& v = state.config.visible_modules;
    const bool show_temps = state.config.show_temperature_graphs;
    tk::ScrollArea scroll("##hud_narrow_scroll");
    tk::ScopedItemSpacing spacing(kColumnSpacing.x, kColumnSpacing.y);
    if (v.clock) draw_hud_panel("CHRONOMETER", false, opacity, [] { draw_clock(); });
    if (v.calendar)
        draw_hud_panel("CALENDAR", false, opacity,
                       [&] { draw_calendar(state.calendar_month_offset); });
    if (v.cpu)
        draw_hud_panel("CPU MONITOR", alerts.cpu(), opacity, [&] {
            draw_cpu_panel(state.cpu);
            tk::space(6.0f);
            draw_cpu_graphs(state.cpu, state.cpu_usage_history, state.cpu_temp_history,
                            show_temps);
        });
    if (v.gpu)
        draw_hud_panel("GPU MONITOR", alerts.gpu(), opacity, [&] {
            draw_gpu_panel(state.gpu);
            tk::space(6.0f);
            draw_gpu_graphs(state.gpu, state.gpu_usage_history, state.gpu_temp_history,
                            show_temps);
        });
    if (v.fps)
        draw_hud_panel("DISPLAY / FPS", false, opacity,
                       [&] { draw_display_fps_panel(state.monitor_rates); });
    if (v.memory)
        draw_hud_panel("MEMORY (RAM)", alerts.ram_usage, opacity,
                       [&] { draw_memory_panel(state.memory); });
    if (v.power)
        draw_hud_panel("POWER CONSUMPTION", false, opacity,
                       [&] { draw_power_panel(state.power); });
    if (v.processes)
        draw_hud_panel("PROCESS RANKINGS", false, opacity, [&] {
            widgets::draw_process_table(state.rankings, state.process_sort, state.kill_target);
        });
    if (v.disk)
        draw_hud_panel("STORAGE (DISKS)", alerts.disk_free, opacity, [&] {
            draw_disk_list(state.drives, state.config.monitored_disks, state.config.smart.enabled,
                           state.smart_window_drive);
        });
    if (v.network)
        draw_hud_panel("NETWORK MONITOR", false, opacity,
                       [&] { draw_network_panel(state.network); });
    if (v.battery && state.battery.present)
        draw_hud_panel("BATTERY STATUS", alerts.battery_low, opacity,
                       [&] { draw_battery_panel(state.battery); });
    if (v.uptime)
        draw_hud_panel("SYSTEM UPTIME", false, opacity, [&] { draw_uptime_panel(state.uptime); });
    draw_hud_panel("SYSTEM STATUS", false, opacity,
                   [&] { system_status_controls(state, opacity, HudLayout::Narrow); });
}

}  // namespace vorix::ui::hud
