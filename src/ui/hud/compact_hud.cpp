#include "ui/hud/compact_hud.h"

#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/text.h"

#include <fmt/format.h>

namespace vorix::ui::hud {

namespace tk = toolkit;
using namespace palette;

namespace {

void value_line(const char* name, std::string value, tk::Color value_colour, float value_size,
                bool value_strong, const std::string* extra) {
    tk::HudRow row;
    tk::RowSide& ui = row.left();
    ui.label(tk::RichText(name, 10.0f, kGreyBlue).strong());
    tk::RichText v(std::move(value), value_size, value_colour);
    v.mono();
    if (value_strong) v.strong();
    ui.label(std::move(v));
    if (extra != nullptr) ui.label(tk::RichText(*extra, 10.0f, kGreyBlue).mono());
}

}  // namespace

std::string compact_load_text(float usage) { return fmt::format("{:4.0f}%", usage); }

std::string compact_memory_text(const sensors::MemorySnapshot& memory) {
    return fmt::format("{:.1f} / {:.0f}GB", memory.used_gb, memory.total_gb);
}

std::string compact_network_text(const sensors::network::NetworkSnapshot& network) {
    return fmt::format("↓{} ↑{}", network.download_text, network.upload_text);
}

void compact_hud_header(float width, float height, bool& compact_mode,
                        SetInnerSize set_inner_size) {
    bool clicked = false;
    {
        tk::HudRow row;
        row.left().label(tk::RichText("COMPACT HUD", 9.5f, kCyan).strong());
        tk::ButtonSpec full;
        full.label = tk::RichText("◱ Full", 9.5f, kGreyBlue);
        full.frame = false;
        row.right().button(std::move(full), &clicked);
    }
    if (clicked) {
        compact_mode = false;
        set_inner_size(width, height);
    }
}

void draw_compact_hud(CompactTexts texts, config::WindowSettings& window,
                      const sensors::cpu::CpuSnapshot& cpu, const sensors::gpu::GpuSnapshot& gpu,
                      const sensors::MemorySnapshot& memory,
                      const sensors::network::NetworkSnapshot& network,
                      SetInnerSize set_inner_size) {
    ImGui::BeginGroup();
    compact_hud_header(window.width, window.height, window.compact_mode, set_inner_size);
    tk::space(2.0f);
    tk::label(tk::RichText(std::move(texts.time), 17.0f, kWhiteBlue).mono().strong());
    tk::space(2.0f);
    value_line("CPU", compact_load_text(cpu.usage), kCyan, 10.5f, true, &texts.cpu_temperature);
    value_line("GPU", compact_load_text(gpu.usage), kGreen, 10.5f, true, &texts.gpu_temperature);
    value_line("RAM", compact_memory_text(memory), kWhiteBlue, 10.5f, false, nullptr);
    value_line("NET", compact_network_text(network), kCyan, 10.0f, false, nullptr);
    ImGui::EndGroup();
}

}  // namespace vorix::ui::hud
