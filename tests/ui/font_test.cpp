#include "ui/font.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/log_lines.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/text.h"

using namespace vorix::ui::font;

namespace {

const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// Stands in for Segoe UI Emoji, as in the Wine prefix.
const char* kSymbols = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

FileReader reader(std::map<std::string, std::vector<unsigned char>> files) {
    return [files = std::move(files)](const std::string& path) -> std::optional<std::vector<unsigned char>> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
}

std::optional<std::vector<unsigned char>> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ImFont* find(FontFamily family, float size) {
    for (const BakedFont& f : installed_fonts())
        if (f.family == family && f.size == size) return f.font;
    return nullptr;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The font as the text layer leaves it once it has measured `text`.
ImFont* used_for(ImFont* font, std::u32string_view text) {
    if (font != nullptr) vorix::ui::toolkit::font_set().take_glyphs(font, utf8(text));
    return font;
}

}  // namespace

TEST(Fonts, FirstReadableJapaneseFontLeadsTheProportionalFamily) {
    const std::vector<unsigned char> bytes{1, 2, 3};
    vorix::testing::LogLines log;
    auto d = build_font_definitions(reader({{"C:\\Windows\\Fonts\\meiryo.ttc", bytes},
                                            {"C:\\Windows\\Fonts\\msgothic.ttc", bytes},
                                            {"C:\\Windows\\Fonts\\seguiemj.ttf", bytes}}));
    EXPECT_EQ(d.proportional, (std::vector<std::string>{"Meiryo", "ProggyClean", "SegoeUIEmoji"}));
    EXPECT_EQ(d.monospace, (std::vector<std::string>{"ProggyClean", "Meiryo", "SegoeUIEmoji"}));
    EXPECT_EQ(d.font_data.count("MSGothic"), 0u);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "Loading native Windows font: Meiryo from C:\\Windows\\Fonts\\meiryo.ttc",
                                  "Loading native Segoe UI Emoji from C:\\Windows\\Fonts\\seguiemj.ttf"}));

    d = build_font_definitions(reader({{"C:\\Windows\\Fonts\\YuGothM.ttc", bytes},
                                       {"C:\\Windows\\Fonts\\meiryo.ttc", bytes},
                                       {"C:\\Windows\\Fonts\\msgothic.ttc", bytes}}));
    EXPECT_EQ(d.proportional, (std::vector<std::string>{"YuGothic", "ProggyClean"}));
    EXPECT_EQ(d.font_data.size(), 1u);
}

TEST(Fonts, WithoutSystemFontsTheDefaultsStayAfterOneWarning) {
    vorix::testing::LogLines log;
    auto d = build_font_definitions(reader({}));
    EXPECT_EQ(d.proportional, default_font_definitions().proportional);
    EXPECT_EQ(d.monospace, default_font_definitions().monospace);
    EXPECT_TRUE(d.font_data.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, vorix::log::Level::Warn);
    EXPECT_EQ(log.lines()[0].message, "No native Windows Japanese fonts found at standard paths. Fallback to default glyphs.");
}

TEST(Fonts, TheBakeLogsNothingUntilItsFontsAreInstalled) {
    vorix::testing::LogLines log;
    PreparedFonts prepared = prepare_fonts(reader({{"C:\\Windows\\Fonts\\seguiemj.ttf", {}}}));
    EXPECT_TRUE(log.messages().empty());
    // Nothing of the inputs is kept: the files go once the atlas is built.
    EXPECT_EQ(prepared.atlas->ConfigData.Size, 0);
    EXPECT_TRUE(prepared.atlas->IsBuilt());

    const vorix::ui::toolkit::FontSet saved_registry = vorix::ui::toolkit::font_set();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* ctx = ImGui::CreateContext();
    ImFontAtlas* atlas = prepared.atlas.get();
    install_fonts(ctx, std::move(prepared));
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "No native Windows Japanese fonts found at standard paths. Fallback to default glyphs.",
                  "Loading native Segoe UI Emoji from C:\\Windows\\Fonts\\seguiemj.ttf",
                  "Fonts baked for display scale 1.00"}));
    ImGui::SetCurrentContext(ctx);
    EXPECT_EQ(ImGui::GetIO().Fonts, atlas);  // the context owns it from now on
    ImGui::DestroyContext(ctx);
    ImGui::SetCurrentContext(previous);
    vorix::ui::toolkit::font_set() = saved_registry;
}

