// The 60-sample history graphs: a row of two line plots (load, temperature) with title rows
// repeating the current values; the temperature plot gives way to a placeholder box while
// temperature graphs are off. The GPU row lives here, the CPU row (cpu_graphs.h) reuses it.
#pragma once

#include "state/sample_history.h"
#include "sensors/cpu/types.h"
#include "sensors/gpu/types.h"
#include "ui/toolkit/colour.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/plot.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorix::ui::hud {

inline constexpr float kGraphSpacing = 8.0f;
inline constexpr float kGraphMinLeft = 180.0f;
inline constexpr float kGraphMinRight = 90.0f;
inline constexpr float kGraphPlotHeight = 180.0f;
inline constexpr float kGraphPartHeight = kGraphPlotHeight + 24.0f;
inline constexpr float kGraphTitleGap = 4.0f;
inline constexpr float kGraphLineWidth = 3.2f;
inline constexpr const char* kTemperaturesHidden = "温度非表示";

// Widths of the two parts for an available width w: b = w - 8, left = max(b*2/3, 180),
// right = max(b - left, 90).
struct GraphSplit {
    float left = 0.0f;
    float right = 0.0f;
};
GraphSplit graph_split(float available_width);

// One point per sample, oldest first: (i - n, value), so x runs from -n to -1.
std::vector<toolkit::PlotPoint> history_plot_points(const app::SampleHistory& history);

// "{:5.1}%" of a load.
std::string usage_value_text(float usage);
// "{:.0}°C" of a value.
std::string celsius_text(float value);
// The temperature title value: the first reading that holds a number, else the newest history
// sample when it is above 0, else "--°C".
std::string temperature_value_text(std::initializer_list<const sensors::SensorF32*> readings,
                                   const app::SampleHistory& history);

// Settings shared by every history plot: fixed size, axes and grid, y always over 0..100,
// margins 0 on x and 0.05 on y.
toolkit::PlotSettings history_plot_settings(std::string_view id, float width);
// The plot's only item: the prepared line.
void add_plot_line(toolkit::PlotUi& plot, toolkit::PlotLine line);

// Right part of a load title row: the value in 15.5-pt mono strong `colour`, "USAGE: " left of it.
void usage_title_value(toolkit::RowSide& ui, float usage, toolkit::Color colour);
// Right part of the CPU load title row.
void cpu_usage_title_value(toolkit::RowSide& ui, const sensors::cpu::CpuSnapshot& cpu);
// Right part of a temperature title row: the value text in orange, "TEMP: " left of it.
void temperature_title_value(toolkit::RowSide& ui, std::string value_text);

// The grey title and the hover-only box reading "温度非表示", in place of a temperature plot.
void temperature_placeholder(std::string_view title, float width, float height);

// A title row, a gap of 4 and one plot with one line; used by both graph rows.
void history_plot_part(std::string_view title, toolkit::FnRef<void(toolkit::RowSide&)> value,
                       std::string_view plot_id, float width, float height,
                       const app::SampleHistory& history,
                       std::string_view line_name, toolkit::Color line_colour);

// Runs `left` and `right` in two top-down parts of the split widths, 8 apart.
void graph_row(toolkit::FnRef<void(float)> left, toolkit::FnRef<void(float)> right);

void draw_gpu_graphs(const sensors::gpu::GpuSnapshot& gpu, const app::SampleHistory& usage_history,
                     const app::SampleHistory& temp_history, bool show_temperature_graphs);
void gpu_usage_plot(float left_width, const sensors::gpu::GpuSnapshot& gpu,
                    const app::SampleHistory& usage_history, float plot_height);
void gpu_temp_plot(float right_width, bool show_temperature_graphs,
                   const sensors::gpu::GpuSnapshot& gpu, const app::SampleHistory& temp_history,
                   float plot_height);

}  // namespace vorix::ui::hud
