// The CPU load and temperature history graphs, built like the GPU row.
#pragma once

#include "state/sample_history.h"
#include "sensors/cpu/types.h"

namespace vorix::ui::hud {

void draw_cpu_graphs(const sensors::cpu::CpuSnapshot& cpu, const app::SampleHistory& usage_history,
                     const app::SampleHistory& temp_history, bool show_temperature_graphs);
void cpu_usage_plot(float left_width, const sensors::cpu::CpuSnapshot& cpu,
                    const app::SampleHistory& usage_history);
void cpu_temp_plot(float right_width, bool show_temperature_graphs,
                   const sensors::cpu::CpuSnapshot& cpu, const app::SampleHistory& temp_history);

}  // namespace vorix::ui::hud
