#include "support/headless_ui.h"

#include "ui/toolkit/context.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/layout.h"

#include <cfloat>
#include <cstdint>

namespace vorix::testing {

namespace tk = vorix::ui::toolkit;

namespace {

// One atlas for every context of the process: baking the fonts takes a while.
ImFontAtlas& shared_atlas() {
    static ImFontAtlas* atlas = [] {
        auto* a = new ImFontAtlas();
        tk::font_set().clear();
        tk::add_builtin_fonts(*a, tk::font_set());
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        a->GetTexDataAsRGBA32(&pixels, &w, &h);
        a->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
        return a;
    }();
    return *atlas;
}

}  // namespace

HeadlessUi::HeadlessUi(ImVec2 display) {
    ImFontAtlas& atlas = shared_atlas();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext(&atlas);
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    tk::configure_io(io);
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    io.FontDefault = tk::font_set().resolve(tk::TextStyle{13.0f, false, false}).font;
    io.KeyMap[ImGuiKey_Tab] = vk::Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = vk::Left;
    io.KeyMap[ImGuiKey_RightArrow] = vk::Right;
    io.KeyMap[ImGuiKey_UpArrow] = vk::Up;
    io.KeyMap[ImGuiKey_DownArrow] = vk::Down;
    io.KeyMap[ImGuiKey_Backspace] = vk::Backspace;
    io.KeyMap[ImGuiKey_Space] = vk::Space;
    io.KeyMap[ImGuiKey_Enter] = vk::Enter;
    io.KeyMap[ImGuiKey_Escape] = vk::Escape;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    if (previous != nullptr) ImGui::SetCurrentContext(previous);
}

HeadlessUi::~HeadlessUi() {
    if (ImGui::GetCurrentContext() == ctx_) {
        ImGui::DestroyContext(ctx_);
    } else {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::DestroyContext(ctx_);
        ImGui::SetCurrentContext(previous);
    }
}

void HeadlessUi::set_display(ImVec2 size) {
    ImGui::SetCurrentContext(ctx_);
    ImGui::GetIO().DisplaySize = size;
}

void HeadlessUi::move_mouse(ImVec2 pos) { queue_.push_back(Event{Event::Kind::Move, pos}); }
void HeadlessUi::mouse_down(int button) {
    queue_.push_back(Event{Event::Kind::Down, {}, button});
}
void HeadlessUi::mouse_up(int button) { queue_.push_back(Event{Event::Kind::Up, {}, button}); }
void HeadlessUi::wheel(float lines) {
    queue_.push_back(Event{Event::Kind::Wheel, {}, 0, lines});
}
void HeadlessUi::key_down(int native_key) {
    queue_.push_back(Event{Event::Kind::KeyDown, {}, native_key});
}
void HeadlessUi::key_up(int native_key) {
    queue_.push_back(Event{Event::Kind::KeyUp, {}, native_key});
}
void HeadlessUi::type_char(unsigned c) {
    queue_.push_back(Event{Event::Kind::Char, {}, static_cast<int>(c)});
}
void HeadlessUi::click(ImVec2 pos, int button) {
    move_mouse(pos);
    mouse_down(button);
    mouse_up(button);
}

void HeadlessUi::apply_next_event() {
    ImGuiIO& io = ImGui::GetIO();
    io.MouseWheel = 0.0f;
    if (queue_.empty()) return;
    const Event e = queue_.front();
    queue_.pop_front();
    switch (e.kind) {
        case Event::Kind::Move: io.MousePos = e.pos; break;
        case Event::Kind::Down: io.MouseDown[e.index] = true; break;
        case Event::Kind::Up: io.MouseDown[e.index] = false; break;
        case Event::Kind::Wheel: io.MouseWheel = e.amount; break;
        case Event::Kind::KeyDown: io.KeysDown[e.index] = true; break;
        case Event::Kind::KeyUp: io.KeysDown[e.index] = false; break;
        case Event::Kind::Char: io.AddInputCharacter(static_cast<unsigned>(e.index)); break;
    }
}

void HeadlessUi::run(bool panel, tk::FnRef<void()> body) {
    ImGui::SetCurrentContext(ctx_);
    apply_next_event();
    recorder_.clear();
    tk::DrawRecorder* const previous = tk::recorder();
    tk::set_recorder(recording_ ? &recorder_ : nullptr);
    ImGui::NewFrame();
    if (panel) {
        tk::CentralPanel p;
        body();
    } else {
        body();
    }
    ImGui::Render();
    tk::set_recorder(previous);
}

void HeadlessUi::frame(tk::FnRef<void()> body) { run(true, body); }
void HeadlessUi::raw_frame(tk::FnRef<void()> body) { run(false, body); }

void HeadlessUi::run_input(tk::FnRef<void()> body) {
    while (!queue_.empty()) frame(body);
    frame(body);
}

}  // namespace vorix::testing
