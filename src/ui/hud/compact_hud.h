// The compact HUD: six short lines for a small window, with no panels, graphs or alerts.
#pragma once

#include "config/widget_config.h"
#include "sensors/cpu/types.h"
#include "sensors/gpu/types.h"
#include "sensors/network/types.h"
#include "sensors/snapshot.h"
#include "ui/toolkit/fn_ref.h"

#include <string>

namespace vorix::ui::hud {

// Prepared by the layout each frame.
struct CompactTexts {
    std::string time;                // "%H:%M:%S" of the local time
    std::string cpu_temperature;     // "46°C" or "--°C"
    std::string gpu_temperature;     // of the NVIDIA reading only
};

// Asks the window for a new inner size (the shell's command).
using SetInnerSize = toolkit::FnRef<void(float width, float height)>;

// Lines: header, time, CPU, GPU, RAM and NET. "◱ Full" clears window.compact_mode and asks for
// the configured inner size.
void draw_compact_hud(CompactTexts texts, config::WindowSettings& window,
                      const sensors::cpu::CpuSnapshot& cpu, const sensors::gpu::GpuSnapshot& gpu,
                      const sensors::MemorySnapshot& memory,
                      const sensors::network::NetworkSnapshot& network,
                      SetInnerSize set_inner_size);

void compact_hud_header(float width, float height, bool& compact_mode,
                        SetInnerSize set_inner_size);

// "{:4.0}%" of a load.
std::string compact_load_text(float usage);
// "7.9 / 16GB".
std::string compact_memory_text(const sensors::MemorySnapshot& memory);
// "↓12.0 Mbps ↑1.0 Kbps".
std::string compact_network_text(const sensors::network::NetworkSnapshot& network);

}  // namespace vorix::ui::hud
