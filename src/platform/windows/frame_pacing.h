// When the window shell draws the next frame: at once when one was asked for now, when a
// requested delay has run out, or when input arrived. Otherwise the loop sleeps until the
// earliest requested time, or until input when nothing is requested, so an idle window costs
// nothing. Each frame takes up the pending requests; the frame's own requests set the next.
#pragma once

#include <chrono>
#include <optional>

namespace vorix::platform::windows {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    void request_now() { now_ = true; }
    void request_at(Clock::time_point when);  // the earliest request wins
    void note_input() { input_ = true; }

    bool due(Clock::time_point now) const;
    // How long to sleep before the next frame is due: zero when due, empty when only input can
    // bring the next frame. Rounded up to whole milliseconds so a sleep never ends early.
    std::optional<std::chrono::milliseconds> wait_time(Clock::time_point now) const;

    // Called as a frame starts: the requests that led to it are used up.
    void frame_started();

private:
    bool first_ = true;
    bool now_ = false;
    bool input_ = false;
    std::optional<Clock::time_point> deadline_;
};

}  // namespace vorix::platform::windows
