#include "ui/font.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <future>
#include <set>

#include "ui/japanese_characters.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/glyph_reserve.h"

namespace vorix::ui::font {
namespace {

static_assert(sizeof(ImWchar) == sizeof(unsigned int), "the toolkit is built with 32-bit characters");

constexpr float kDefaultSize = 13.0f;
// The interface's emoji (beyond U+FFFF) label the title bar's buttons and the action buttons,
// at these proportional sizes only: no atlas room for them elsewhere.
constexpr std::array<float, 3> kEmojiSizes = {10.0f, 10.5f, 12.0f};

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

std::set<char32_t> base_characters(bool with_emoji) {
    std::set<char32_t> set;
    add_range(set, 0x20, 0x7E);
    add_range(set, 0xA0, 0xFF);
    add_range(set, 0xFFFD, 0xFFFD);  // shown for undecodable text
    for (char32_t c : interface_characters())
        if (c <= 0xFFFF || with_emoji) set.insert(c);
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

// The atlas reads the files and glyph tables while it builds; they go once it is built.
struct BakeInputs {
    FontDefinitions definitions;
    std::vector<std::vector<unsigned int>> ranges;  // ImWchar pairs, 0-terminated
};

ImFont* add_family_font(ImFontAtlas& atlas, BakeInputs& in, const std::vector<std::string>& family, float size,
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
            added = atlas.AddFontDefault(&cfg);
        } else {
            auto it = in.definitions.font_data.find(name);
            if (it == in.definitions.font_data.end() || it->second.empty()) continue;
            // Owned by the atlas: it reads our copy instead of copying the file for every role;
            // the ownership is taken back before the atlas could free it.
            cfg.FontDataOwnedByAtlas = true;
            added = atlas.AddFontFromMemoryTTF(it->second.data(), static_cast<int>(it->second.size()), size, &cfg,
                                               cfg.GlyphRanges);
        }
        if (font == nullptr) font = added;
    }
    return font;
}

// The glyphs of a face baked only for borrowing, in code point order.
std::shared_ptr<const std::vector<ImFontGlyph>> glyphs_to_lend(const ImFont& source) {
    auto glyphs = std::make_shared<std::vector<ImFontGlyph>>();
    glyphs->reserve(static_cast<std::size_t>(source.Glyphs.Size));
    for (const ImFontGlyph& g : source.Glyphs)
        if (g.Codepoint != '\t') glyphs->push_back(g);
    std::sort(glyphs->begin(), glyphs->end(),
              [](const ImFontGlyph& a, const ImFontGlyph& b) { return a.Codepoint < b.Codepoint; });
    return glyphs;
}

std::vector<BakedFont> bake_fonts(ImFontAtlas& atlas, BakeInputs& in, float scale) {
    // The space keeps the face from being empty, which Dear ImGui cannot take.
    std::set<char32_t> system_set{U' '};
    for (char32_t c : system_text_characters()) system_set.insert(c);
    in.ranges.clear();
    in.ranges.reserve(3);
    in.ranges.push_back(pack_ranges(base_characters(false)));
    in.ranges.push_back(pack_ranges(system_set));
    in.ranges.push_back(pack_ranges(base_characters(true)));
    const unsigned int* base_ranges = in.ranges[0].data();

    // Only the drawn sizes: each takes atlas room.
    std::vector<BakedFont> fonts;
    for (float size : baked_sizes(FontFamily::Proportional)) {
        const bool emoji = std::find(kEmojiSizes.begin(), kEmojiSizes.end(), size) != kEmojiSizes.end();
        if (ImFont* f = add_family_font(atlas, in, in.definitions.proportional, size * scale,
                                        emoji ? in.ranges[2].data() : base_ranges, "proportional"))
            fonts.push_back({size, FontFamily::Proportional, f});
    }
    for (float size : baked_sizes(FontFamily::Monospace))
        if (ImFont* f = add_family_font(atlas, in, in.definitions.monospace, size * scale, base_ranges, "monospace"))
            fonts.push_back({size, FontFamily::Monospace, f});
    // Beyond Latin-1 both families take their glyphs from the same fonts (the built-in one has
    // none there), so one face serves both; without a font file there is nothing to add.
    ImFont* system_text = in.definitions.font_data.empty()
                              ? nullptr
                              : add_family_font(atlas, in, in.definitions.proportional, kSystemTextBakeSize * scale,
                                                in.ranges[1].data(), "system text");
    atlas.Build();
    // Roles that show system text draw its glyphs scaled from the one face baked for it.
    std::shared_ptr<const std::vector<ImFontGlyph>> lent;
    if (system_text != nullptr) lent = glyphs_to_lend(*system_text);
    for (BakedFont& f : fonts) {
        auto reserve = std::make_shared<toolkit::GlyphReserve>(toolkit::hold_back_glyphs(*f.font));
        if (lent && shows_system_text(f.family, f.size)) {
            reserve->borrowed = lent;
            reserve->scale = f.font->FontSize / system_text->FontSize;
            reserve->borrowed_top = IM_ROUND(system_text->Ascent);
        }
        f.reserve = std::move(reserve);
    }
    if (system_text != nullptr) {
        // Only its pixels and glyph records were needed.
        atlas.Fonts.find_erase(system_text);
        IM_DELETE(system_text);
    }
    return fonts;
}

struct Installed {
    std::vector<BakedFont> fonts;
    AtlasPtr unowned;  // an atlas the context does not delete itself
};

Installed& installed() {
    static Installed state;
    return state;
}

std::optional<std::future<PreparedFonts>>& preparation() {
    static std::optional<std::future<PreparedFonts>> job;
    return job;
}
std::optional<PreparedFonts>& prepared_in_advance() {
    static std::optional<PreparedFonts> fonts;
    return fonts;
}

std::optional<std::vector<unsigned char>> read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

}  // namespace

