#include "ui/hud/gpu_panel.h"

namespace vorix::ui::hud {

// Not drawn yet.
void draw_gpu_panel(const sensors::gpu::GpuSnapshot&) {}
void cpu_reading_labels(toolkit::RowSide&, const sensors::cpu::CpuSnapshot&) {}
void cpu_frequency_label(toolkit::RowSide&, const sensors::cpu::CpuSnapshot&) {}

}  // namespace vorix::ui::hud
