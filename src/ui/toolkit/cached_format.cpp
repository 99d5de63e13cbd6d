#include "ui/toolkit/cached_format.h"

namespace vorix::ui::toolkit::detail {

std::array<FormatSlot, 256>& format_slots() {
    static std::array<FormatSlot, 256> slots;
    return slots;
}

std::uint64_t key_hash(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (h >> 32);
}

}  // namespace vorix::ui::toolkit::detail
