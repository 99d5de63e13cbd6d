// The native shell the GUI runs in: one top-level window with a Dear ImGui context drawn by a GPU
// back end, and the frame loop that calls the application. This header is portable so that the
// application's frame logic can be built and tested natively against a fake FrameContext; the
// Win32 implementation lives in window_win32.cpp.
//
// Coordinates (window_scale.h): Dear ImGui, screen_rect() and the pointer are in logical pixels,
// the window's physical pixels / the draw scale: dpi_scale() unless the application's
// draw_scale picks another one. The window's own rectangles stay physical: NativeOptions'
// position and inner size and the position and size commands. The minimum inner size is
// logical, so that it holds the same HUD at every scale.
#pragma once

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/options.h"

namespace vorix::platform::windows {

inline constexpr const char* kWindowLogTarget = "vorix_system_monitor::platform::windows::window";

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Vec2&) const = default;
};

// A rectangle from min (top-left) to max (bottom-right).
struct ScreenRect {
    Vec2 min;
    Vec2 max;

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    ScreenRect shrunk(float by) const { return {{min.x + by, min.y + by}, {max.x - by, max.y - by}}; }
    bool operator==(const ScreenRect&) const = default;
};

// Straight (not premultiplied) RGBA, 8 bits per channel, rows top to bottom.
struct IconImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// Called on the UI thread when the session ends (log-off, shut-down): the process may be ended
// right after, without the normal exit path. Set once before run().
void set_session_end_handler(std::function<void()> handler);

struct NativeOptions {
    std::string title;                    // UTF-8
    std::optional<Vec2> outer_position;   // left to the system when absent
    Vec2 inner_size{800.0f, 600.0f};      // client area
    std::optional<Vec2> min_inner_size;   // logical pixels
    // Resized by dragging its frame, or a popup's edges and corners; false for a window over its
    // whole monitor. FrameContext::set_resizable changes it.
    bool resizable = true;
    bool transparent = false;             // per-pixel alpha through the compositor
    bool decorations = true;              // false: WS_POPUP, no caption or frame
    bool taskbar = true;                  // false: WS_EX_TOOLWINDOW, no taskbar button
    bool always_on_top = false;           // WS_EX_TOPMOST
    std::optional<IconImage> icon;
    renderer::RendererOptions renderer;
};

// Virtual-key values for the keys that frame code reads (letters and digits are their ASCII
// upper-case codes, e.g. 'Y').
namespace vk {
inline constexpr int back = 0x08;
inline constexpr int tab = 0x09;
inline constexpr int enter = 0x0D;
inline constexpr int shift = 0x10;
inline constexpr int control = 0x11;
inline constexpr int alt = 0x12;
inline constexpr int escape = 0x1B;
inline constexpr int space = 0x20;
inline constexpr int left = 0x25;
inline constexpr int up = 0x26;
inline constexpr int right = 0x27;
inline constexpr int down = 0x28;
inline constexpr int del = 0x2E;
}  // namespace vk

struct KeyPress {
    int key = 0;          // virtual-key value; Dear ImGui's io.KeysDown uses the same index
    bool repeat = false;  // auto-repeat of a key that is held
    bool operator==(const KeyPress&) const = default;
};

// What arrived for this frame. Each key press is delivered in a frame of its own, together with
// the state change Dear ImGui sees, so a press and release between two frames are both seen.
struct FrameInput {
    std::vector<KeyPress> key_presses;
    std::u32string text;           // typed characters (WM_CHAR, surrogate pairs joined)
    std::u32string first_press_text;  // the same without those of a held key's auto-repeat
    std::vector<int> hotkey_ids;   // WM_HOTKEY identifiers received since the last frame

    bool key_pressed(int key) const {
        for (const KeyPress& p : key_presses)
            if (p.key == key) return true;
        return false;
    }
};

// Uploads RGBA images for drawing with ImGui::Image. Registering a name again replaces the image.
class TextureRegistry {
public:
    virtual ~TextureRegistry() = default;
    // rgba: straight alpha, width * height * 4 bytes. Empty on failure (logged).
    virtual std::optional<ImTextureID> register_texture(std::string_view name, const std::uint8_t* rgba,
                                                        std::uint32_t width, std::uint32_t height) = 0;
};

