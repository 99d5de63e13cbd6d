#include "ui/hud/cpu_panel.h"

namespace vorix::ui::hud {

// Not drawn yet.
void draw_cpu_panel(const sensors::cpu::CpuSnapshot&) {}

}  // namespace vorix::ui::hud
