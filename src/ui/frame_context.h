// The shell's context of the frame being drawn, for HUD code that sends window commands or
// uploads textures from deep inside the layouts (the compact HUD's size button, the character
// illustration). The application installs it around its drawing every frame.
#pragma once

#include "platform/windows/window.h"

namespace vorix::ui {

// The installed context, or null outside a frame (commands are then dropped).
platform::windows::FrameContext* current_frame_context();

class ScopedFrameContext {
public:
    explicit ScopedFrameContext(platform::windows::FrameContext& context);
    ~ScopedFrameContext();
    ScopedFrameContext(const ScopedFrameContext&) = delete;
    ScopedFrameContext& operator=(const ScopedFrameContext&) = delete;

private:
    platform::windows::FrameContext* previous_;
};

}  // namespace vorix::ui
