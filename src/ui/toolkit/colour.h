// Colours as the HUD builds them. A Color holds red, green and blue already multiplied by its
// alpha (the form the HUD's numbers are written in); Dear ImGui blends straight alpha, so
// to_imgui() converts when a colour reaches a draw list.
#pragma once

#include <array>
#include <cstdint>

namespace vorix::ui::toolkit {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied

    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return Color{r, g, b, 255};
    }
    // A colour given with an alpha, unmultiplied: each of r, g, b is scaled by a/255 and
    // rounded to the nearest integer.
    static constexpr Color unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                        std::uint8_t a) {
        return Color{scale(r, a), scale(g, a), scale(b, a), a};
    }
    // A colour whose r, g, b are already multiplied by its alpha.
    static constexpr Color premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                         std::uint8_t a) {
        return Color{r, g, b, a};
    }
    static constexpr Color transparent() { return Color{}; }

    // The same red, green and blue at another alpha (given unmultiplied).
    constexpr Color with_alpha(std::uint8_t alpha) const {
        if (a == 255) return unmultiplied(r, g, b, alpha);
        const Color straight = to_straight();
        return unmultiplied(straight.r, straight.g, straight.b, alpha);
    }

    // Straight (unmultiplied) components, rounded; fully transparent for alpha 0.
    constexpr Color to_straight() const {
        if (a == 0) return Color{};
        if (a == 255) return *this;
        return Color{unscale(r, a), unscale(g, a), unscale(b, a), a};
    }

    // Packed the way Dear ImGui's ImU32 colours are (straight alpha, ABGR in memory order).
    constexpr std::uint32_t to_imgui() const {
        const Color s = to_straight();
        return (std::uint32_t(s.a) << 24) | (std::uint32_t(s.b) << 16) |
               (std::uint32_t(s.g) << 8) | std::uint32_t(s.r);
    }

    constexpr bool operator==(const Color&) const = default;

private:
    static constexpr std::uint8_t scale(std::uint8_t c, std::uint8_t a) {
        return static_cast<std::uint8_t>((unsigned(c) * a + 127) / 255);
    }
    // (c * 255 + a / 2) / a without a division (every draw call converts its colour): a
    // dividend below 2^16 times ceil(2^32 / a), shifted down by 32, is the exact quotient.
    static constexpr std::uint8_t unscale(std::uint8_t c, std::uint8_t a) {
        const std::uint64_t v = (std::uint64_t(unsigned(c) * 255 + a / 2) * kReciprocals[a]) >> 32;
        return static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
    static constexpr std::array<std::uint64_t, 256> kReciprocals = [] {
        std::array<std::uint64_t, 256> r{};
        for (unsigned a = 1; a < 256; ++a) r[a] = ((std::uint64_t(1) << 32) + a - 1) / a;
        return r;
    }();
};

// A line's width and colour.
struct Stroke {
    float width = 0.0f;
    Color colour;

    constexpr bool operator==(const Stroke&) const = default;
};

// An alpha byte from a value on the 0-255 scale: the fraction dropped, below 0 (and NaN)
// giving 0, above 255 giving 255.
constexpr std::uint8_t alpha_byte(float value) {
    if (!(value > 0.0f)) return 0;  // also NaN
    if (value >= 255.0f) return 255;
    return static_cast<std::uint8_t>(value);
}

}  // namespace vorix::ui::toolkit
