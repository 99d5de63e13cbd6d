// Input bookkeeping of the window shell, kept apart from Win32 so it can be tested natively.
//
// Dear ImGui 1.86 only sees the state of a button or key at the start of a frame, so a press and
// a release that both arrive between two frames would be lost. The window procedure queues the
// transitions instead, and each frame takes a batch in which every button and key changes at
// most once; the shell asks for another frame at once while events are left.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vorix::platform::windows {

struct InputEvent {
    enum class Kind { MouseButton, Key };
    Kind kind = Kind::MouseButton;
    int code = 0;        // mouse button 0..4, or a virtual-key value
    bool down = false;
    bool repeat = false;  // a key-down for a key already held
    float x = 0.0f;      // pointer position in the client area when a mouse button changed
    float y = 0.0f;

    bool operator==(const InputEvent&) const = default;
};

class InputQueue {
public:
    void push(const InputEvent& event) { events_.push_back(event); }
    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    void clear() { events_.clear(); }

    // The events for one frame, in arrival order: it stops before the first event for a button
    // or key that already has one in the batch, so later events keep their order.
    std::vector<InputEvent> take_frame_batch();

private:
    std::deque<InputEvent> events_;
};

// Joins WM_CHAR code units into characters: a high surrogate waits for its low half; a lone
// surrogate becomes U+FFFD.
class Utf16Decoder {
public:
    // Characters completed by this unit (none, one, or two when a lone high surrogate is followed
    // by a character that is not a low surrogate).
    std::u32string feed(std::uint16_t unit);

private:
    std::optional<std::uint16_t> pending_high_;
};

}  // namespace vorix::platform::windows
