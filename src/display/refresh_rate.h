// The refresh rate shown for a display, one rule for the monitor list and the HUD.
#pragma once

#include <cstdint>
#include <optional>

namespace vorix::display {

inline constexpr std::uint32_t kDefaultRefreshRateHz = 60;

// The system answers 0 or 1 for "the hardware's default rate", which tells nothing, and no
// answer when the mode cannot be read: both read as 60 Hz.
constexpr std::uint32_t shown_refresh_rate_hz(std::optional<std::uint32_t> reported) {
    return reported && *reported > 1 ? *reported : kDefaultRefreshRateHz;
}

}  // namespace vorix::display