// Every bake leaves one line with its scale, the start-up one included, so the bakes of a run
// can be counted: one baked in advance for another scale than the window's shows as two.
TEST(Fonts, EveryBakeLogsItsScaleOnce) {
    const vorix::ui::toolkit::FontSet saved_registry = vorix::ui::toolkit::font_set();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    vorix::testing::LogLines log;
    // Under Wine the system's font files are read, here none: only the bakes' lines count.
    const auto bakes = [&] {
        std::vector<std::string> out;
        for (const std::string& m : log.messages())
            if (m.starts_with("Fonts baked")) out.push_back(m);
        return out;
    };
    start_font_preparation(1.0f);
    finish_font_preparation();
    ImGuiContext* ctx = ImGui::CreateContext();  // after the worker: it counts allocations into the current one
    configure_fonts(ctx, 1.5f);
    EXPECT_EQ(bakes(), (std::vector<std::string>{"Fonts baked for display scale 1.00",
                                                  "Fonts baked for display scale 1.50"}));
    log.clear();
    configure_fonts(ctx, 111.0f / 96.0f);  // the files were reported at start
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Fonts baked for display scale 1.16"});
    ImGui::DestroyContext(ctx);
    ImGui::SetCurrentContext(previous);
    vorix::ui::toolkit::font_set() = saved_registry;
}

// A bake frees what the one before held: Dear ImGui's live allocations stay where the first bake
// left them, with the built-in font alone and with font files.
TEST(Fonts, RepeatedBakesKeepNothingOfTheOldOnes) {
    struct Case {
        const char* what;
        FileReader files;
        int bakes;
    };
    std::vector<Case> cases{{"built-in font only", reader({}), 20}};
    if (auto symbols = read_file(kSymbols))
        cases.push_back({"with a font file", reader({{"C:\\Windows\\Fonts\\meiryo.ttc", *symbols}}), 3});
    const vorix::ui::toolkit::FontSet saved_registry = vorix::ui::toolkit::font_set();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    for (const Case& c : cases) {
        ImGuiContext* ctx = ImGui::CreateContext();
        ImGui::SetCurrentContext(ctx);
        configure_fonts_with(ctx, c.files, 1.0f);
        const int after_first = ImGui::GetIO().MetricsActiveAllocations;
        for (int i = 1; i <= c.bakes; ++i) configure_fonts_with(ctx, c.files, i % 2 ? 1.5f : 1.0f);
        configure_fonts_with(ctx, c.files, 1.0f);
        EXPECT_EQ(ImGui::GetIO().MetricsActiveAllocations, after_first) << c.what;
        ImGui::DestroyContext(ctx);
    }
    ImGui::SetCurrentContext(previous);
    vorix::ui::toolkit::font_set() = saved_registry;
}

