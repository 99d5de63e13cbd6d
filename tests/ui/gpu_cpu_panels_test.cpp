#include "support/headless_ui.h"
#include "support/text_frame.h"
#include "ui/hud/cpu_panel.h"
#include "ui/hud/gpu_panel.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"

#include <gtest/gtest.h>

namespace tk = vorix::ui::toolkit;
namespace hud = vorix::ui::hud;
namespace pal = vorix::ui::hud::palette;
using vorix::sensors::SensorF32;
using vorix::sensors::SensorU32;
using vorix::sensors::cpu::CpuSnapshot;
using vorix::sensors::gpu::GpuSnapshot;
using vorix::sensors::gpu::IntelGpuInfo;
using vorix::sensors::gpu::NvidiaGpuInfo;
using vorix::testing::HeadlessUi;

namespace {

constexpr tk::Color kViolet = tk::Color::rgb(180, 70, 255);

NvidiaGpuInfo measured_nvidia() {
    NvidiaGpuInfo n;
    n.available = true;
    n.name = "NVIDIA GeForce RTX 4070";
    n.usage = 7.5f;
    n.temperature = SensorF32::of(61.0f);
    n.power_w = SensorF32::of(45.5f);
    n.graphics_clock_mhz = SensorU32::of(1980);
    n.memory_clock_mhz = SensorU32::of(10501);
    n.vram_total_gb = 12.0f;
    n.vram_used_gb = 3.25f;
    n.vram_usage_percent = 27.1f;
    return n;
}

IntelGpuInfo found_intel() {
    IntelGpuInfo i;
    i.found = true;
    i.name = "Intel(R) UHD Graphics 770";
    i.usage = SensorF32::of(0.0f);
    i.temperature = SensorF32::not_available();
    i.shared_memory_gb = 15.84f;
    i.dedicated_memory_gb = 0.125f;
    return i;
}

TEST(GpuTexts, ClocksMemoryAndIntelLoad) {
    NvidiaGpuInfo n = measured_nvidia();
    EXPECT_EQ(hud::gpu_clock_text(n), "Core: 1980MHz | Mem: 10501MHz");
    EXPECT_EQ(hud::vram_text(n), "VRAM: 3.2/12GB (27%)");
    n.graphics_clock_mhz = SensorU32::error("NVML");
    n.memory_clock_mhz = SensorU32::loading();
    EXPECT_EQ(hud::gpu_clock_text(n), "Core: -- | Mem: --");
    n.vram_used_gb = 11.96f;
    n.vram_total_gb = 11.5f;
    n.vram_usage_percent = 99.5f;
    EXPECT_EQ(hud::vram_text(n), "VRAM: 12.0/12GB (100%)");

    IntelGpuInfo i = found_intel();
    EXPECT_EQ(hud::intel_usage_text(i), "  0.0%");
    EXPECT_EQ(hud::intel_memory_text(i), "Shared: 15.8GB / Ded: 0.1GB");
    i.usage = SensorF32::of(100.0f);
    EXPECT_EQ(hud::intel_usage_text(i), "100.0%");
    for (const SensorF32& missing : {SensorF32::not_available(), SensorF32::error("x"), SensorF32::loading(),
                                     SensorF32::admin_required()}) {
        i.usage = missing;
        EXPECT_EQ(hud::intel_usage_text(i), "--.-%");
    }
}

struct PanelFrame : vorix::testing::TextFrame {
    PanelFrame() : TextFrame(364, 400) {}
    bool has_text_starting(std::string_view prefix) const {
        for (const auto& t : rec().texts())
            if (t.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Fill records that are gauge fills of a colour.
    std::vector<const tk::DrawRecord*> fills(tk::Color colour) const {
        std::vector<const tk::DrawRecord*> out;
        for (const auto* r : rec().of(tk::RecordKind::RectFilled))
            if (r->colour == colour) out.push_back(r);
        return out;
    }
};

TEST_F(PanelFrame, GpuWithNvidiaAndIntel) {
    GpuSnapshot gpu;
    gpu.nvidia = measured_nvidia();
    gpu.intel = found_intel();
    ui.frame([&] { hud::draw_gpu_panel(gpu); });

    expect_style("NVIDIA GeForce RTX 4070", 12.0f, false, true, pal::kWhiteBlue);
    expect_style("dGPU [NVIDIA]", 10.5f, false, true, pal::kGreen);
    EXPECT_TRUE(right_aligned("dGPU [NVIDIA]"));
    expect_style("  7.5%", 20.0f, true, true, pal::kGreen);
    expect_style("Temp: 61", 12.0f, true, false, pal::kGreyBlue);
    expect_style("Power: 45.5W", 12.0f, true, false, pal::kOrange);
    EXPECT_TRUE(right_aligned("Temp: 61"));
    EXPECT_LT(text("Power: 45.5W").rect.max.x, text("Temp: 61").rect.min.x);
    expect_style("Core: 1980MHz | Mem: 10501MHz", 10.5f, true, false, pal::kDimBlue);
    expect_style("VRAM: 3.2/12GB (27%)", 10.5f, true, false, pal::kGreyBlue);

    // Load gauge 6 high in green, video-memory gauge 4 high in violet, Intel gauge in cyan.
    const auto green = fills(pal::kGreen);
    ASSERT_EQ(green.size(), 1u);
    EXPECT_FLOAT_EQ(green[0]->rect.height(), 6.0f);
    EXPECT_NEAR(green[0]->rect.width(), 364.0f * 0.075f, 1e-3f);
    const auto violet = fills(kViolet);
    ASSERT_EQ(violet.size(), 1u);
    EXPECT_FLOAT_EQ(violet[0]->rect.height(), 4.0f);
    EXPECT_TRUE(fills(pal::kCyan).empty());  // Intel load 0: no fill

    expect_style("Intel(R) UHD Graphics 770", 12.0f, false, true, pal::kWhiteBlue);
    expect_style("iGPU [Intel DXGI]", 10.5f, false, true, pal::kCyan);
    expect_style("  0.0%", 20.0f, true, true, pal::kCyan);
    expect_style("Shared: 15.8GB / Ded: 0.1GB", 10.5f, true, false, pal::kGreyBlue);
    // Space of 8 between the blocks.
    EXPECT_GE(text("Intel(R) UHD Graphics 770").rect.min.y, violet[0]->rect.max.y + 8.0f);
}

TEST_F(PanelFrame, GpuMissingReadings) {
    GpuSnapshot gpu;
    gpu.nvidia = measured_nvidia();
    gpu.nvidia.usage = 100.0f;
    gpu.nvidia.temperature = SensorF32::error("NVML");
    gpu.nvidia.power_w = SensorF32::not_available();
    gpu.nvidia.graphics_clock_mhz = SensorU32::not_available();
    gpu.nvidia.memory_clock_mhz = SensorU32::not_available();
    gpu.intel = found_intel();
    gpu.intel.usage = SensorF32::loading();
    ui.frame([&] { hud::draw_gpu_panel(gpu); });
    EXPECT_NE(rec().find_text("100.0%"), nullptr);
    EXPECT_NE(rec().find_text("Temp: --"), nullptr);
    EXPECT_FALSE(has_text_starting("Power:"));
    EXPECT_NE(rec().find_text("Core: -- | Mem: --"), nullptr);
    EXPECT_NE(rec().find_text("--.-%"), nullptr);
    EXPECT_TRUE(fills(pal::kCyan).empty());

    gpu.nvidia.temperature = SensorF32::loading();
    ui.frame([&] { hud::draw_gpu_panel(gpu); });
    EXPECT_NE(rec().find_text("Temp: ..."), nullptr);
    gpu.nvidia.temperature = SensorF32::admin_required();
    ui.frame([&] { hud::draw_gpu_panel(gpu); });
    EXPECT_NE(rec().find_text("Temp: Admin Req"), nullptr);
}

TEST_F(PanelFrame, GpuWithoutAnyAdapter) {
    GpuSnapshot gpu;
    gpu.nvidia = NvidiaGpuInfo::absent();
    gpu.intel = IntelGpuInfo::not_found();
    ui.frame([&] { hud::draw_gpu_panel(gpu); });
    EXPECT_EQ(rec().texts(), (std::vector<std::string>{"NVIDIA dGPU: STANDBY / SLEEP", "Intel iGPU", "ONLINE"}));
    expect_style("NVIDIA dGPU: STANDBY / SLEEP", 12.0f, false, false, pal::kGreyBlue);
    expect_style("Intel iGPU", 12.0f, false, false, pal::kGreyBlue);
    expect_style("ONLINE", 10.5f, false, true, pal::kCyan);
    EXPECT_TRUE(right_aligned("ONLINE"));
    EXPECT_TRUE(rec().of(tk::RecordKind::RectFilled).empty());  // no gauge
    EXPECT_GE(text("Intel iGPU").rect.min.y, text("NVIDIA dGPU: STANDBY / SLEEP").rect.max.y + 8.0f);
}

TEST_F(PanelFrame, GpuIntelOnly) {
    GpuSnapshot gpu;
    gpu.nvidia = NvidiaGpuInfo::absent();
    gpu.intel = found_intel();
    gpu.intel.usage = SensorF32::of(42.0f);
    ui.frame([&] { hud::draw_gpu_panel(gpu); });
    EXPECT_NE(rec().find_text("NVIDIA dGPU: STANDBY / SLEEP"), nullptr);
    EXPECT_NE(rec().find_text(" 42.0%"), nullptr);
    const auto cyan = fills(pal::kCyan);
    ASSERT_EQ(cyan.size(), 1u);
    EXPECT_NEAR(cyan[0]->rect.width(), 364.0f * 0.42f, 1e-3f);
    EXPECT_FLOAT_EQ(cyan[0]->rect.height(), 4.0f);
}

CpuSnapshot cpu_with(std::vector<float> loads) {
    CpuSnapshot cpu;
    cpu.brand = "13th Gen Intel(R) Core(TM) i7-13700K";
    cpu.frequency_mhz = 3418;
    cpu.usage = 23.4f;
    cpu.temperature = SensorF32::of(52.5f);
    cpu.per_core_usage = std::move(loads);
    cpu.topology.physical_cores = 8;
    cpu.topology.logical_count = static_cast<std::uint32_t>(cpu.per_core_usage.size());
    return cpu;
}

constexpr tk::Color kCellTrack = tk::Color::unmultiplied(20, 30, 48, 160);

TEST_F(PanelFrame, CpuNonHybridWithCoreCells) {
    std::vector<float> loads = {0.0f, 50.0f, 150.0f, 10.0f, 20.0f, 30.0f, 40.0f, 60.0f, 70.0f, 80.0f, 90.0f, 100.0f};
    const CpuSnapshot cpu = cpu_with(loads);
    ui.frame([&] {
        tk::ScopedItemSpacing spacing(2, 4);
        hud::draw_cpu_panel(cpu);
    });
    expect_style("13th Gen Intel(R) Core(TM) i7-13700K", 12.0f, false, true, pal::kWhiteBlue);
    expect_style("3418 MHz", 10.5f, true, false, pal::kGreyBlue);
    EXPECT_TRUE(right_aligned("3418 MHz"));
    expect_style(" 23.4%", 20.0f, true, true, pal::kCyan);
    expect_style("Temp: 52.5", 12.0f, true, false, pal::kGreyBlue);
    EXPECT_TRUE(right_aligned("Temp: 52.5"));
    EXPECT_FALSE(has_text_starting("Power:"));  // the CPU power is never measured
    expect_style("Physical: 8 Cores / Logical: 12 Threads", 10.5f, false, false, pal::kDimBlue);
    EXPECT_FALSE(has_text_starting("P-Cores"));

    // The load gauge, then twelve cells: a row of eight and a row of four of the same width.
    const auto tracks = fills(kCellTrack);
    ASSERT_EQ(tracks.size(), 12u);
    const float width = (364.0f - 16.0f) / 8.0f;
    for (const auto* t : tracks) {
        EXPECT_FLOAT_EQ(t->rect.width(), width);
        EXPECT_FLOAT_EQ(t->rect.height(), 12.0f);
    }
    EXPECT_FLOAT_EQ(tracks[8]->rect.min.x, tracks[0]->rect.min.x);
    EXPECT_GT(tracks[8]->rect.min.y, tracks[7]->rect.max.y);
    EXPECT_FLOAT_EQ(tracks[1]->rect.min.x - tracks[0]->rect.max.x, 2.0f);
    const auto bars = fills(pal::kBlue);
    ASSERT_EQ(bars.size(), 11u);  // the idle core has no bar
    EXPECT_FLOAT_EQ(bars[0]->rect.width(), width * 0.5f);
    EXPECT_FLOAT_EQ(bars[1]->rect.width(), width);  // over 100 fills the cell
    const auto strokes = rec().of(tk::RecordKind::RectStroke);
    EXPECT_EQ(strokes.back()->colour, tk::Color::unmultiplied(0, 136, 255, 40));
    EXPECT_FLOAT_EQ(strokes.back()->stroke_width, 0.5f);
    const auto gauge = fills(pal::kCyan);
    ASSERT_EQ(gauge.size(), 1u);
    EXPECT_FLOAT_EQ(gauge[0]->rect.height(), 6.0f);
}

TEST_F(PanelFrame, CpuHybridCoreClassesAndLoadingState) {
    CpuSnapshot cpu = cpu_with({});
    cpu.topology.is_hybrid = true;
    cpu.topology.p_cores = 8;
    cpu.topology.e_cores = 8;
    cpu.p_core_usage = SensorF32::of(31.25f);
    cpu.e_core_usage = SensorF32::error("no counters");
    cpu.cpu_power = SensorF32::of(65.0f);
    ui.frame([&] { hud::draw_cpu_panel(cpu); });
    expect_style("P-Cores (8):", 10.5f, false, false, pal::kGreyBlue);
    expect_style("31.2%", 12.0f, true, true, pal::kCyan);
    expect_style("E-Cores (8):", 10.5f, false, false, pal::kGreyBlue);
    expect_style("--", 12.0f, true, true, pal::kGreen);
    EXPECT_GE(text("E-Cores (8):").rect.min.x - text("31.2%").rect.max.x, 10.0f);
    expect_style("Power: 65W", 12.0f, true, false, pal::kOrange);
    EXPECT_FALSE(has_text_starting("Physical:"));
    EXPECT_TRUE(fills(kCellTrack).empty());  // no per-core list: nothing after the classes

    // Before the first snapshot.
    CpuSnapshot loading;
    ui.frame([&] { hud::draw_cpu_panel(loading); });
    EXPECT_NE(rec().find_text("CPU"), nullptr);
    EXPECT_NE(rec().find_text("0 MHz"), nullptr);
    EXPECT_NE(rec().find_text("Temp: ..."), nullptr);
    EXPECT_NE(rec().find_text("  0.0%"), nullptr);
}

TEST(CpuTexts, CoreClassLoads) {
    EXPECT_EQ(hud::core_class_load_text(SensorF32::of(31.25f)), "31.2%");
    EXPECT_EQ(hud::core_class_load_text(SensorF32::of(100.0f)), "100.0%");
    EXPECT_EQ(hud::core_class_load_text(SensorF32::error("x")), "--");
    EXPECT_EQ(hud::core_class_load_text(SensorF32::loading()), "...");
    EXPECT_EQ(hud::core_class_load_text(SensorF32::not_available()), "N/A");
    EXPECT_FLOAT_EQ(hud::core_cell_width(336.0f), 40.0f);
}

}  // namespace
