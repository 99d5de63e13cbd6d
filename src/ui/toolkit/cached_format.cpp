#include "ui/toolkit/cached_format.h"

namespace vorix::ui::toolkit::detail {

std::array<FormatSlot, 512>& format_slots() {
    static std::array<FormatSlot, 512> slots;
    return slots;
}

std::uint64_t key_hash(std::string_view bytes) {
    // Eight bytes a step: the keys are short and hashed on every lookup.
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = bytes.size() * kMul;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 31;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * kMul;
    }
    return h ^ (h >> 29);
}

}  // namespace vorix::ui::toolkit::detail
