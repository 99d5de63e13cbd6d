// Body of the CPU panel: model, clock, load, temperature, core-class loads and per-core gauges.
#pragma once

#include "sensors/cpu/types.h"

#include <string>

namespace vorix::ui::hud {

void draw_cpu_panel(const sensors::cpu::CpuSnapshot& cpu);

// "{:.1}%" of a core-class load holding a number, else its text form.
std::string core_class_load_text(const sensors::SensorF32& load);
// Width of one per-core cell: (available width - 16) / 8.
float core_cell_width(float available_width);

}  // namespace vorix::ui::hud
