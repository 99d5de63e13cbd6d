#include "ui/toolkit/cached_format.h"
#include "ui/hud/history_graphs.h"

#include "ui/hud/palette.h"
#include "ui/toolkit/text.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorix::ui::hud {

namespace tk = toolkit;

namespace {
constexpr float kTitleSize = 10.5f;
constexpr float kValueSize = 15.5f;
constexpr tk::Color kPlaceholderFill = tk::Color::premultiplied(10, 16, 26, 180);
constexpr tk::Color kPlaceholderBorder = tk::Color::premultiplied(40, 60, 90, 100);
}  // namespace

GraphSplit graph_split(float available_width) {
    const float b = available_width - kGraphSpacing;
    const float left = std::max(b * 2.0f / 3.0f, kGraphMinLeft);
    const float right = std::max(b - left, kGraphMinRight);
    return GraphSplit{left, right};
}

std::vector<tk::PlotPoint> history_plot_points(const app::SampleHistory& history) {
    const auto& values = history.values();
    const double n = static_cast<double>(values.size());
    std::vector<tk::PlotPoint> points;
    points.reserve(values.size());
    double i = 0.0;
    for (float v : values) {
        points.push_back(tk::PlotPoint{i - n, static_cast<double>(v)});
        i += 1.0;
    }
    return points;
}

std::string usage_value_text(float usage) { return tk::cached_format("{:5.1f}%", usage); }

std::string celsius_text(float value) { return tk::cached_format("{:.0f}°C", value); }

std::string temperature_value_text(std::initializer_list<const sensors::SensorF32*> readings,
                                   const app::SampleHistory& history) {
    for (const sensors::SensorF32* r : readings)
        if (r != nullptr && r->has_value()) return celsius_text(r->value());
    if (!history.empty() && history.back() > 0.0f) return celsius_text(history.back());
    return "--°C";
}

tk::PlotSettings history_plot_settings(std::string_view id, float width) {
    tk::PlotSettings s;
    s.id = id;
    s.width = width;
    s.height = kGraphPlotHeight;
    s.include_y = {0.0, 100.0};
    s.margin_x = 0.0;
    s.margin_y = 0.05;
    s.show_axes = true;
    s.show_grid = true;
    return s;
}

void add_plot_line(tk::PlotUi& plot, tk::PlotLine line) { plot.line(std::move(line)); }

void usage_title_value(tk::RowSide& ui, float usage, tk::Color colour) {
    ui.label(tk::RichText(usage_value_text(usage), kValueSize, colour).mono().strong());
    ui.label(tk::RichText("USAGE: ", kTitleSize, palette::kGreyBlue));
}

void cpu_usage_title_value(tk::RowSide& ui, const sensors::cpu::CpuSnapshot& cpu) {
    usage_title_value(ui, cpu.usage, palette::kCyan);
}

void temperature_title_value(tk::RowSide& ui, std::string value_text) {
    ui.label(tk::RichText(std::move(value_text), kValueSize, palette::kOrange).mono().strong());
    ui.label(tk::RichText("TEMP: ", kTitleSize, palette::kGreyBlue));
}

void temperature_placeholder(std::string_view title, float width, float height) {
    {
        tk::HudRow row;
        row.left().label(tk::RichText(std::string(title), kTitleSize, palette::kGreyBlue).strong());
    }
    tk::space(kGraphTitleGap);
    const tk::Rect r = tk::allocate(ImVec2(width, height), tk::Sense::Hover).rect;
    tk::paint_rect_filled(r, 4.0f, kPlaceholderFill);
    tk::paint_rect_stroke(r, 4.0f, tk::Stroke{1.0f, kPlaceholderBorder});
    tk::paint_text(r.center(), tk::kCenter,
                   tk::RichText(kTemperaturesHidden, 15.0f, palette::kGreyBlue));
}

void history_plot_part(std::string_view title, tk::FnRef<void(tk::RowSide&)> value,
                       std::string_view plot_id, float width, float height,
                       const app::SampleHistory& history,
                       std::string_view line_name, tk::Color line_colour) {
    {
        tk::HudRow row;
        row.left().label(tk::RichText(std::string(title), kTitleSize, palette::kGreyBlue).strong());
        value(row.right());
    }
    tk::space(kGraphTitleGap);
    tk::PlotLine line{history_plot_points(history), std::string(line_name),
                      tk::Stroke{kGraphLineWidth, line_colour}};
    tk::PlotSettings settings = history_plot_settings(plot_id, width);
    settings.height = height;
    tk::plot(settings, [&](tk::PlotUi& plot) { add_plot_line(plot, std::move(line)); });
}

void graph_row(tk::FnRef<void(float)> left, tk::FnRef<void(float)> right) {
    const GraphSplit split = graph_split(tk::available_width());
    tk::HStack row(kGraphSpacing, ImGui::GetStyle().ItemSpacing.y);
    row.next();
    {
        tk::Column part(split.left, std::nullopt, kGraphPartHeight);
        left(split.left);
    }
    row.next();
    {
        tk::Column part(split.right, std::nullopt, kGraphPartHeight);
        right(split.right);
    }
}

void gpu_usage_plot(float left_width, const sensors::gpu::GpuSnapshot& gpu,
                    const app::SampleHistory& usage_history, float plot_height) {
    const float usage = gpu.nvidia.available ? gpu.nvidia.usage : gpu.usage;
    history_plot_part(
        "GPU USAGE (60 SEC)",
        [&](tk::RowSide& ui) { usage_title_value(ui, usage, palette::kGreen); },
        "gpu_usage_large_plot", left_width, plot_height, usage_history, "GPU %", palette::kGreen);
}

void gpu_temp_plot(float right_width, bool show_temperature_graphs,
                   const sensors::gpu::GpuSnapshot& gpu, const app::SampleHistory& temp_history,
                   float plot_height) {
    if (!show_temperature_graphs) {
        temperature_placeholder("GPU TEMPERATURE", right_width, plot_height);
        return;
    }
    std::string value =
        temperature_value_text({&gpu.nvidia.temperature, &gpu.intel.temperature}, temp_history);
    history_plot_part(
        "GPU TEMP (60 SEC)",
        [&](tk::RowSide& ui) { temperature_title_value(ui, std::move(value)); },
        "gpu_temp_large_plot", right_width, plot_height, temp_history, "GPU °C", palette::kOrange);
}

void draw_gpu_graphs(const sensors::gpu::GpuSnapshot& gpu, const app::SampleHistory& usage_history,
                     const app::SampleHistory& temp_history, bool show_temperature_graphs) {
    graph_row(
        [&](float width) { gpu_usage_plot(width, gpu, usage_history, kGraphPlotHeight); },
        [&](float width) {
            gpu_temp_plot(width, show_temperature_graphs, gpu, temp_history, kGraphPlotHeight);
        });
}

}  // namespace vorix::ui::hud
