#include "platform/windows/icon.h"

namespace vorix::platform::windows {

std::optional<std::vector<std::uint8_t>> icon_bgra_pixels(const IconImage& icon) {
    const std::uint64_t pixels = std::uint64_t{icon.width} * icon.height;
    if (pixels == 0 || icon.rgba.size() != pixels * 4) return std::nullopt;
    std::vector<std::uint8_t> bgra(icon.rgba.size());
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        bgra[i + 0] = icon.rgba[i + 2];
        bgra[i + 1] = icon.rgba[i + 1];
        bgra[i + 2] = icon.rgba[i + 0];
        bgra[i + 3] = icon.rgba[i + 3];
    }
    return bgra;
}

}  // namespace vorix::platform::windows
