#include "platform/windows/frame_pacing.h"

namespace vorix::platform::windows {

void FramePacer::request_at(Clock::time_point when) {
    if (!deadline_ || when < *deadline_) deadline_ = when;
}

bool FramePacer::due(Clock::time_point now) const {
    return first_ || now_ || input_ || (deadline_ && *deadline_ <= now);
}

std::optional<std::chrono::milliseconds> FramePacer::wait_time(Clock::time_point now) const {
    using std::chrono::milliseconds;
    if (due(now)) return milliseconds(0);
    if (!deadline_) return std::nullopt;
    return std::chrono::ceil<milliseconds>(*deadline_ - now);
}

void FramePacer::frame_started() {
    first_ = false;
    now_ = false;
    input_ = false;
    deadline_.reset();
}

}  // namespace vorix::platform::windows
