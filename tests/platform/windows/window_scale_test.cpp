#include "platform/windows/window_scale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace pw = vorix::platform::windows;

TEST(WindowScale, ScaleFromDpi) {
    struct Case {
        unsigned dpi;
        float scale;
    } cases[] = {{96, 1.0f}, {120, 1.25f}, {144, 1.5f}, {192, 2.0f}, {0, 1.0f}};
    for (const Case& c : cases) EXPECT_EQ(pw::scale_for_dpi(c.dpi), c.scale) << c.dpi;
}

TEST(WindowScale, DisplayAndPointerAreLogicalPixels) {
    ImGuiIO io;
    pw::set_logical_display(io, 2880.0f, 1620.0f, 1.5f);
    EXPECT_EQ(io.DisplaySize.x, 1920.0f);
    EXPECT_EQ(io.DisplaySize.y, 1080.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.x, 1.5f);
    EXPECT_EQ(io.DisplayFramebufferScale.y, 1.5f);
    // 96 DPI: physical and logical are the same pixels.
    pw::set_logical_display(io, 1920.0f, 1080.0f, 1.0f);
    EXPECT_EQ(io.DisplaySize.x, 1920.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.x, 1.0f);
    // A scale that is no scale draws 1:1.
    for (float bad : {0.0f, -1.5f, NAN, INFINITY}) {
        pw::set_logical_display(io, 800.0f, 600.0f, bad);
        EXPECT_EQ(io.DisplaySize.x, 800.0f) << bad;
        EXPECT_EQ(io.DisplayFramebufferScale.x, 1.0f) << bad;
    }

    const ImVec2 p = pw::to_logical(ImVec2(1305.0f, 933.0f), 1.5f);
    EXPECT_EQ(p.x, 870.0f);
    EXPECT_EQ(p.y, 622.0f);
    // No pointer over the window stays no pointer.
    const ImVec2 none = pw::to_logical(ImVec2(-FLT_MAX, -FLT_MAX), 1.5f);
    EXPECT_EQ(none.x, -FLT_MAX);
    EXPECT_EQ(none.y, -FLT_MAX);
}
