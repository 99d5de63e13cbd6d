#include "ui/toolkit/context.h"

#include <imgui.h>

namespace vorix::ui::toolkit {

void configure_io(ImGuiIO& io) {
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
}

}  // namespace vorix::ui::toolkit
