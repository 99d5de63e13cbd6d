#include "ui/hud/cpu_graphs.h"

#include "ui/hud/history_graphs.h"
#include "ui/hud/palette.h"

namespace vorix::ui::hud {

namespace tk = toolkit;

void cpu_usage_plot(float left_width, const sensors::cpu::CpuSnapshot& cpu,
                    const app::SampleHistory& usage_history) {
    history_plot_part(
        "CPU USAGE (60 SEC)", [&](tk::RowSide& ui) { cpu_usage_title_value(ui, cpu); },
        "cpu_usage_large_plot", left_width, kGraphPlotHeight, usage_history, "CPU %",
        palette::kCyan);
}

void cpu_temp_plot(float right_width, bool show_temperature_graphs,
                   const sensors::cpu::CpuSnapshot& cpu, const app::SampleHistory& temp_history) {
    if (!show_temperature_graphs) {
        temperature_placeholder("CPU TEMPERATURE", right_width, kGraphPlotHeight);
        return;
    }
    std::string value = temperature_value_text({&cpu.temperature}, temp_history);
    history_plot_part(
        "CPU TEMP (60 SEC)",
        [&](tk::RowSide& ui) { temperature_title_value(ui, std::move(value)); },
        "cpu_temp_large_plot", right_width, kGraphPlotHeight, temp_history, "CPU °C",
        palette::kOrange);
}

void draw_cpu_graphs(const sensors::cpu::CpuSnapshot& cpu, const app::SampleHistory& usage_history,
                     const app::SampleHistory& temp_history, bool show_temperature_graphs) {
    graph_row([&](float width) { cpu_usage_plot(width, cpu, usage_history); },
              [&](float width) {
                  cpu_temp_plot(width, show_temperature_graphs, cpu, temp_history);
              });
}

}  // namespace vorix::ui::hud
