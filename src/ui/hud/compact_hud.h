// The compact HUD: six short lines for a small window, with no panels, graphs or alerts.
#pragma once

#include "sensors/network/types.h"
#include "sensors/snapshot.h"

#include <string>

namespace vorix::ui::hud {

// Lines: header, time, CPU, GPU, RAM and NET, from texts and values the layout prepares.
// "◱ Full" clears `compact_mode` and asks the window (through the installed frame context)
// for the inner size window_width x window_height.
void draw_compact_hud(std::string time_text, std::string cpu_temp_text, std::string gpu_temp_text,
                      float window_width, float window_height, bool& compact_mode, float cpu_usage,
                      float memory_total_gb, float memory_used_gb, float gpu_usage,
                      const std::string& download_text, const std::string& upload_text);

void compact_hud_header(float window_width, float window_height, bool& compact_mode);

// "{:4.0}%" of a load.
std::string compact_load_text(float usage);
// "7.9 / 16GB" of used and total GiB.
std::string compact_memory_text(float used_gb, float total_gb);
// "↓12.0 Mbps ↑1.0 Kbps".
std::string compact_network_text(const std::string& download_text, const std::string& upload_text);

}  // namespace vorix::ui::hud
