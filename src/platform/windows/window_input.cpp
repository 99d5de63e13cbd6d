#include "platform/windows/window_input.h"

#include <algorithm>

namespace vorix::platform::windows {

std::vector<InputEvent> InputQueue::take_frame_batch() {
    std::vector<InputEvent> batch;
    while (!events_.empty()) {
        const InputEvent& next = events_.front();
        const bool seen = std::any_of(batch.begin(), batch.end(), [&](const InputEvent& e) {
            return e.kind == next.kind && e.code == next.code;
        });
        if (seen) break;
        batch.push_back(next);
        events_.pop_front();
    }
    return batch;
}

std::u32string Utf16Decoder::feed(std::uint16_t unit) {
    constexpr char32_t kReplacement = 0xFFFD;
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    std::u32string out;
    if (pending_high_) {
        if (low) {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(*pending_high_) - 0xD800) << 10) +
                               (static_cast<char32_t>(unit) - 0xDC00);
            pending_high_.reset();
            out.push_back(c);
            return out;
        }
        out.push_back(kReplacement);
        pending_high_.reset();
    }
    if (high) {
        pending_high_ = unit;
    } else if (low) {
        out.push_back(kReplacement);
    } else {
        out.push_back(static_cast<char32_t>(unit));
    }
    return out;
}

}  // namespace vorix::platform::windows
