// The compact HUD: six short lines for a small window, with no panels, graphs or alerts.
#pragma once

#include "sensors/network/types.h"
#include "sensors/snapshot.h"

#include <string>

namespace vorix::ui::hud {

// The texts and values of the compact lines, prepared by the layout.
struct CompactHudValues {
    std::string time_text;
    std::string cpu_temp_text;
    std::string gpu_temp_text;
    float cpu_usage = 0.0f;
    float gpu_usage = 0.0f;
    float memory_used_gb = 0.0f;
    float memory_total_gb = 0.0f;
    std::string download_text;
    std::string upload_text;
};

// Lines: header, time, CPU, GPU, RAM and NET.
// "◱ Full" clears `compact_mode` and asks the window (through the installed frame context)
// for the inner size window_width x window_height.
void draw_compact_hud(const CompactHudValues& values, float window_width, float window_height,
                      bool& compact_mode);

void compact_hud_header(float window_width, float window_height, bool& compact_mode);

// "{:4.0}%" of a load.
std::string compact_load_text(float usage);
// "7.9 / 16GB" of used and total GiB.
std::string compact_memory_text(float used_gb, float total_gb);
// "↓12.0 Mbps ↑1.0 Kbps".
std::string compact_network_text(const std::string& download_text, const std::string& upload_text);

}  // namespace vorix::ui::hud
