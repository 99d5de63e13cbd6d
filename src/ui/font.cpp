#include "ui/font.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "ui/toolkit/fonts.h"
#include "util/log.h"

namespace vorix::ui::font {
namespace {

static_assert(sizeof(ImWchar) == sizeof(unsigned int), "the toolkit is built with 32-bit characters");

// Process table rows, storage rows, the SMART window's values and the display names.
constexpr std::array<float, 4> kOutsideTextSizes = {10.5f, 11.5f, 12.0f, 13.0f};
constexpr float kDefaultSize = 13.0f;

// Characters of the interface's own labels, titles, buttons and messages.
constexpr const char8_t* kInterfaceText =
    u8"•※↑↓│▣▫▲▶◀◆◈○●◱⚙⚠⚡✓✕✖❯⟳、。「」【】〜いおかがきくぐこごさ"
    u8"しじすせただちっつてでとなにのはびまみめもよらりるれろわをんァアィイウェエオカガ"
    u8"キクグケコサザシジスセタダチッテデトドニネハバパフブプボマムメモャュユョラリルレ"
    u8"ロン・ー一下不中了予今位低使係保信個値停健側備働像元先全共内再出分初別制劣効動化"
    u8"収取可右号合名告周命回土在域報場壁多大失奨始子存安完定実容対寿専小履帰常幅年度座"
    u8"康強当待後得復応性情意態択抹接推揮故敗断新日昇明時更書最月有期木未本格検標権機止"
    u8"正歴残水注消済温測火物特状率現理用由画番異発監直相確示禁移稼等答管納紙細終経総置"
    u8"者背能自行表製視覧解計設診詳認読警護象起超足込透通造連過適選部配重量金閉開間関閾"
    u8"防限隔障非面領駐高＆（）／ＮＹ📌📥🔒🔓";

std::u32string decode_utf8(std::u8string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void add_range(std::set<char32_t>& set, char32_t first, char32_t last) {
    for (char32_t c = first; c <= last; ++c) set.insert(c);
}

std::set<char32_t> base_characters() {
    std::set<char32_t> set;
    add_range(set, 0x20, 0x7E);
    add_range(set, 0xA0, 0xFF);
    add_range(set, 0xFFFD, 0xFFFD);  // shown for undecodable text
    for (char32_t c : interface_characters()) set.insert(c);
    return set;
}

std::set<char32_t> with_japanese(ImFontAtlas& atlas, std::set<char32_t> set) {
    for (const ImWchar* r = atlas.GetGlyphRangesJapanese(); r[0] != 0; r += 2)
        add_range(set, r[0], r[1]);
    return set;
}

// Sorted code points to the toolkit's 0-terminated list of inclusive pairs.
std::vector<unsigned int> pack_ranges(const std::set<char32_t>& set) {
    std::vector<unsigned int> ranges;
    for (char32_t c : set) {
        if (c == 0) continue;
        if (!ranges.empty() && ranges.back() + 1 == c) ranges.back() = c;
        else ranges.insert(ranges.end(), {static_cast<unsigned int>(c), static_cast<unsigned int>(c)});
    }
    ranges.push_back(0);
    return ranges;
}

ImFont* add_family_font(ImFontAtlas& atlas, FontBake& bake, const std::vector<std::string>& family, float size,
                        const unsigned int* ranges, const char* family_name) {
    ImFont* font = nullptr;
    for (const std::string& name : family) {
        ImFontConfig cfg;
        cfg.SizePixels = size;
        cfg.MergeMode = font != nullptr;
        cfg.GlyphRanges = reinterpret_cast<const ImWchar*>(ranges);
        cfg.FontNo = 0;
        cfg.OversampleH = 1;
        cfg.OversampleV = 1;
        std::snprintf(cfg.Name, sizeof(cfg.Name), "%s %s %.1f", family_name, name.c_str(), size);
        ImFont* added = nullptr;
        if (name == kBuiltinFontName) {
            cfg.OversampleH = 1;
            added = atlas.AddFontDefault(&cfg);
        } else {
            auto it = bake.definitions.font_data.find(name);
            if (it == bake.definitions.font_data.end() || it->second.empty()) continue;
            // The atlas would copy the file for every size; it reads ours instead and lets go of
            // it once built (release_font_inputs).
            cfg.FontDataOwnedByAtlas = true;
            added = atlas.AddFontFromMemoryTTF(it->second.data(), static_cast<int>(it->second.size()), size, &cfg,
                                               cfg.GlyphRanges);
        }
        if (font == nullptr) font = added;
    }
    return font;
}

struct Installed {
    std::unique_ptr<FontBake> bake;
    std::vector<BakedFont> fonts;
};

Installed& installed() {
    static Installed state;
    return state;
}

std::optional<std::vector<unsigned char>> read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

std::span<const float> baked_sizes() { return toolkit::hud_text_sizes(); }
std::span<const float> outside_text_sizes() { return kOutsideTextSizes; }
std::u32string interface_characters() { return decode_utf8(kInterfaceText); }

FontDefinitions default_font_definitions() {
    FontDefinitions d;
    d.proportional = {kBuiltinFontName};
    d.monospace = {kBuiltinFontName};
    return d;
}

FontDefinitions build_font_definitions(const FileReader& read) {
    FontDefinitions d = default_font_definitions();
    bool japanese = false;
    for (const FontFile& candidate : kJapaneseFonts) {
        auto bytes = read(candidate.path);
        if (!bytes) continue;
        log::info(kLogTarget, "Loading native Windows font: {} from {}", candidate.name, candidate.path);
        d.font_data[candidate.name] = std::move(*bytes);
        d.proportional.insert(d.proportional.begin(), candidate.name);
        d.monospace.push_back(candidate.name);
        japanese = true;
        break;
    }
    if (!japanese)
        log::warn(kLogTarget, "No native Windows Japanese fonts found at standard paths. Fallback to default glyphs.");
    if (auto bytes = read(kEmojiFont.path)) {
        log::info(kLogTarget, "Loading native Segoe UI Emoji from {}", kEmojiFont.path);
        d.font_data[kEmojiFont.name] = std::move(*bytes);
        d.proportional.push_back(kEmojiFont.name);
        d.monospace.push_back(kEmojiFont.name);
    }
    return d;
}

std::vector<BakedFont> bake_fonts(ImFontAtlas& atlas, FontBake& bake) {
    const std::set<char32_t> base = base_characters();
    bake.ranges.clear();
    bake.ranges.reserve(2);
    bake.ranges.push_back(pack_ranges(base));
    bake.ranges.push_back(pack_ranges(with_japanese(atlas, base)));
    const unsigned int* base_ranges = bake.ranges[0].data();
    const unsigned int* outside_ranges = bake.ranges[1].data();

    std::vector<BakedFont> fonts;
    for (float size : baked_sizes()) {
        const bool outside = std::find(kOutsideTextSizes.begin(), kOutsideTextSizes.end(), size) != kOutsideTextSizes.end();
        if (ImFont* f = add_family_font(atlas, bake, bake.definitions.proportional, size,
                                        outside ? outside_ranges : base_ranges, "proportional"))
            fonts.push_back({size, FontFamily::Proportional, f});
        if (ImFont* f = add_family_font(atlas, bake, bake.definitions.monospace, size, base_ranges, "monospace"))
            fonts.push_back({size, FontFamily::Monospace, f});
    }
    return fonts;
}

void configure_fonts_with(ImGuiContext* ctx, const FileReader& read) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    if (ctx) ImGui::SetCurrentContext(ctx);
    ImGuiIO& io = ImGui::GetIO();
    auto bake = std::make_unique<FontBake>();
    bake->definitions = build_font_definitions(read);
    io.Fonts->Clear();
    // Wide atlas: fewer rows to pack with thousands of Japanese glyphs.
    io.Fonts->TexDesiredWidth = 4096;
    std::vector<BakedFont> fonts = bake_fonts(*io.Fonts, *bake);
    // Built now, while the files are known to be alive; the toolkit's sources then forget them so
    // that the atlas never frees what it does not own.
    io.Fonts->Build();
    for (ImFontConfig& cfg : io.Fonts->ConfigData) {
        cfg.FontData = nullptr;
        cfg.FontDataOwnedByAtlas = false;
    }
    io.Fonts->ClearInputData();
    io.FontDefault = nullptr;
    for (const BakedFont& f : fonts)
        if (f.family == FontFamily::Proportional && f.size == kDefaultSize) io.FontDefault = f.font;
    // The text layer looks its fonts up here; the strong style is the same face.
    toolkit::FontSet& registry = toolkit::font_set();
    registry.clear();
    for (const BakedFont& f : fonts) {
        const auto family = f.family == FontFamily::Monospace ? toolkit::FontFamily::Monospace
                                                              : toolkit::FontFamily::Proportional;
        registry.add(f.size, family, false, f.font);
        registry.add(f.size, family, true, f.font);
    }
    Installed& state = installed();
    state.bake = std::move(bake);  // the atlas reads the files when it is built
    state.fonts = std::move(fonts);
    if (previous) ImGui::SetCurrentContext(previous);
}

void configure_fonts(ImGuiContext* ctx) { configure_fonts_with(ctx, read_whole_file); }

std::span<const BakedFont> installed_fonts() { return installed().fonts; }

}  // namespace vorix::ui::font
