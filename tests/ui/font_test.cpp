#include "ui/font.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/log_lines.h"
#include "ui/toolkit/fonts.h"

using namespace vorix::ui::font;

namespace {

const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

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

// The interface's Japanese texts render at every size, and outside text gets the common set.
TEST(Fonts, JapaneseGlyphsAreBaked) {
    auto cjk = read_file(kCjk);
    if (!cjk) GTEST_SKIP() << "no Noto Sans CJK here";
    // The registry is process-wide: other suites' fonts come back afterwards.
    const vorix::ui::toolkit::FontSet saved_registry = vorix::ui::toolkit::font_set();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* ctx = ImGui::CreateContext();
    const auto start = std::chrono::steady_clock::now();
    configure_fonts_with(ctx, reader({{"C:\\Windows\\Fonts\\meiryo.ttc", *cjk}}));
    ImGui::SetCurrentContext(ctx);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("fonts baked in %.2f s, atlas %dx%d\n", seconds, w, h);

    ASSERT_EQ(installed_fonts().size(), baked_sizes().size() * 2);
    EXPECT_EQ(ImGui::GetIO().FontDefault, find(FontFamily::Proportional, 13.0f));
    for (float size : baked_sizes()) {
        for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace}) {
            ImFont* font = find(family, size);
            ASSERT_NE(font, nullptr);
            for (char32_t c : std::u32string(U"メイン画面を表示設定終了最終更新こいつを抹消温度非表示月火水木金土日"))
                EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << size << " U+" << std::hex
                                                                                       << static_cast<unsigned>(c);
            EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
            EXPECT_NE(font->FindGlyphNoFallback(U'°'), nullptr);
        }
    }
    // A name such as 東京.exe: kanji beyond the interface's own texts.
    for (float size : outside_text_sizes())
        EXPECT_NE(find(FontFamily::Proportional, size)->FindGlyphNoFallback(U'東'), nullptr) << size;
    EXPECT_EQ(find(FontFamily::Proportional, 20.0f)->FindGlyphNoFallback(U'東'), nullptr);
    // The built-in font is monospaced, the Japanese one is not: proportional Latin comes from the
    // Japanese font, placed first.
    ImFont* prop = find(FontFamily::Proportional, 13.0f);
    ImFont* mono = find(FontFamily::Monospace, 13.0f);
    EXPECT_NE(prop->FindGlyphNoFallback('i')->AdvanceX, prop->FindGlyphNoFallback('W')->AdvanceX);
    EXPECT_EQ(mono->FindGlyphNoFallback('i')->AdvanceX, mono->FindGlyphNoFallback('W')->AdvanceX);
    // The text layer's registry holds the same fonts, the strong style included.
    const auto resolved = vorix::ui::toolkit::font_set().resolve({12.0f, false, true});
    EXPECT_EQ(resolved.font, find(FontFamily::Proportional, 12.0f));
    ImGui::DestroyContext(ctx);
    ImGui::SetCurrentContext(previous);
    vorix::ui::toolkit::font_set() = saved_registry;
}
