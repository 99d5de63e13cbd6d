// Body of the CPU panel: model, clock, load, temperature, core-class loads and per-core gauges.
#pragma once

#include "sensors/cpu/types.h"

namespace vorix::ui::hud {

void draw_cpu_panel(const sensors::cpu::CpuSnapshot& cpu);

}  // namespace vorix::ui::hud
