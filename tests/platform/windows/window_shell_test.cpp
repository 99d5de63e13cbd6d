// Portable parts of the window shell: the input queue that keeps Dear ImGui 1.86 from losing a
// press and release between frames, WM_CHAR decoding, frame pacing and the icon's pixel order.
#include <gtest/gtest.h>

#include <vector>

#include "platform/windows/frame_pacing.h"
#include "platform/windows/icon.h"
#include "platform/windows/window_input.h"

using namespace vorix::platform::windows;
using namespace std::chrono_literals;

namespace {

InputEvent mouse(int button, bool down) { return {InputEvent::Kind::MouseButton, button, down, false, 10.0f, 20.0f}; }
InputEvent key(int vk, bool down, bool repeat = false) { return {InputEvent::Kind::Key, vk, down, repeat, 0.0f, 0.0f}; }

std::vector<std::vector<InputEvent>> drain(InputQueue& queue) {
    std::vector<std::vector<InputEvent>> batches;
    while (!queue.empty()) batches.push_back(queue.take_frame_batch());
    return batches;
}

}  // namespace

TEST(InputQueue, EachButtonOrKeyChangesAtMostOncePerFrame) {
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
        std::vector<std::vector<InputEvent>> batches;
    };
    const Case cases[] = {
        {"click between two frames", {mouse(0, true), mouse(0, false)}, {{mouse(0, true)}, {mouse(0, false)}}},
        {"two buttons share frames",
         {mouse(0, true), mouse(1, true), mouse(0, false), mouse(1, false)},
         {{mouse(0, true), mouse(1, true)}, {mouse(0, false), mouse(1, false)}}},
        {"a later event never overtakes a held one",
         {mouse(0, true), mouse(0, false), key('Y', true)},
         {{mouse(0, true)}, {mouse(0, false), key('Y', true)}}},
        {"auto-repeat gets its own frame",
         {key('Y', true), key('Y', true, true), key('Y', false)},
         {{key('Y', true)}, {key('Y', true, true)}, {key('Y', false)}}},
        {"button 0 and key 0 are different inputs", {mouse(0, true), key(0, true)}, {{mouse(0, true), key(0, true)}}},
    };
    for (const Case& c : cases) {
        InputQueue queue;
        for (const InputEvent& e : c.events) queue.push(e);
        EXPECT_EQ(drain(queue), c.batches) << c.name;
    }
    InputQueue empty;
    EXPECT_TRUE(empty.take_frame_batch().empty());
}

TEST(Utf16Decoder, JoinsSurrogatePairsAndReplacesLoneHalves) {
    struct Case {
        std::vector<std::uint16_t> units;
        std::u32string text;
    };
    const Case cases[] = {
        {{u'y'}, U"y"},
        {{0x3042}, U"\u3042"},
        {{0xD83D, 0xDE00}, U"\U0001F600"},
        {{0xD83D}, U""},  // waits for its low half
        {{0xD83D, u'A'}, U"\uFFFDA"},
        {{0xDE00, u'A'}, U"\uFFFDA"},
        {{0xD83D, 0xD83D, 0xDE00}, U"\uFFFD\U0001F600"},
    };
    for (const Case& c : cases) {
        Utf16Decoder decoder;
        std::u32string text;
        for (std::uint16_t unit : c.units) text += decoder.feed(unit);
        EXPECT_EQ(text, c.text) << "first unit " << c.units.front();
    }
}

TEST(FramePacer, DrawsOnRequestDelayOrInputAndOtherwiseSleeps) {
    const auto t0 = FramePacer::Clock::now();
    FramePacer pacer;
    EXPECT_TRUE(pacer.due(t0)) << "the first frame comes at once";
    pacer.frame_started();
    EXPECT_FALSE(pacer.due(t0));
    EXPECT_FALSE(pacer.wait_time(t0).has_value()) << "idle: only input wakes the loop";

    pacer.request_at(t0 + 200ms);
    pacer.request_at(t0 + 100ms);
    pacer.request_at(t0 + 300ms);
    EXPECT_FALSE(pacer.due(t0 + 99ms));
    EXPECT_EQ(pacer.wait_time(t0), 100ms) << "the earliest request wins";
    EXPECT_TRUE(pacer.due(t0 + 100ms));
    pacer.frame_started();
    EXPECT_FALSE(pacer.due(t0 + 250ms)) << "a frame uses up the requests that led to it";

    pacer.request_at(t0 + 300us);
    EXPECT_EQ(pacer.wait_time(t0), 1ms) << "a sleep is rounded up, never down to a busy wait";

    pacer.frame_started();
    pacer.note_input();
    EXPECT_TRUE(pacer.due(t0));
    EXPECT_EQ(pacer.wait_time(t0), 0ms);
    pacer.frame_started();
    pacer.request_now();
    EXPECT_TRUE(pacer.due(t0));
}

TEST(WindowIcon, PixelsBecomeBgraWithStraightAlpha) {
    IconImage icon{2, 1, {10, 20, 30, 40, 0, 243, 255, 255}};
    auto bgra = icon_bgra_pixels(icon);
    ASSERT_TRUE(bgra.has_value());
    EXPECT_EQ(*bgra, (std::vector<std::uint8_t>{30, 20, 10, 40, 255, 243, 0, 255}));

    EXPECT_FALSE(icon_bgra_pixels(IconImage{2, 2, std::vector<std::uint8_t>(12)}).has_value()) << "too few bytes";
    EXPECT_FALSE(icon_bgra_pixels(IconImage{}).has_value()) << "empty image";
}
