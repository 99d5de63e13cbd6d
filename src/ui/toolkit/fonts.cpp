#include "ui/toolkit/fonts.h"

#include "ui/toolkit/glyph_reserve.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace vorix::ui::toolkit {

namespace {
constexpr std::array<float, 19> kHudSizes = {9.0f,  9.5f,  10.0f, 10.5f, 11.0f,
                                              11.5f, 12.0f, 12.5f, 13.0f, 13.5f,
                                              14.0f, 15.0f, 15.5f, 16.0f, 17.0f,
                                              18.0f, 20.0f, 22.0f, 26.0f};
// The sizes each family is drawn at. A size missing here is drawn from the nearest one, scaled.
constexpr std::array<float, 13> kProportionalSizes = {9.0f,  9.5f,  10.0f, 10.5f, 11.0f, 11.5f, 12.0f,
                                                      13.0f, 13.5f, 14.0f, 15.0f, 16.0f, 22.0f};
constexpr std::array<float, 13> kMonospaceSizes = {9.0f,  9.5f,  10.0f, 10.5f, 11.0f, 12.0f, 12.5f,
                                                   13.5f, 14.0f, 15.5f, 17.0f, 20.0f, 26.0f};
}  // namespace

std::span<const float> hud_text_sizes() { return kHudSizes; }
std::span<const float> hud_text_sizes(FontFamily family) {
    if (family == FontFamily::Monospace) return kMonospaceSizes;
    return kProportionalSizes;
}

void FontSet::forget_lookups() {
    lookups_.fill(Lookup{});
}

void FontSet::add(float size, FontFamily family, bool strong, ImFont* font) {
    forget_lookups();
    for (Entry& e : entries_) {
        if (e.size == size && e.family == family && e.strong == strong) {
            e.font = font;
            return;
        }
    }
    entries_.push_back(Entry{size, family, strong, font});
}

const FontSet::Entry* FontSet::nearest(float size, FontFamily family, bool strong) const {
    const Entry* best = nullptr;
    float best_cost = 0.0f;
    for (const Entry& e : entries_) {
        if (e.family != family || e.strong != strong || e.font == nullptr) continue;
        // Scaling a larger font down stays sharper than blowing a smaller one up.
        const float diff = e.size - size;
        const float cost = diff >= 0.0f ? diff : -diff * 2.0f;
        if (best == nullptr || cost < best_cost) {
            best = &e;
            best_cost = cost;
        }
    }
    return best;
}

const FontSet::Entry* FontSet::search(const TextStyle& style) const {
    const FontFamily family = style.mono ? FontFamily::Monospace : FontFamily::Proportional;
    const Entry* e = nearest(style.size, family, style.strong);
    if (e == nullptr && style.strong) e = nearest(style.size, family, false);
    if (e == nullptr && style.mono) e = nearest(style.size, FontFamily::Proportional, style.strong);
    if (e == nullptr && style.mono && style.strong)
        e = nearest(style.size, FontFamily::Proportional, false);
    return e;
}

ResolvedFont FontSet::resolve(const TextStyle& style) const {
    const float quarters = style.size * 4.0f;
    const int q = static_cast<int>(quarters);
    if (quarters >= 0.0f && q < kQuarterSizes && static_cast<float>(q) == quarters) {
        Lookup& slot = lookups_[static_cast<std::size_t>(((style.mono ? 2 : 0) + (style.strong ? 1 : 0)) * kQuarterSizes + q)];
        if (!slot.known) {
            const Entry* found = search(style);
            slot.font = found != nullptr ? found->font : nullptr;
            const float baked = slot.font != nullptr && slot.font->FontSize > 0.0f ? slot.font->FontSize : style.size;
            slot.per_point = 1.0f / baked;
            slot.known = true;
        }
        if (slot.font != nullptr) return ResolvedFont{slot.font, style.size, style.size * slot.per_point};
    } else if (const Entry* e = search(style)) {
        const float baked = e->font->FontSize > 0.0f ? e->font->FontSize : style.size;
        return ResolvedFont{e->font, style.size, style.size / baked};
    }
    ImFont* font = ImGui::GetFont();
    const float baked = font != nullptr && font->FontSize > 0.0f ? font->FontSize : style.size;
    return ResolvedFont{font, style.size, style.size / baked};
}

void FontSet::hold_back(ImFont* font, std::shared_ptr<const GlyphReserve> reserve) {
    for (auto& [f, r] : reserves_) {
        if (f == font) {
            r = std::move(reserve);
            return;
        }
    }
    reserves_.emplace_back(font, std::move(reserve));
}

void FontSet::take_glyphs(ImFont* font, std::string_view text) const {
    if (font == nullptr || reserves_.empty()) return;
    // Most texts are ASCII, which every font indexes.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return;
    for (const auto& [f, r] : reserves_) {
        if (f == font) {
            toolkit::take_glyphs(*font, *r, text);
            return;
        }
    }
}

void add_builtin_fonts(ImFontAtlas& atlas, FontSet& set) {
    for (float size : kHudSizes) {
        for (int style = 0; style < 4; ++style) {
            ImFontConfig cfg;
            cfg.SizePixels = size;
            std::snprintf(cfg.Name, sizeof(cfg.Name), "builtin %.1f %d", size, style);
            ImFont* font = atlas.AddFontDefault(&cfg);
            set.add(size, (style & 1) ? FontFamily::Monospace : FontFamily::Proportional,
                    (style & 2) != 0, font);
        }
    }
}

}  // namespace vorix::ui::toolkit
