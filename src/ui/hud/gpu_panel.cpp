#include "ui/toolkit/cached_format.h"
#include "ui/hud/gpu_panel.h"

#include "ui/hud/painters.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/text.h"

#include <fmt/format.h>

namespace vorix::ui::hud {

namespace tk = toolkit;
using namespace palette;

namespace {

constexpr tk::Color kViolet = tk::Color::rgb(180, 70, 255);

// Right part of a load row: the temperature at the right edge, the power left of it.
void reading_labels(tk::RowSide& ui, const sensors::SensorF32& temperature,
                    const sensors::SensorF32& power) {
    ui.label(tk::RichText(tk::cached_format("Temp: {}", temperature.text()), 12.0f, kGreyBlue).mono());
    if (power.has_value())
        ui.label(tk::RichText(tk::cached_format("Power: {}W", power.text()), 12.0f, kOrange).mono());
}

std::string load_text(float usage) { return tk::cached_format("{:5.1f}%", usage); }

void nvidia_block(const sensors::gpu::NvidiaGpuInfo& nvidia) {
    {
        tk::HudRow row;
        row.left().label(tk::RichText(nvidia.name, 12.0f, kWhiteBlue).strong());
        row.right().label(tk::RichText("dGPU [NVIDIA]", 10.5f, kGreen).strong());
    }
    tk::space(4.0f);
    {
        tk::HudRow row;
        row.left().label(tk::RichText(load_text(nvidia.usage), 20.0f, kGreen).mono().strong());
        reading_labels(row.right(), nvidia.temperature, nvidia.power_w);
    }
    paint_bar_gauge(nvidia.usage / 100.0f, kGreen, 6.0f);
    tk::space(6.0f);
    {
        tk::HudRow row;
        row.left().label(tk::RichText(gpu_clock_text(nvidia), 10.5f, kDimBlue).mono());
        row.right().label(tk::RichText(vram_text(nvidia), 10.5f, kGreyBlue).mono());
    }
    tk::space(2.0f);
    paint_bar_gauge(nvidia.vram_usage_percent / 100.0f, kViolet, 4.0f);
}

void intel_block(const sensors::gpu::IntelGpuInfo& intel) {
    {
        tk::HudRow row;
        row.left().label(tk::RichText(intel.name, 12.0f, kWhiteBlue).strong());
        row.right().label(tk::RichText("iGPU [Intel DXGI]", 10.5f, kCyan).strong());
    }
    tk::space(4.0f);
    {
        tk::HudRow row;
        row.left().label(tk::RichText(intel_usage_text(intel), 20.0f, kCyan).mono().strong());
        row.right().label(tk::RichText(intel_memory_text(intel), 10.5f, kGreyBlue).mono());
    }
    paint_bar_gauge(intel.usage.has_value() ? intel.usage.value() / 100.0f : 0.0f, kCyan, 4.0f);
}

}  // namespace

std::string gpu_clock_text(const sensors::gpu::NvidiaGpuInfo& nvidia) {
    const std::string core = nvidia.graphics_clock_mhz.has_value()
                                 ? tk::cached_format("Core: {}MHz", nvidia.graphics_clock_mhz.value())
                                 : std::string("Core: --");
    const std::string mem = nvidia.memory_clock_mhz.has_value()
                                ? tk::cached_format("Mem: {}MHz", nvidia.memory_clock_mhz.value())
                                : std::string("Mem: --");
    return tk::cached_format("{} | {}", core, mem);
}

std::string vram_text(const sensors::gpu::NvidiaGpuInfo& nvidia) {
    return tk::cached_format("VRAM: {:.1f}/{:.0f}GB ({:.0f}%)", nvidia.vram_used_gb,
                       nvidia.vram_total_gb, nvidia.vram_usage_percent);
}

std::string intel_usage_text(const sensors::gpu::IntelGpuInfo& intel) {
    return intel.usage.has_value() ? load_text(intel.usage.value()) : std::string("--.-%");
}

std::string intel_memory_text(const sensors::gpu::IntelGpuInfo& intel) {
    return tk::cached_format("Shared: {:.1f}GB / Ded: {:.1f}GB", intel.shared_memory_gb,
                       intel.dedicated_memory_gb);
}

void draw_gpu_panel(const sensors::gpu::GpuSnapshot& gpu) {
    if (gpu.nvidia.available) {
        nvidia_block(gpu.nvidia);
    } else {
        tk::HudRow row;
        row.left().label(tk::RichText("NVIDIA dGPU: STANDBY / SLEEP", 12.0f, kGreyBlue));
    }
    tk::space(8.0f);
    if (gpu.intel.found) {
        intel_block(gpu.intel);
    } else {
        tk::HudRow row;
        row.left().label(tk::RichText("Intel iGPU", 12.0f, kGreyBlue));
        row.right().label(tk::RichText("ONLINE", 10.5f, kCyan).strong());
    }
}

void cpu_reading_labels(tk::RowSide& ui, const sensors::cpu::CpuSnapshot& cpu) {
    reading_labels(ui, cpu.temperature, cpu.cpu_power);
}

void cpu_frequency_label(tk::RowSide& ui, const sensors::cpu::CpuSnapshot& cpu) {
    ui.label(tk::RichText(tk::cached_format("{} MHz", cpu.frequency_mhz), 10.5f, kGreyBlue).mono());
}

}  // namespace vorix::ui::hud
