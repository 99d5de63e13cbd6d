// The GUI's fonts: the toolkit's built-in font, one Japanese system font and Segoe UI Emoji,
// read from fixed paths under C:\Windows\Fonts and baked once at start.
//
// Two families, proportional and monospace, each an ordered list of font names: for every
// glyph the first font of the list that has it wins. Every text size the HUD draws (a role:
// family and size) is baked with the glyphs of the interface's own texts. Text that comes from
// the system (process, device, volume and adapter names, error messages) needs far more: the
// characters of a Japanese Windows, Latin Extended, Greek and Cyrillic. Those are baked once, at
// one size, and every role that shows system text draws them from there, scaled to its size.
//
// Sizes are logical pixels; a bake is made for one display scale (the scale the window is drawn
// at), each font at its size times the scale, so text drawn at its logical size on a framebuffer
// of that scale maps one texel to one pixel. A change of that scale bakes again; every bake
// logs one line with its scale, and a new atlas frees all of the one before.
//
// The bake needs no GUI context, so it can run on a worker thread while start-up does other
// things (prepare_fonts / start_font_preparation); installing the result (install_fonts) is the
// UI thread's. Once built, the font files are let go of; the atlas keeps only its pixels, which
// the renderer lets go of in turn once it has uploaded them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/log.h"

struct ImFont;
struct ImFontAtlas;
struct ImGuiContext;

namespace vorix::ui::toolkit {
struct GlyphReserve;
}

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

// A log line kept for later: the bake may run before its lines are due.
struct LogNote {
    log::Level level;
    std::string message;
};

FontDefinitions default_font_definitions();
// The toolkit's defaults plus the first Japanese font that reads (front of the proportional
// list, end of the monospace list) and the emoji font (end of both). What it loaded goes to
// `notes` instead of the log.
FontDefinitions read_font_definitions(const FileReader& read, std::vector<LogNote>& notes);
// The same, logging what it loaded.
FontDefinitions build_font_definitions(const FileReader& read);

// Sizes (points) baked for a family: every size the HUD draws in it.
std::span<const float> baked_sizes(FontFamily family);
// The code points of the interface's own texts beyond Latin-1.
std::u32string interface_characters();
// The code points beyond Latin-1 that system text gets: the Japanese Windows code page's,
// Latin Extended, Greek, Cyrillic, general punctuation and letterlike symbols.
std::u32string system_text_characters();
// Whether the role shows system text: proportional text up to 14 points (names, messages,
// tooltips), monospace up to 11 points (process table, SMART values). Larger sizes are
// headings and figures.
bool shows_system_text(FontFamily family, float size);
// The size the system text glyphs are baked at; roles draw them scaled to their own size.
inline constexpr float kSystemTextBakeSize = 13.5f;

struct BakedFont {
    float size = 0.0f;  // logical; the font's FontSize is size x the bake's scale
    FontFamily family = FontFamily::Proportional;
    ImFont* font = nullptr;
    // Its glyphs beyond Latin-1, indexed once a text uses them (toolkit/glyph_reserve.h).
    std::shared_ptr<const toolkit::GlyphReserve> reserve;
};

struct AtlasDeleter {
    void operator()(ImFontAtlas* atlas) const;
};
using AtlasPtr = std::unique_ptr<ImFontAtlas, AtlasDeleter>;

// A built atlas with its fonts, ready to be installed in a context.
struct PreparedFonts {
    float scale = 1.0f;  // the display scale it was baked for
    AtlasPtr atlas;
    std::vector<BakedFont> fonts;
    std::vector<LogNote> notes;  // written to the log when installed
};

// Reads the files and builds a standalone atlas, texture pixels included; keeps no file. Uses
// no GUI context: it may run on another thread as long as no context exists meanwhile (Dear
// ImGui's allocator counts into the current context). A scale that is no number above 0 bakes
// for 1.
PreparedFonts prepare_fonts(const FileReader& read, float scale = 1.0f);
// Installs a prepared atlas in the context (which takes it over; the previous atlas goes), logs
// its notes and makes the 13-point proportional font the default, drawn at 13 logical pixels.
// Outside a frame, on the UI thread.
void install_fonts(ImGuiContext* ctx, PreparedFonts prepared);

// Starts prepare_fonts over the system font files on a worker thread, for the scale the window
// is expected to be drawn at.
void start_font_preparation(float scale);
// Waits for the worker started above (nothing when none was started); configure_fonts then
// installs its result. Call before any GUI context exists.
void finish_font_preparation();

// Installs the fonts the worker prepared when they were baked for `scale`, else bakes them
// here for it. Never fails. Also the way to bake again for a new scale.
void configure_fonts(ImGuiContext* ctx, float scale = 1.0f);
// Prepares with another source of files and installs (tests).
void configure_fonts_with(ImGuiContext* ctx, const FileReader& read, float scale = 1.0f);

// What the last install put in; the text layer's registry (toolkit::font_set) holds the same.
std::span<const BakedFont> installed_fonts();

}  // namespace vorix::ui::font
