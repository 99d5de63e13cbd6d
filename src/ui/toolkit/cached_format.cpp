#include "ui/toolkit/cached_format.h"

namespace vorix::ui::toolkit::detail {

std::array<FormatSlot, 512>& format_slots() {
    static std::array<FormatSlot, 512> slots;
    return slots;
}

std::uint64_t key_hash(std::string_view bytes) {
    // Eight bytes a step: the keys are short and hashed on every lookup. The last step reads
    // the last eight bytes (overlapping the step before), so no byte-wise tail.
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const char* p = bytes.data();
    const std::size_t size = bytes.size();
    auto load8 = [](const char* q) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        return w;
    };
    auto load4 = [](const char* q) {
        std::uint32_t w;
        std::memcpy(&w, q, 4);
        return std::uint64_t(w);
    };
    // Each word is multiplied on its own (no wait on the word before); a rotation and a
    // per-position constant keep the order of the words.
    constexpr std::uint64_t kStep = 0xC2B2AE3D27D4EB4Full;
    std::uint64_t h = size * kMul;
    std::uint64_t position = kStep;
    auto mix = [&](std::uint64_t w) {
        h = ((h << 29) | (h >> 35)) ^ ((w ^ position) * kMul);
        position += kStep;
    };
    if (size >= 8) {
        for (std::size_t n = size; n > 8; p += 8, n -= 8) mix(load8(p));
        mix(load8(bytes.data() + size - 8));
    } else if (size >= 4) {
        mix(load4(p) | (load4(p + size - 4) << 32));
    } else if (size > 0) {
        const auto byte = [&](std::size_t k) { return std::uint64_t(static_cast<unsigned char>(p[k])); };
        mix(byte(0) | (byte(size / 2) << 8) | (byte(size - 1) << 16));
    }
    // Every output bit depends on every input bit: tables index by the low bits, and a text's
    // bytes often sit in the high bits of the last word.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

}  // namespace vorix::ui::toolkit::detail
