// Pixel conversion for the window icon: Windows wants a 32-bit BGRA bitmap with straight alpha.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/windows/window.h"

namespace vorix::platform::windows {

// The icon's pixels reordered to BGRA, rows kept top to bottom. Empty when the image is empty or
// its byte count does not match its size.
std::optional<std::vector<std::uint8_t>> icon_bgra_pixels(const IconImage& icon);

}  // namespace vorix::platform::windows
