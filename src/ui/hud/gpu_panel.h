// Body of the GPU panel (NVIDIA and Intel blocks) and two right-hand label groups of the CPU
// panel's rows, which share its row form.
#pragma once

#include "sensors/cpu/types.h"
#include "sensors/gpu/types.h"
#include "ui/toolkit/layout.h"

#include <string>

namespace vorix::ui::hud {

void draw_gpu_panel(const sensors::gpu::GpuSnapshot& gpu);
// "Temp: {}" and, when the power reading holds a value, "Power: {}W".
void cpu_reading_labels(toolkit::RowSide& ui, const sensors::cpu::CpuSnapshot& cpu);
// "{} MHz" of the average clock.
void cpu_frequency_label(toolkit::RowSide& ui, const sensors::cpu::CpuSnapshot& cpu);

// ---- texts the GPU panel shows

// "Core: 1800MHz | Mem: 7000MHz", "--" in place of a clock without a value.
std::string gpu_clock_text(const sensors::gpu::NvidiaGpuInfo& nvidia);
// "VRAM: 3.2/8GB (40%)".
std::string vram_text(const sensors::gpu::NvidiaGpuInfo& nvidia);
// "{:5.1}%" of the Intel load, "--.-%" without a value.
std::string intel_usage_text(const sensors::gpu::IntelGpuInfo& intel);
// "Shared: 7.9GB / Ded: 0.1GB".
std::string intel_memory_text(const sensors::gpu::IntelGpuInfo& intel);

}  // namespace vorix::ui::hud
