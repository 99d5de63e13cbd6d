#include "ui/hud/compact_hud.h"

#include "ui/frame_context.h"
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

std::string compact_memory_text(float used_gb, float total_gb) {
    return fmt::format("{:.1f} / {:.0f}GB", used_gb, total_gb);
}

std::string compact_network_text(const std::string& download_text, const std::string& upload_text) {
    return fmt::format("↓{} ↑{}", download_text, upload_text);
}

void compact_hud_header(float window_width, float window_height, bool& compact_mode) {
    bool clicked = false;
    {
        tk::HudRow row;
        row.left().label(tk::RichText("COMPACT HUD", 9.5f, kCyan).strong());
        tk::ButtonOptions full;
        full.label = tk::RichText("◱ Full", 9.5f, kGreyBlue);
        full.frame = false;
        row.right().button(std::move(full), &clicked);
    }
    if (clicked) {
        compact_mode = false;
        if (platform::windows::FrameContext* context = current_frame_context())
            context->set_inner_size(platform::windows::Vec2{window_width, window_height});
    }
}

void draw_compact_hud(const CompactHudValues& values, float window_width, float window_height,
                      bool& compact_mode) {
    ImGui::BeginGroup();
    compact_hud_header(window_width, window_height, compact_mode);
    tk::space(2.0f);
    tk::label(tk::RichText(values.time_text, 17.0f, kWhiteBlue).mono().strong());
    tk::space(2.0f);
    value_line("CPU", compact_load_text(values.cpu_usage), kCyan, 10.5f, true, &values.cpu_temp_text);
    value_line("GPU", compact_load_text(values.gpu_usage), kGreen, 10.5f, true, &values.gpu_temp_text);
    value_line("RAM", compact_memory_text(values.memory_used_gb, values.memory_total_gb), kWhiteBlue, 10.5f,
               false, nullptr);
    value_line("NET", compact_network_text(values.download_text, values.upload_text), kCyan, 10.0f, false,
               nullptr);
    ImGui::EndGroup();
}

}  // namespace vorix::ui::hud
