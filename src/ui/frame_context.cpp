#include "ui/frame_context.h"

namespace vorix::ui {

namespace {
// UI thread only.
platform::windows::FrameContext* g_context = nullptr;
}  // namespace

platform::windows::FrameContext* current_frame_context() { return g_context; }

ScopedFrameContext::ScopedFrameContext(platform::windows::FrameContext& context) : previous_(g_context) {
    g_context = &context;
}

ScopedFrameContext::~ScopedFrameContext() { g_context = previous_; }

}  // namespace vorix::ui
