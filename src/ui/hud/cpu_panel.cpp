#include "ui/toolkit/cached_format.h"
#include "ui/hud/cpu_panel.h"

#include "ui/hud/gpu_panel.h"
#include "ui/hud/painters.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/text.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorix::ui::hud {

namespace tk = toolkit;
using namespace palette;

namespace {

constexpr std::size_t kCellsPerRow = 8;
constexpr float kCellHeight = 12.0f;
constexpr tk::Color kCellTrack = tk::Color::unmultiplied(20, 30, 48, 160);
constexpr tk::Stroke kCellBorder{0.5f, tk::Color::unmultiplied(0, 136, 255, 40)};

void core_classes(const sensors::cpu::CpuSnapshot& cpu) {
    const sensors::cpu::CpuTopology& t = cpu.topology;
    tk::HudRow row;
    tk::RowSide& ui = row.left();
    if (!t.is_hybrid) {
        ui.label(tk::RichText(tk::cached_format("Physical: {} Cores / Logical: {} Threads",
                                          t.physical_cores, t.logical_count),
                              10.5f, kDimBlue));
        return;
    }
    ui.label(tk::RichText(tk::cached_format("P-Cores ({}):", t.p_cores), 10.5f, kGreyBlue));
    ui.label(tk::RichText(core_class_load_text(cpu.p_core_usage), 12.0f, kCyan).mono().strong());
    ui.space(10.0f);
    ui.label(tk::RichText(tk::cached_format("E-Cores ({}):", t.e_cores), 10.5f, kGreyBlue));
    ui.label(tk::RichText(core_class_load_text(cpu.e_core_usage), 12.0f, kGreen).mono().strong());
}

void core_cell(float width, float load) {
    const tk::Rect r = tk::allocate(ImVec2(width, kCellHeight), tk::Sense::Hover).rect;
    tk::paint_rect_filled(r, 2.0f, kCellTrack);
    const float fill = bar_fill_width(width, load / 100.0f);
    if (fill > 0.0f)
        tk::paint_rect_filled(tk::Rect{r.min, ImVec2(r.min.x + fill, r.max.y)}, 2.0f, kBlue);
    tk::paint_rect_stroke(r, 2.0f, kCellBorder);
}

}  // namespace

std::string core_class_load_text(const sensors::SensorF32& load) {
    return load.has_value() ? tk::cached_format("{:.1f}%", load.value()) : load.text();
}

float core_cell_width(float available_width) { return (available_width - 16.0f) / 8.0f; }

void draw_cpu_panel(const sensors::cpu::CpuSnapshot& cpu) {
    {
        tk::HudRow row;
        row.left().label(tk::RichText(cpu.brand, 12.0f, kWhiteBlue).strong());
        cpu_frequency_label(row.right(), cpu);
    }
    tk::space(4.0f);
    {
        tk::HudRow row;
        row.left().label(
            tk::RichText(tk::cached_format("{:5.1f}%", cpu.usage), 20.0f, kCyan).mono().strong());
        cpu_reading_labels(row.right(), cpu);
    }
    paint_bar_gauge(cpu.usage / 100.0f, kCyan, 6.0f);
    tk::space(6.0f);
    core_classes(cpu);
    tk::space(6.0f);

    const auto& loads = cpu.per_core_usage;
    if (loads.empty()) return;
    const float width = core_cell_width(tk::available_width());
    for (std::size_t i = 0; i < loads.size(); ++i) {
        if (i % kCellsPerRow != 0) ImGui::SameLine();
        core_cell(width, loads[i]);
    }
}

}  // namespace vorix::ui::hud
