// Settings every Dear ImGui context of the program gets, whatever its back end.
#pragma once

struct ImGuiIO;

namespace vorix::ui::toolkit {

// No settings or log files: the HUD keeps no toolkit state between runs.
void configure_io(ImGuiIO& io);

}  // namespace vorix::ui::toolkit
