// Body of the GPU panel (NVIDIA and Intel blocks) and two right-hand label groups of the CPU
// panel's rows, which share its row form.
#pragma once

#include "sensors/cpu/types.h"
#include "sensors/gpu/types.h"
#include "ui/toolkit/layout.h"

namespace vorix::ui::hud {

void draw_gpu_panel(const sensors::gpu::GpuSnapshot& gpu);
// "Temp: {}" and, when the power reading holds a value, "Power: {}W".
void cpu_reading_labels(toolkit::RowSide& ui, const sensors::cpu::CpuSnapshot& cpu);
// "{} MHz" of the average clock.
void cpu_frequency_label(toolkit::RowSide& ui, const sensors::cpu::CpuSnapshot& cpu);

}  // namespace vorix::ui::hud
