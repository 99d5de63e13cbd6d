#include "ui/toolkit/glyph_reserve.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

using vorix::ui::toolkit::GlyphReserve;
using vorix::ui::toolkit::hold_back_glyphs;
using vorix::ui::toolkit::take_glyphs;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Two faces of one file in a built atlas: 13 px with Latin-1, Greek capitals and U+FFFD;
// 26 px with the Greek small letters, to borrow from.
class Reserve : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(kFont, std::ios::binary);
        if (!in) GTEST_SKIP() << "no DejaVu Sans here";
        data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        previous_ = ImGui::GetCurrentContext();
        ctx_ = ImGui::CreateContext();
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;
        small_ = atlas().AddFontFromMemoryTTF(data_.data(), static_cast<int>(data_.size()), 13.0f, &cfg, kSmallRanges);
        large_ = atlas().AddFontFromMemoryTTF(data_.data(), static_cast<int>(data_.size()), 26.0f, &cfg, kLargeRanges);
        ASSERT_TRUE(atlas().Build());
    }
    void TearDown() override {
        if (ctx_ == nullptr) return;
        ImGui::DestroyContext(ctx_);
        ImGui::SetCurrentContext(previous_);
    }
    ImFontAtlas& atlas() { return *ImGui::GetIO().Fonts; }

    static float width(ImFont& f, const char* text) { return f.CalcTextSizeA(f.FontSize, 1e9f, 0.0f, text).x; }

    static constexpr ImWchar kSmallRanges[] = {0x20, 0xFF, 0x391, 0x3A9, 0xFFFD, 0xFFFD, 0};
    static constexpr ImWchar kLargeRanges[] = {0x20, 0x7E, 0x3B1, 0x3C9, 0};
    std::vector<unsigned char> data_;
    ImGuiContext* ctx_ = nullptr;
    ImGuiContext* previous_ = nullptr;
    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
};

}  // namespace

// Beyond Latin-1 a font indexes only what texts used, with tables exactly that long; what it
// lacks shows as U+FFFD.
TEST_F(Reserve, TablesGrowOnlyToTheGlyphsTextsUse) {
    const ImFontGlyph omega = *small_->FindGlyphNoFallback(0x3A9);
    const ImFontGlyph replacement = *small_->FindGlyphNoFallback(0xFFFD);
    const GlyphReserve reserve = hold_back_glyphs(*small_);
    EXPECT_LE(small_->IndexLookup.Size, 0x100);
    EXPECT_EQ(reserve.own.size(), 24u);  // Α–Ω: U+03A2 is unassigned
    EXPECT_EQ(small_->FallbackChar, 0xFFFD);
    EXPECT_EQ(small_->FindGlyph(0x3A9)->U0, replacement.U0);  // not yet taken: the replacement glyph
    EXPECT_EQ(width(*small_, "Ω"), replacement.AdvanceX);
    EXPECT_EQ(width(*small_, "\xff"), replacement.AdvanceX);

    const float a = width(*small_, "a");
    take_glyphs(*small_, reserve, "aΩ");
    EXPECT_EQ(small_->IndexLookup.Size, 0x1000);  // to the end of the code point's page
    EXPECT_EQ(small_->IndexLookup.Capacity, 0x1000);
    EXPECT_EQ(small_->IndexAdvanceX.Capacity, 0x1000);
    const ImFontGlyph* taken = small_->FindGlyphNoFallback(0x3A9);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->U0, omega.U0);
    EXPECT_EQ(taken->X1, omega.X1);
    EXPECT_EQ(width(*small_, "aΩ"), a + omega.AdvanceX);

    // Taking again adds nothing; a code point in no reserve and broken UTF-8 add nothing and
    // draw as U+FFFD, whose glyph follows the list when it moves.
    const int glyphs = small_->Glyphs.Size;
    take_glyphs(*small_, reserve, "Ω一\xff");
    EXPECT_EQ(small_->Glyphs.Size, glyphs);
    EXPECT_EQ(small_->IndexLookup.Size, 0x1000);
    take_glyphs(*small_, reserve, "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨ");
    EXPECT_EQ(small_->FindGlyph(0x4E00)->U0, replacement.U0);
    EXPECT_EQ(small_->FindGlyph(0x4E00)->AdvanceX, replacement.AdvanceX);
    EXPECT_EQ(width(*small_, "一"), replacement.AdvanceX);
}

// Borrowed glyphs are the other face's, scaled to this size and moved to its top line.
TEST_F(Reserve, BorrowedGlyphsAreScaledToTheFont) {
    GlyphReserve reserve = hold_back_glyphs(*small_);
    auto lent = std::make_shared<std::vector<ImFontGlyph>>();
    for (const ImFontGlyph& g : large_->Glyphs)
        if (g.Codepoint != '\t') lent->push_back(g);
    reserve.borrowed = lent;
    reserve.scale = small_->FontSize / large_->FontSize;
    reserve.borrowed_top = IM_ROUND(large_->Ascent);

    const ImFontGlyph source = *large_->FindGlyphNoFallback(0x3B1);
    take_glyphs(*small_, reserve, "αΩ");
    const ImFontGlyph* alpha = small_->FindGlyphNoFallback(0x3B1);
    ASSERT_NE(alpha, nullptr);
    EXPECT_FLOAT_EQ(alpha->AdvanceX, source.AdvanceX * 0.5f);
    EXPECT_FLOAT_EQ(alpha->X1, source.X1 * 0.5f);
    EXPECT_FLOAT_EQ(alpha->Y1 - alpha->Y0, (source.Y1 - source.Y0) * 0.5f);
    EXPECT_NEAR(alpha->Y1, small_->FindGlyphNoFallback('a')->Y1, 1.0f);  // on the font's baseline
    EXPECT_EQ(alpha->U0, source.U0);
    EXPECT_NE(small_->FindGlyphNoFallback(0x3A9), nullptr);  // its own glyph before any borrowed one
}