std::span<const float> baked_sizes(FontFamily family) {
    return toolkit::hud_text_sizes(family == FontFamily::Monospace ? toolkit::FontFamily::Monospace
                                                                   : toolkit::FontFamily::Proportional);
}
std::u32string interface_characters() { return decode_utf8(kInterfaceText); }

std::u32string system_text_characters() {
    std::set<char32_t> set;
    add_range(set, 0x0100, 0x024F);  // Latin Extended-A and -B
    add_range(set, 0x0370, 0x03FF);  // Greek
    add_range(set, 0x0400, 0x04FF);  // Cyrillic
    add_range(set, 0x1E00, 0x1EFF);  // Latin Extended Additional
    add_range(set, 0x2000, 0x206F);  // general punctuation
    add_range(set, 0x2100, 0x214F);  // letterlike symbols (™, №)
    for (char32_t c : decode_utf8(kJapaneseWindowsCharacters)) set.insert(c);
    return std::u32string(set.begin(), set.end());
}

bool shows_system_text(FontFamily family, float size) {
    return family == FontFamily::Proportional ? size <= 14.0f : size <= 11.0f;
}

void AtlasDeleter::operator()(ImFontAtlas* atlas) const { IM_DELETE(atlas); }

FontDefinitions default_font_definitions() {
    FontDefinitions d;
    d.proportional = {kBuiltinFontName};
    d.monospace = {kBuiltinFontName};
    return d;
}

FontDefinitions read_font_definitions(const FileReader& read, std::vector<LogNote>& notes) {
    FontDefinitions d = default_font_definitions();
    bool japanese = false;
    for (const FontFile& candidate : kJapaneseFonts) {
        auto bytes = read(candidate.path);
        if (!bytes) continue;
        notes.push_back({log::Level::Info, fmt::format("Loading native Windows font: {} from {}", candidate.name,
                                                       candidate.path)});
        d.font_data[candidate.name] = std::move(*bytes);
        d.proportional.insert(d.proportional.begin(), candidate.name);
        d.monospace.push_back(candidate.name);
        japanese = true;
        break;
    }
    if (!japanese)
        notes.push_back({log::Level::Warn,
                         "No native Windows Japanese fonts found at standard paths. Fallback to default glyphs."});
    if (auto bytes = read(kEmojiFont.path)) {
        notes.push_back({log::Level::Info, fmt::format("Loading native Segoe UI Emoji from {}", kEmojiFont.path)});
        d.font_data[kEmojiFont.name] = std::move(*bytes);
        d.proportional.push_back(kEmojiFont.name);
        d.monospace.push_back(kEmojiFont.name);
    }
    return d;
}

namespace {
void write_notes(const std::vector<LogNote>& notes) {
    for (const LogNote& n : notes)
        if (log::enabled(n.level, kLogTarget)) log::write(n.level, kLogTarget, n.message);
}

// Every bake leaves one such line, so the bakes of a run can be counted.
LogNote bake_note(float scale) {
    return {log::Level::Info, fmt::format("Fonts baked for display scale {:.2f}", scale)};
}

bool is_file_of(const FontDefinitions& definitions, const void* data) {
    for (const auto& [name, bytes] : definitions.font_data)
        if (data == bytes.data()) return true;
    return false;
}
}  // namespace

