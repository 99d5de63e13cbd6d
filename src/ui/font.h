// The GUI's fonts: the toolkit's built-in font, one Japanese system font and Segoe UI Emoji,
// read from fixed paths under C:\Windows\Fonts and baked once at start.
//
// Two families, proportional and monospace, each an ordered list of font names: for every
// glyph the first font of the list that has it wins. Every text size the HUD draws is baked
// with the glyphs of the interface's own texts; the sizes at which outside text (process and
// volume names) appears also get the full common Japanese set.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;
struct ImGuiContext;

namespace vorix::ui::font {

inline constexpr const char* kLogTarget = "vorix_system_monitor::ui::font";

// Dear ImGui's own font: always there, has no file.
inline constexpr const char* kBuiltinFontName = "ProggyClean";

struct FontFile {
    const char* name;
    const char* path;
};
inline constexpr std::array<FontFile, 3> kJapaneseFonts = {{
    {"YuGothic", "C:\\Windows\\Fonts\\YuGothM.ttc"},
    {"Meiryo", "C:\\Windows\\Fonts\\meiryo.ttc"},
    {"MSGothic", "C:\\Windows\\Fonts\\msgothic.ttc"},
}};
inline constexpr FontFile kEmojiFont = {"SegoeUIEmoji", "C:\\Windows\\Fonts\\seguiemj.ttf"};

enum class FontFamily : unsigned char { Proportional, Monospace };

struct FontDefinitions {
    std::map<std::string, std::vector<unsigned char>> font_data;  // whole files, face 0
    std::vector<std::string> proportional;
    std::vector<std::string> monospace;
};

// The whole file, or nothing when it cannot be read.
using FileReader = std::function<std::optional<std::vector<unsigned char>>(const std::string& path)>;

FontDefinitions default_font_definitions();
// The toolkit's defaults plus the first Japanese font that reads (front of the proportional
// list, end of the monospace list) and the emoji font (end of both). Logs what it loaded.
FontDefinitions build_font_definitions(const FileReader& read);

// Sizes (points) baked for both families: every size the HUD draws.
std::span<const float> baked_sizes();
// Proportional sizes that also carry the common Japanese set, for outside text.
std::span<const float> outside_text_sizes();
// The code points of the interface's own texts beyond Latin-1.
std::u32string interface_characters();

struct BakedFont {
    float size = 0.0f;
    FontFamily family = FontFamily::Proportional;
    ImFont* font = nullptr;
};

// Holds the font files and glyph tables the atlas points into: it must outlive the atlas.
struct FontBake {
    FontDefinitions definitions;
    std::vector<std::vector<unsigned int>> ranges;  // ImWchar pairs, 0-terminated
};

// Adds one font per size and family to the atlas, each merged from its family's list in order.
std::vector<BakedFont> bake_fonts(ImFontAtlas& atlas, FontBake& bake);

// Reads the system font files, bakes them into the context's atlas and makes the 13-point
// proportional font the default. Never fails; the files stay in memory for the program's life.
void configure_fonts(ImGuiContext* ctx);
// The same with another source of files (tests).
void configure_fonts_with(ImGuiContext* ctx, const FileReader& read);

// What the last configure_fonts baked; the text layer's registry (toolkit::font_set) holds the same.
std::span<const BakedFont> installed_fonts();

}  // namespace vorix::ui::font
