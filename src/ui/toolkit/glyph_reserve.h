// Glyphs a font keeps out of its code-point tables until a text uses them.
//
// Dear ImGui gives every font two tables indexed by code point (8 bytes a code point, up to
// its highest glyph). A role that carries the kanji of system text, or a single full-width
// sign, would pay half a megabyte for them whether they are drawn or not. So a baked font
// keeps only Latin-1 in its tables and the rest here, with its pixels in the atlas; the text
// layer takes what a string needs just before measuring or drawing it.
#pragma once

#include <imgui.h>

#include <memory>
#include <string_view>
#include <vector>

namespace vorix::ui::toolkit {

// The highest code point a baked font indexes from the start.
inline constexpr unsigned int kLastIndexedCodePoint = 0xFF;

struct GlyphReserve {
    std::vector<ImFontGlyph> own;  // baked at the font's size, sorted by code point
    // Another face's glyphs (sorted) drawn at this font's size: scaled by `scale` and moved
    // from that face's top line to this font's.
    std::shared_ptr<const std::vector<ImFontGlyph>> borrowed;
    float scale = 1.0f;
    float borrowed_top = 0.0f;
    float own_top = 0.0f;
};

// Moves every glyph of a built font above kLastIndexedCodePoint into `reserve` (which it
// returns for more to be added) and rebuilds the font's tables. U+FFFD stays the glyph shown
// for what the font lacks, without being indexed.
GlyphReserve hold_back_glyphs(ImFont& font);

// Gives `font` the glyph for `c` from the reserve: its own first, then a borrowed one.
// False when neither has it.
bool take_glyph(ImFont& font, const GlyphReserve& reserve, unsigned int c);

// Gives `font` every reserved glyph that the UTF-8 `text` uses and it lacks.
void take_glyphs(ImFont& font, const GlyphReserve& reserve, std::string_view text);

}  // namespace vorix::ui::toolkit