FontDefinitions build_font_definitions(const FileReader& read) {
    std::vector<LogNote> notes;
    FontDefinitions d = read_font_definitions(read, notes);
    write_notes(notes);
    return d;
}

PreparedFonts prepare_fonts(const FileReader& read, float scale) {
    PreparedFonts out;
    out.scale = scale > 0.0f && scale <= 8.0f ? scale : 1.0f;  // NaN fails both
    BakeInputs in;
    in.definitions = read_font_definitions(read, out.notes);
    out.atlas.reset(IM_NEW(ImFontAtlas));
    ImFontAtlas& atlas = *out.atlas;
    // Wide atlas: fewer rows to pack with thousands of glyphs.
    atlas.TexDesiredWidth = 4096;
    // As tall as the glyphs need: the renderers take any height, and the texture is RGBA.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    out.fonts = bake_fonts(atlas, in, out.scale);
    // The atlas must never free the files: they are ours, and go now. The built-in font's
    // buffers are the atlas's own, and go with its input data.
    for (ImFontConfig& cfg : atlas.ConfigData) {
        if (!is_file_of(in.definitions, cfg.FontData)) continue;
        cfg.FontData = nullptr;
        cfg.FontDataOwnedByAtlas = false;
    }
    atlas.ClearInputData();
    // The renderers upload RGBA: converted here, off the UI thread.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    out.notes.push_back(bake_note(out.scale));
    return out;
}

void install_fonts(ImGuiContext* ctx, PreparedFonts prepared) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    if (ctx) ImGui::SetCurrentContext(ctx);
    write_notes(prepared.notes);
    ImGuiIO& io = ImGui::GetIO();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    Installed& state = installed();
    ImFontAtlas* atlas = prepared.atlas.release();
    if (g.FontAtlasOwnedByContext) {
        IM_DELETE(io.Fonts);
        io.Fonts = atlas;
    } else {
        io.Fonts = atlas;
        state.unowned.reset(atlas);
    }
    io.FontDefault = nullptr;
    for (const BakedFont& f : prepared.fonts)
        if (f.family == FontFamily::Proportional && f.size == kDefaultSize) io.FontDefault = f.font;
    // Text of the default font that no style sizes (Dear ImGui's own tooltips) is drawn at its
    // logical size; the text layer sets each font's scale from its style.
    if (io.FontDefault != nullptr) io.FontDefault->Scale = 1.0f / prepared.scale;
    // The text layer looks its fonts up here; the strong style is the same face.
    toolkit::FontSet& registry = toolkit::font_set();
    registry.clear();
    for (const BakedFont& f : prepared.fonts) {
        const auto family = f.family == FontFamily::Monospace ? toolkit::FontFamily::Monospace
                                                              : toolkit::FontFamily::Proportional;
        registry.add(f.size, family, false, f.font);
        registry.add(f.size, family, true, f.font);
        if (f.reserve) registry.hold_back(f.font, f.reserve);
    }
    state.fonts = std::move(prepared.fonts);
    if (previous) ImGui::SetCurrentContext(previous);
}

void start_font_preparation(float scale) {
    if (preparation() || prepared_in_advance()) return;
    preparation() = std::async(std::launch::async, [scale] { return prepare_fonts(read_whole_file, scale); });
}

void finish_font_preparation() {
    if (!preparation()) return;
    std::future<PreparedFonts> job = std::move(*preparation());
    preparation().reset();
    prepared_in_advance() = job.get();
}

void configure_fonts_with(ImGuiContext* ctx, const FileReader& read, float scale) {
    install_fonts(ctx, prepare_fonts(read, scale));
}

void configure_fonts(ImGuiContext* ctx, float scale) {
    if (prepared_in_advance()) {
        PreparedFonts fonts = std::move(*prepared_in_advance());
        prepared_in_advance().reset();
        // Baked for the scale the window was expected to be drawn at; another one is baked
        // again, and the notes of the files read and of the first bake go with it.
        if (fonts.scale == scale) {
            install_fonts(ctx, std::move(fonts));
            return;
        }
        PreparedFonts again = prepare_fonts(read_whole_file, scale);
        fonts.notes.push_back(again.notes.back());
        again.notes = std::move(fonts.notes);
        install_fonts(ctx, std::move(again));
        return;
    }
    PreparedFonts fonts = prepare_fonts(read_whole_file, scale);
    // Baked again for another scale: the files were reported at start.
    if (!installed().fonts.empty()) fonts.notes = {fonts.notes.back()};
    install_fonts(ctx, std::move(fonts));
}

std::span<const BakedFont> installed_fonts() { return installed().fonts; }

}  // namespace vorix::ui::font
