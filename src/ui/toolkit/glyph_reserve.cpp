#include "ui/toolkit/glyph_reserve.h"

#include <imgui_internal.h>

#include <algorithm>
#include <optional>

namespace vorix::ui::toolkit {
namespace {

constexpr ImWchar kNoGlyph = static_cast<ImWchar>(-1);

bool has_glyph(const ImFont& font, unsigned int c) {
    return c < static_cast<unsigned int>(font.IndexLookup.Size) && font.IndexLookup.Data[c] != kNoGlyph;
}

const ImFontGlyph* find(const std::vector<ImFontGlyph>& glyphs, unsigned int c) {
    const auto it = std::lower_bound(glyphs.begin(), glyphs.end(), c,
                                     [](const ImFontGlyph& g, unsigned int v) { return g.Codepoint < v; });
    return it != glyphs.end() && it->Codepoint == c ? &*it : nullptr;
}

// Appends `g` and indexes it. The tables grow a 4096-code-point page at a time, to exactly the
// page's end: growing per code point would copy them for every new highest glyph, and Dear
// ImGui's own growth would add half again.
void add_glyph(ImFont& font, const ImFontGlyph& g) {
    constexpr unsigned int kPage = 4096;
    const unsigned int c = g.Codepoint;
    const int fallback = font.FallbackGlyph != nullptr ? static_cast<int>(font.FallbackGlyph - font.Glyphs.Data) : -1;
    const int size = font.IndexLookup.Size;
    if (c >= static_cast<unsigned int>(size)) {
        const int new_size = static_cast<int>((c / kPage + 1) * kPage);
        font.IndexLookup.reserve(new_size);
        font.IndexAdvanceX.reserve(new_size);
        font.GrowIndex(new_size);
        for (int i = size; i < new_size; ++i) font.IndexAdvanceX.Data[i] = font.FallbackAdvanceX;
    }
    font.Glyphs.push_back(g);
    if (fallback >= 0) font.FallbackGlyph = &font.Glyphs.Data[fallback];  // the list may have moved
    font.IndexLookup.Data[c] = static_cast<ImWchar>(font.Glyphs.Size - 1);
    font.IndexAdvanceX.Data[c] = g.AdvanceX;
    const unsigned int page = c / 4096;
    font.Used4kPagesMap[page >> 3] |= static_cast<ImU8>(1u << (page & 7));
}

}  // namespace

GlyphReserve hold_back_glyphs(ImFont& font) {
    GlyphReserve reserve;
    reserve.own_top = IM_ROUND(font.Ascent);
    std::optional<ImFontGlyph> replacement;
    int kept = 0;
    for (const ImFontGlyph& g : font.Glyphs) {
        if (g.Codepoint == '\t') continue;  // the table build adds it again
        if (g.Codepoint == IM_UNICODE_CODEPOINT_INVALID) replacement = g;
        else if (g.Codepoint > kLastIndexedCodePoint) reserve.own.push_back(g);
        else ++kept;
    }
    std::sort(reserve.own.begin(), reserve.own.end(),
              [](const ImFontGlyph& a, const ImFontGlyph& b) { return a.Codepoint < b.Codepoint; });
    reserve.own.shrink_to_fit();

    // Exact room, with the tab glyph the build appends and the replacement glyph.
    ImVector<ImFontGlyph> indexed;
    indexed.reserve(kept + 2);
    for (const ImFontGlyph& g : font.Glyphs)
        if (g.Codepoint != '\t' && g.Codepoint <= kLastIndexedCodePoint) indexed.push_back(g);
    font.Glyphs.swap(indexed);
    font.FallbackChar = kNoGlyph;
    font.BuildLookupTable();
    if (replacement) {
        font.Glyphs.push_back(*replacement);
        font.FallbackGlyph = &font.Glyphs.back();
        font.FallbackChar = static_cast<ImWchar>(IM_UNICODE_CODEPOINT_INVALID);
        font.FallbackAdvanceX = replacement->AdvanceX;
        for (int i = 0; i < font.IndexLookup.Size; ++i)
            if (font.IndexLookup.Data[i] == kNoGlyph) font.IndexAdvanceX.Data[i] = replacement->AdvanceX;
    }
    return reserve;
}

bool take_glyph(ImFont& font, const GlyphReserve& reserve, unsigned int c) {
    if (const ImFontGlyph* g = find(reserve.own, c)) {
        add_glyph(font, *g);
        return true;
    }
    if (!reserve.borrowed) return false;
    const ImFontGlyph* source = find(*reserve.borrowed, c);
    if (source == nullptr) return false;
    const float k = reserve.scale;
    ImFontGlyph g = *source;
    g.X0 = source->X0 * k;
    g.X1 = source->X1 * k;
    g.Y0 = reserve.own_top + (source->Y0 - reserve.borrowed_top) * k;
    g.Y1 = reserve.own_top + (source->Y1 - reserve.borrowed_top) * k;
    g.AdvanceX = source->AdvanceX * k;
    g.Colored = 0;
    g.Visible = (g.X0 != g.X1) && (g.Y0 != g.Y1);
    add_glyph(font, g);
    return true;
}

void take_glyphs(ImFont& font, const GlyphReserve& reserve, std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, end);  // as the font decodes it when drawing
        if (!has_glyph(font, c)) take_glyph(font, reserve, c);
    }
}

}  // namespace vorix::ui::toolkit