// Given to the application once per frame. Commands take effect after the frame that sent them.
class FrameContext {
public:
    virtual ~FrameContext() = default;

    // Facts of this frame.
    virtual bool close_requested() const = 0;  // the user asked to close the window (Alt+F4, WM_CLOSE)
    virtual ScreenRect screen_rect() const = 0;  // the client area in logical pixels, origin at its top-left corner
    virtual std::uint64_t native_handle() const = 0;  // the HWND as an integer
    virtual float dpi_scale() const = 0;  // the window's monitor DPI / 96: 1.0 at 96 DPI
    virtual const FrameInput& input() const = 0;
    virtual ImGuiContext* imgui_context() const = 0;
    virtual TextureRegistry& textures() = 0;

    // Window commands.
    virtual void cancel_close() = 0;  // keep the window although closing was requested
    virtual void close() = 0;         // end the loop after this frame
    // The process ends inside this frame: the GPU device and its swap chain go now, while the
    // process can still wait for the driver's own threads (a driver left running at exit can
    // stall the exit past the point where the system kills the process). Nothing is drawn after;
    // the loop ends with this frame.
    virtual void release_renderer() = 0;
    virtual void set_visible(bool visible) = 0;
    virtual void focus() = 0;
    // Physical pixels. A resizable window stays on its monitor's work area: bounded by it and
    // moved as little as needed (geometry::usable_placement); another one takes them as given.
    virtual void set_outer_position(Vec2 position) = 0;
    virtual void set_inner_size(Vec2 size) = 0;
    // False while the window covers its monitor (the full-screen HUD). Applied before the
    // position and size of the same frame.
    virtual void set_resizable(bool resizable) = 0;
    virtual void start_drag() = 0;  // the window follows the pointer until the button is released

    // Pacing: without a request the next frame comes with the next input.
    virtual void request_repaint() = 0;
    virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
};

struct CreationContext {
    ImGuiContext* imgui_context = nullptr;
    TextureRegistry* textures = nullptr;
    std::uint64_t native_handle = 0;
    float dpi_scale = 1.0f;  // the window's monitor DPI / 96
    // Set by the creator when it baked its fonts for another scale than dpi_scale: the
    // application's draw scale for its first frame.
    std::optional<float> fonts_scale;
};

// Where the window is, as far as the scale it is drawn at goes.
struct WindowPlacement {
    float monitor_scale = 1.0f;   // its monitor's DPI / 96
    float monitor_width = 0.0f;   // its monitor's width, physical pixels
    bool covers_monitor = false;  // the window's rectangle is its monitor's
};

class Application {
public:
    virtual ~Application() = default;
    virtual void update(FrameContext& frame) = 0;
    // The session is ending (log-off, shut-down): Windows may end the process as soon as this
    // returns, without destroying anything. Called on the UI thread, before the handler of
    // set_session_end_handler.
    virtual void end_session() {}
    // The scale Dear ImGui draws at: the monitor's unless the application picks another one.
    // Asked before every frame, outside it.
    virtual float draw_scale(const WindowPlacement& placement) { return placement.monitor_scale; }
    // The scale drawn at changed (WM_DPICHANGED, or draw_scale): bake the fonts for it. Called
    // once per change, on the UI thread outside a frame, before the first frame at the new scale.
    virtual void scale_changed(float scale) { (void)scale; }
};

// Called once, after the window and the renderer exist. A null result ends run with an error.
using AppCreator = std::function<std::unique_ptr<Application>(CreationContext&)>;

struct RunResult {
    std::optional<std::string> error;  // empty when the loop ended normally
    bool ok() const { return !error.has_value(); }
};

// Opens the window, calls the creator, then drives frames until the window is closed. The
// application is destroyed before the window and the renderer. Windows only.
RunResult run(std::string_view app_name, NativeOptions options, AppCreator creator);

}  // namespace vorix::platform::windows
