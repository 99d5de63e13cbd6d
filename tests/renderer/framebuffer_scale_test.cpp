#include "renderer/framebuffer_scale.h"

#include "support/headless_ui.h"

#include <gtest/gtest.h>

#include <vector>

using vorix::renderer::apply_framebuffer_scale;

namespace {

// One frame with a clipped rectangle at (100, 50)-(300, 90) logical.
ImDrawData& frame_with_rectangle(vorix::testing::HeadlessUi& ui, float scale) {
    ui.raw_frame([] {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        list->PushClipRect(ImVec2(90, 40), ImVec2(310, 100));
        list->AddRectFilled(ImVec2(100, 50), ImVec2(300, 90), IM_COL32_WHITE);
        list->PopClipRect();
    });
    ImDrawData& d = *ui.draw_data();
    d.FramebufferScale = ImVec2(scale, scale);
    return d;
}

std::vector<ImVec2> positions(const ImDrawData& d) {
    std::vector<ImVec2> out;
    for (int i = 0; i < d.CmdListsCount; ++i)
        for (const ImDrawVert& v : d.CmdLists[i]->VtxBuffer) out.push_back(v.pos);
    return out;
}

std::vector<ImVec4> clips(const ImDrawData& d) {
    std::vector<ImVec4> out;
    for (int i = 0; i < d.CmdListsCount; ++i)
        for (const ImDrawCmd& c : d.CmdLists[i]->CmdBuffer) out.push_back(c.ClipRect);
    return out;
}

}  // namespace

TEST(FramebufferScale, GeometryAndClipRectanglesLandOnPhysicalPixels) {
    vorix::testing::HeadlessUi ui(ImVec2(1920, 1080));
    ImDrawData& d = frame_with_rectangle(ui, 1.5f);
    const std::vector<ImVec2> before = positions(d);
    ASSERT_FALSE(before.empty());
    apply_framebuffer_scale(d);
    const std::vector<ImVec2> after = positions(d);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(after[i].x, before[i].x * 1.5f);
        EXPECT_FLOAT_EQ(after[i].y, before[i].y * 1.5f);
    }
    bool rectangle_clip = false;
    for (const ImVec4& c : clips(d))
        rectangle_clip |= c.x == 135.0f && c.y == 60.0f && c.z == 465.0f && c.w == 150.0f;
    EXPECT_TRUE(rectangle_clip);
    EXPECT_EQ(d.DisplaySize.x, 2880.0f);
    EXPECT_EQ(d.DisplaySize.y, 1620.0f);
    EXPECT_EQ(d.FramebufferScale.x, 1.0f);
    // Once scaled, a second pass changes nothing.
    apply_framebuffer_scale(d);
    EXPECT_EQ(positions(d).front().x, after.front().x);
}

TEST(FramebufferScale, At96DpiNothingChanges) {
    vorix::testing::HeadlessUi ui(ImVec2(1920, 1080));
    ImDrawData& d = frame_with_rectangle(ui, 1.0f);
    const std::vector<ImVec2> before = positions(d);
    const std::vector<ImVec4> clips_before = clips(d);
    apply_framebuffer_scale(d);
    const std::vector<ImVec2> after = positions(d);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].x, before[i].x);
    EXPECT_EQ(clips(d).size(), clips_before.size());
    EXPECT_EQ(d.DisplaySize.x, 1920.0f);
}
