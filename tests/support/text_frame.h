// A headless HUD frame of a fixed size with lookups of the texts it drew, for panel tests.
#pragma once

#include "support/headless_ui.h"
#include "ui/toolkit/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace vorix::testing {

class TextFrame : public ::testing::Test {
protected:
    TextFrame(float width, float height) : ui{ImVec2(width, height)}, width_(width) {}

    const ui::toolkit::DrawRecorder& rec() const { return ui.recorder(); }

    // The text's record, failing the test when it is missing.
    const ui::toolkit::DrawRecord& text(std::string_view t) const {
        const ui::toolkit::DrawRecord* r = rec().find_text(t);
        if (r == nullptr) {
            ADD_FAILURE() << "missing text: " << t;
            static ui::toolkit::DrawRecord none;
            return none;
        }
        return *r;
    }
    void expect_style(std::string_view t, float size, bool mono, bool strong, ui::toolkit::Color colour) const {
        const ui::toolkit::DrawRecord& r = text(t);
        EXPECT_EQ(r.style, (ui::toolkit::TextStyle{size, mono, strong})) << t;
        EXPECT_EQ(r.colour, colour) << t;
    }
    // Whether the text ends at the frame's right edge.
    bool right_aligned(std::string_view t) const { return std::abs(text(t).rect.max.x - width_) < 0.01f; }

    HeadlessUi ui;

private:
    float width_;
};

}  // namespace vorix::testing
