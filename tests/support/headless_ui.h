// A Dear ImGui context with no renderer, for tests and benchmarks: fonts baked in memory
// (the built-in font at every HUD size, registered in the layer's FontSet), a frame stepper
// that feeds queued input one transition per frame (Dear ImGui 1.86 loses a press and release
// that arrive within one frame), and the layer's recorder installed for each frame.
#pragma once

#include "ui/toolkit/fn_ref.h"
#include "ui/toolkit/recorder.h"

#include <imgui.h>

#include <deque>

namespace vorix::testing {

// Native key indices as the Win32 back end reports them (virtual-key codes).
namespace vk {
inline constexpr int Tab = 0x09, Backspace = 0x08, Enter = 0x0D, Escape = 0x1B, Space = 0x20;
inline constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
inline constexpr int key(char upper) { return upper; }  // 'A'..'Z', '0'..'9'
}  // namespace vk

class HeadlessUi {
public:
    explicit HeadlessUi(ImVec2 display = ImVec2(1920, 1080));
    ~HeadlessUi();
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    void set_display(ImVec2 size);
    ImGuiContext* context() const { return ctx_; }

    // Queued input; each frame applies at most one event before it starts.
    void move_mouse(ImVec2 pos);
    void mouse_down(int button = 0);
    void mouse_up(int button = 0);
    void wheel(float lines);
    void key_down(int native_key);
    void key_up(int native_key);
    void type_char(unsigned c);
    // Queues a move to `pos`, a press and a release (three frames).
    void click(ImVec2 pos, int button = 0);
    bool input_pending() const { return !queue_.empty(); }

    // One frame: the next queued event, NewFrame, the body inside the full-window panel,
    // Render. The recorder holds what this frame drew.
    void frame(vorix::ui::toolkit::FnRef<void()> body);
    // The same without the full-window panel (the body opens its own windows).
    void raw_frame(vorix::ui::toolkit::FnRef<void()> body);
    // Frames until the input queue is empty, then one more.
    void run_input(vorix::ui::toolkit::FnRef<void()> body);

    const vorix::ui::toolkit::DrawRecorder& recorder() const { return recorder_; }
    // Frames record what they draw unless switched off (benchmarks).
    void set_recording(bool on) { recording_ = on; }
    ImDrawData* draw_data() const { return ImGui::GetDrawData(); }

private:
    struct Event {
        enum class Kind { Move, Down, Up, Wheel, KeyDown, KeyUp, Char } kind;
        ImVec2 pos{0, 0};
        int index = 0;
        float amount = 0.0f;
    };
    void apply_next_event();
    void run(bool panel, vorix::ui::toolkit::FnRef<void()> body);

    ImGuiContext* ctx_;
    std::deque<Event> queue_;
    vorix::ui::toolkit::DrawRecorder recorder_;
    bool recording_ = true;
};

}  // namespace vorix::testing