// The fonts of the Wine prefix, baked once for the suite.
class BakedFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto cjk = read_file(kCjk);
        auto symbols = read_file(kSymbols);
        if (!cjk || !symbols) return;
        saved_registry_ = new vorix::ui::toolkit::FontSet(vorix::ui::toolkit::font_set());
        previous_ = ImGui::GetCurrentContext();
        ctx_ = ImGui::CreateContext();
        const auto start = std::chrono::steady_clock::now();
        configure_fonts_with(ctx_, reader({{"C:\\Windows\\Fonts\\meiryo.ttc", *cjk},
                                           {"C:\\Windows\\Fonts\\seguiemj.ttf", *symbols}}));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ImGui::SetCurrentContext(ctx_);
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        std::size_t glyphs = 0, tables = 0;
        for (ImFont* f : atlas->Fonts) {
            glyphs += static_cast<std::size_t>(f->Glyphs.Size);
            tables += static_cast<std::size_t>(f->Glyphs.Size) * sizeof(ImFontGlyph) +
                      static_cast<std::size_t>(f->IndexLookup.Size + f->IndexAdvanceX.Size) * 4;
        }
        std::printf("fonts baked in %.2f s: %d fonts, %zu glyphs, glyph tables %.1f MB, atlas %dx%d\n", seconds,
                    atlas->Fonts.Size, glyphs, tables / 1048576.0, atlas->TexWidth, atlas->TexHeight);
        tables_at_install_ = tables;
        for (ImFont* f : atlas->Fonts) widest_table_at_install_ = std::max(widest_table_at_install_, f->IndexLookup.Size);
        ImGui::SetCurrentContext(previous_);
    }
    static void TearDownTestSuite() {
        if (!ctx_) return;
        ImGui::DestroyContext(ctx_);
        ImGui::SetCurrentContext(previous_);
        vorix::ui::toolkit::font_set() = *saved_registry_;
        delete saved_registry_;
        ctx_ = nullptr;
    }
    void SetUp() override {
        if (!ctx_) GTEST_SKIP() << "no Noto Sans CJK or DejaVu Sans here";
        ImGui::SetCurrentContext(ctx_);
    }
    void TearDown() override { ImGui::SetCurrentContext(previous_); }

    static std::u32string missing(FontFamily family, float size, std::u32string_view text) {
        ImFont* font = used_for(find(family, size), text);
        if (font == nullptr) return U"(no font)";
        std::u32string out;
        for (char32_t c : text)
            if (font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) out.push_back(c);
        return out;
    }

    static inline ImGuiContext* ctx_ = nullptr;
    static inline ImGuiContext* previous_ = nullptr;
    static inline std::size_t tables_at_install_ = 0;
    static inline int widest_table_at_install_ = 0;
    static inline vorix::ui::toolkit::FontSet* saved_registry_ = nullptr;
};

std::string hex(std::u32string_view text) {
    std::string out;
    char code[16];
    for (char32_t c : text) {
        std::snprintf(code, sizeof(code), " U+%04X", static_cast<unsigned>(c));
        out += code;
    }
    return out;
}

// Installed fonts index Latin-1 only: the rest waits in their reserves (was 18 MB of tables).
TEST_F(BakedFonts, TablesStartWithLatin1) {
    EXPECT_LE(widest_table_at_install_, 0x100);
    EXPECT_LT(tables_at_install_, 512u * 1024u);
}

// The interface's own texts render at every size, in both families.
TEST_F(BakedFonts, InterfaceTextsAtEverySize) {
    ASSERT_EQ(installed_fonts().size(),
              baked_sizes(FontFamily::Proportional).size() + baked_sizes(FontFamily::Monospace).size());
    EXPECT_EQ(ImGui::GetIO().FontDefault, find(FontFamily::Proportional, 13.0f));
    for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace})
        for (float size : baked_sizes(family))
            EXPECT_EQ(missing(family, size, U"メイン画面を表示設定終了最終更新こいつを抹消温度非表示月火水木金土日A°Ｙ／Ｎ⚠"), U"")
                << size << (family == FontFamily::Monospace ? " mono" : "");
    // The built-in font is monospaced, the Japanese one is not: proportional Latin comes from the
    // Japanese font, placed first.
    ImFont* prop = find(FontFamily::Proportional, 13.0f);
    ImFont* mono = find(FontFamily::Monospace, 12.0f);
    EXPECT_NE(prop->FindGlyphNoFallback('i')->AdvanceX, prop->FindGlyphNoFallback('W')->AdvanceX);
    EXPECT_EQ(mono->FindGlyphNoFallback('i')->AdvanceX, mono->FindGlyphNoFallback('W')->AdvanceX);
    // The text layer's registry holds the same fonts, the strong style included.
    const auto resolved = vorix::ui::toolkit::font_set().resolve({12.0f, false, true});
    EXPECT_EQ(resolved.font, find(FontFamily::Proportional, 12.0f));
}

