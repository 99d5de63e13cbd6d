// The compact HUD: six short lines for a small window, with its own "◱ Full" button.
#pragma once

#include <string>

namespace vorix::ui::hud {

void draw_compact_hud(std::string time_text, std::string cpu_temp_text, std::string gpu_temp_text,
                      float window_width, float window_height, bool& compact_mode, float cpu_usage,
                      float memory_total_gb, float memory_used_gb, float gpu_usage,
                      const std::string& download_text, const std::string& upload_text);

}  // namespace vorix::ui::hud
