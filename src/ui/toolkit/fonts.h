// The registry of baked fonts: (point size, family, strong) -> ImFont*. The font module fills
// it from the system fonts; tests fill it from fonts built in memory. Text helpers look fonts
// up here and scale the nearest one when a size was not baked.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace vorix::ui::toolkit {

struct GlyphReserve;

enum class FontFamily : unsigned char { Proportional, Monospace };

struct TextStyle {
    float size = 14.0f;  // points (logical pixels)
    bool mono = false;
    bool strong = false;

    bool operator==(const TextStyle&) const = default;
};

// Every text size the HUD draws in either family.
std::span<const float> hud_text_sizes();
// The sizes the HUD draws in one family: bake these to keep text crisp.
std::span<const float> hud_text_sizes(FontFamily family);

struct ResolvedFont {
    ImFont* font = nullptr;
    float size = 0.0f;  // the size to draw at (the requested size)
    float scale = 1.0f; // size / the font's baked size
};

class FontSet {
public:
    FontSet() { forget_lookups(); }
    void add(float size, FontFamily family, bool strong, ImFont* font);
    void clear() {
        entries_.clear();
        reserves_.clear();
        forget_lookups();
    }
    // The glyphs `font` keeps out of its tables until a text needs them (glyph_reserve.h).
    void hold_back(ImFont* font, std::shared_ptr<const GlyphReserve> reserve);
    // Gives `font` what the UTF-8 `text` needs from its reserve: call before measuring or
    // drawing. Nothing for a font without one.
    void take_glyphs(ImFont* font, std::string_view text) const;
    bool empty() const { return entries_.empty(); }

    // The exact (size, family, strong) entry, else the nearest size of the same family and
    // weight (a larger one preferred), else the regular weight, else the proportional
    // family, else Dear ImGui's current default font scaled to the size.
    ResolvedFont resolve(const TextStyle& style) const;

private:
    struct Entry {
        float size;
        FontFamily family;
        bool strong;
        ImFont* font;
    };
    const Entry* nearest(float size, FontFamily family, bool strong) const;
    const Entry* search(const TextStyle& style) const;
    void forget_lookups();

    std::vector<Entry> entries_;
    std::vector<std::pair<ImFont*, std::shared_ptr<const GlyphReserve>>> reserves_;

    // Every text call resolves its style: sizes on the quarter-point grid below 64 points
    // remember their font and its baked size (a null font: no entry), other sizes search.
    struct Lookup {
        ImFont* font = nullptr;
        float per_point = 0.0f;  // 1 / the font's baked size
        bool known = false;
    };
    static constexpr int kQuarterSizes = 256;
    mutable std::array<Lookup, kQuarterSizes * 4> lookups_;
};

// The registry the layer draws with.
// Inline: every text call asks for it.
inline FontSet& font_set() {
    static FontSet set;
    return set;
}

// Bakes Dear ImGui's built-in font at every HUD size in all four styles into `atlas` and
// registers the results in `set` (for tests and as a last resort). Call before the atlas is
// built.
void add_builtin_fonts(ImFontAtlas& atlas, FontSet& set);

}  // namespace vorix::ui::toolkit