// System text in each role that shows it: process names, error messages, device, volume and
// adapter names.
TEST_F(BakedFonts, SystemTextsInTheRolesThatShowThem) {
    struct Case {
        FontFamily family;
        float size;
        std::u32string_view text;
    };
    const Case cases[] = {
        {FontFamily::Monospace, 11.0f, U"メモ帳テスト.exe"},          // process table
        {FontFamily::Monospace, 11.0f, U"Тест.exe"},
        {FontFamily::Proportional, 13.0f, U"鬱陶しい髙橋﨑.exe (PID: 42)"},  // its tooltip: kanji beyond the common set
        {FontFamily::Proportional, 12.0f, U"鬱陶しい髙橋.exe (PID: 4242)"},  // the termination dialog's name line
        {FontFamily::Proportional, 11.0f, U"エラー: アクセスが拒否されました。 (0x80070005)"},
        {FontFamily::Proportional, 11.0f, U"Отказано в доступе. Δεν επιτρέπεται η πρόσβαση."},
        {FontFamily::Proportional, 12.0f, U"Intel® Arc™ Graphics — Ethernet «Łódź» ŞĞİ Nguyễn"},
        {FontFamily::Proportional, 11.5f, U"D: ﾃﾞｰﾀ用ボリューム①"},     // storage rows
        {FontFamily::Proportional, 13.5f, U"C: 外付けＳＳＤ ㈱東芝"},     // SMART window title
        {FontFamily::Monospace, 10.5f, U"Ｓ／Ｎ: ＡＢＣ－１２３ 型番"},  // SMART values
        {FontFamily::Monospace, 9.0f, U"デバイスが応答しません"},
        {FontFamily::Proportional, 9.0f, U"汎用 PnP モニター (Primary)"},  // setup screen's monitor tiles
        {FontFamily::Proportional, 10.5f, U"デバイス名: \\\\.\\DISPLAY1 Écran générique"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missing(c.family, c.size, c.text), U"")
            << c.size << (c.family == FontFamily::Monospace ? " mono:" : ":") << hex(missing(c.family, c.size, c.text));
    // Headings and figures keep only the interface's own glyphs.
    EXPECT_EQ(used_for(find(FontFamily::Proportional, 22.0f), U"鬱")->FindGlyphNoFallback(U'鬱'), nullptr);
    EXPECT_EQ(used_for(find(FontFamily::Monospace, 13.5f), U"鬱")->FindGlyphNoFallback(U'鬱'), nullptr);
}

// Borrowed glyphs are scaled to the role and sit on its baseline, like the glyphs baked at its size.
TEST_F(BakedFonts, BorrowedGlyphsMatchTheRolesOwn) {
    for (float size : {9.0f, 11.0f, 12.0f, 13.5f, 14.0f}) {
        ImFont* font = used_for(find(FontFamily::Proportional, size), U"設鬱");
        const ImFontGlyph* baked = font->FindGlyphNoFallback(U'設');  // an interface character
        const ImFontGlyph* borrowed = font->FindGlyphNoFallback(U'鬱');
        ASSERT_NE(borrowed, nullptr) << size;
        EXPECT_NEAR(borrowed->AdvanceX, baked->AdvanceX, 0.6f) << size;
        EXPECT_NEAR(borrowed->Y0, baked->Y0, 1.5f) << size;
        EXPECT_NEAR(borrowed->Y1, baked->Y1, 1.5f) << size;
    }
    ImFont* mono = used_for(find(FontFamily::Monospace, 11.0f), U"設鬱");
    EXPECT_NEAR(mono->FindGlyphNoFallback(U'鬱')->Y1, mono->FindGlyphNoFallback(U'設')->Y1, 1.5f);
}

// Whatever the HUD draws takes its glyphs first: texts of the text layer, and texts that Dear
// ImGui draws itself in the current font (tooltips, widget labels, window titles).
TEST_F(BakedFonts, DrawnTextsTakeTheirGlyphs) {
    namespace tk = vorix::ui::toolkit;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 0.1f;
    ImGui::NewFrame();
    ImGui::Begin("glyphs");
    tk::paint_text(ImVec2(10, 10), tk::kLeftCenter, tk::RichText("髙橋.exe", 10.0f, tk::Color::rgb(255, 255, 255)));
    const ImVec2 size = tk::text_size("﨑", tk::TextStyle{9.5f, false, false});
    tk::take_glyphs_for("Ωμέγα");
    ImFont* current = ImGui::GetFont();
    ImGui::End();
    ImGui::EndFrame();
    EXPECT_NE(find(FontFamily::Proportional, 10.0f)->FindGlyphNoFallback(U'髙'), nullptr);
    ImFont* small = find(FontFamily::Proportional, 9.5f);
    ASSERT_NE(small->FindGlyphNoFallback(U'﨑'), nullptr);
    EXPECT_EQ(size.x, IM_FLOOR(small->FindGlyphNoFallback(U'﨑')->AdvanceX + 0.99999f));
    EXPECT_NE(current->FindGlyphNoFallback(U'Ω'), nullptr);
}

// Baked for 150 %, each font has 1.5 times its size in pixels and draws text at its logical
// size: the same lines as at 100 %, from glyphs of the physical size. Glyphs beyond Latin-1 still
// come from the reserves on demand.
TEST(Fonts, BakedForADisplayScaleTextKeepsItsLogicalSize) {
    auto symbols = read_file(kSymbols);
    if (!symbols) GTEST_SKIP() << "no DejaVu Sans here";
    const FileReader files = reader({{"C:\\Windows\\Fonts\\meiryo.ttc", *symbols}});
    const vorix::ui::toolkit::FontSet saved_registry = vorix::ui::toolkit::font_set();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    struct Measured {
        float default_size = 0.0f;
        ImVec2 latin;
        ImVec2 cyrillic;
        bool cyrillic_glyph = false;
    };
    auto measure = [&](float scale) {
        ImGuiContext* ctx = ImGui::CreateContext();
        configure_fonts_with(ctx, files, scale);
        ImGui::SetCurrentContext(ctx);
        for (const BakedFont& f : installed_fonts()) EXPECT_FLOAT_EQ(f.font->FontSize, f.size * scale) << f.size;
        ImGui::GetIO().DisplaySize = ImVec2(800, 600);
        ImGui::NewFrame();
        Measured m;
        m.default_size = ImGui::GetFontSize();
        m.latin = vorix::ui::toolkit::text_size("CPU 42% 3.91 GHz", {13.0f});
        m.cyrillic = vorix::ui::toolkit::text_size("Жёсткий диск", {13.0f});
        m.cyrillic_glyph = find(FontFamily::Proportional, 13.0f)->FindGlyphNoFallback(0x416) != nullptr;
        ImGui::EndFrame();
        ImGui::DestroyContext(ctx);
        return m;
    };
    const Measured at_100 = measure(1.0f);
    const Measured at_150 = measure(1.5f);
    ImGui::SetCurrentContext(previous);
    vorix::ui::toolkit::font_set() = saved_registry;

    EXPECT_FLOAT_EQ(at_100.default_size, 13.0f);
    EXPECT_FLOAT_EQ(at_150.default_size, 13.0f);
    EXPECT_EQ(at_150.latin.y, at_100.latin.y);
    EXPECT_NEAR(at_150.latin.x, at_100.latin.x, at_100.latin.x * 0.04f);
    EXPECT_TRUE(at_100.cyrillic_glyph);
    EXPECT_TRUE(at_150.cyrillic_glyph);
    EXPECT_NEAR(at_150.cyrillic.x, at_100.cyrillic.x, at_100.cyrillic.x * 0.04f);
}
