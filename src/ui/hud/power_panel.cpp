#include "ui/hud/power_panel.h"

#include "ui/hud/palette.h"
#include "ui/hud/status_panels.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/text.h"

#include <string>

namespace vorix::ui::hud {

namespace tk = toolkit;

namespace {

using ValueLabel = void (*)(tk::RowSide&, const sensors::power::PowerInfo&);

// Label at the left edge, reading at the right edge; at least as high as a control.
void power_row(const char* label, tk::Color label_colour, ValueLabel value,
               const sensors::power::PowerInfo& power) {
    tk::HudRow row;
    row.left().label(tk::RichText(label, 12.0f, label_colour));
    tk::RowSide& right = row.right();
    value(right, power);
    right.custom(ImVec2(0.0f, ImGui::GetFrameHeight()), [](const tk::Rect&) {});
}

}  // namespace

void draw_power_panel(const sensors::power::PowerInfo& power) {
    power_row("CPU Package Power:", palette::kGreyBlue, cpu_power_value, power);
    tk::space(2.0f);
    power_row("GPU Power (dGPU):", palette::kGreyBlue, gpu_power_value, power);
    tk::space(4.0f);
    tk::separator();
    tk::space(2.0f);
    power_row("System Total (Est):", palette::kOrange, total_power_value, power);
}

}  // namespace vorix::ui::hud
