// Win32 implementation of the window shell: window creation from NativeOptions, the message
// loop with frame pacing, input queuing for Dear ImGui 1.86, and the frame commands.
//
// Implemented:
// [x] borderless or framed window from NativeOptions: topmost, tool window or taskbar entry,
//     no redirection bitmap when a composition swap chain draws
// [x] the first renderer back end that starts, in the configured order
// [x] message loop with frame pacing; mouse, key, text and hot-key input queued one transition
//     per frame for Dear ImGui 1.86
// [x] frame commands: close and cancel close, show/hide, focus, move, inner size, drag, repaint
// [x] end of the Windows session: the application saves on the UI thread before it is ended
// [x] a borderless window that is not full screen is resized from its edges and corners
//     (WM_NCHITTEST); size and move commands and a DPI change keep it on its monitor's work area
// [x] minimum inner size (logical) at creation, on resize commands and on the user's resizing;
//     sizes and positions that are no numbers or out of range are not used
// [x] layered-window opacity when click-through sets WS_EX_LAYERED
// [x] textures registered by name through the running back end
// [x] logical pixels for Dear ImGui (client size, pointer) at the scale the application draws
//     at (its monitor's DPI scale unless it picks another); when that changes (WM_DPICHANGED
//     among others) the application bakes its fonts again and the back end uploads them; on
//     WM_DPICHANGED a window that does not cover its monitor takes the rectangle Windows suggests
// [ ] IME composition window, clipboard, gamepads, touch and pen input
#include <windows.h>
#include <windowsx.h>

#include <dwmapi.h>

#include <imgui.h>
#include <imgui_impl_win32.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "display/enumeration.h"
#include "platform/windows/frame_pacing.h"
#include "platform/windows/icon.h"
#include "platform/windows/window.h"
#include "platform/windows/window_geometry.h"
#include "platform/windows/window_input.h"
#include "platform/windows/window_scale.h"
#include "renderer/backend_win32.h"
#include "util/utf16_win32.h"
#include "util/log.h"
#include "util/system_error.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

namespace vorix::platform::windows {
namespace {

using Clock = FramePacer::Clock;
using util::widen;

std::function<void()>& session_end_handler() {
    static std::function<void()> handler;
    return handler;
}

float window_dpi_scale(HWND hwnd) {
    using GetDpiFn = UINT(WINAPI*)(HWND);
    static auto get_dpi = reinterpret_cast<GetDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return scale_for_dpi(get_dpi && hwnd ? get_dpi(hwnd) : 96);
}

// Whether the window covers the whole of its monitor: the borderless full-screen HUD, which
// keeps the monitor's rectangle whatever its scale.
bool covers_its_monitor(HWND hwnd) {
    RECT window{};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetWindowRect(hwnd, &window) || !GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info))
        return false;
    return EqualRect(&window, &info.rcMonitor) != FALSE;
}

WindowPlacement placement_of(HWND hwnd, float monitor_scale) {
    WindowPlacement p;
    p.monitor_scale = monitor_scale;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info))
        p.monitor_width = static_cast<float>(info.rcMonitor.right - info.rcMonitor.left);
    p.covers_monitor = covers_its_monitor(hwnd);
    return p;
}

HICON create_icon(const IconImage& image) {
    auto bgra = icon_bgra_pixels(image);
    if (!bgra) {
        log::warn(kWindowLogTarget, "Window icon ignored: {}x{} with {} bytes", image.width, image.height, image.rgba.size());
        return nullptr;
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = static_cast<LONG>(image.width);
    header.bV5Height = -static_cast<LONG>(image.height);  // top-down rows
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color || !bits) return nullptr;
    std::copy(bgra->begin(), bgra->end(), static_cast<std::uint8_t*>(bits));
    // The alpha channel decides; the mask only has to exist.
    const std::size_t mask_stride = ((image.width + 15) / 16) * 2;
    std::vector<std::uint8_t> mask_bits(mask_stride * image.height, 0);
    HBITMAP mask = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, mask_bits.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = color;
    HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(color);
    if (mask) DeleteObject(mask);
    return icon;
}

struct Styles {
    DWORD style = 0;
    DWORD ex_style = 0;
};

Styles styles_for(const NativeOptions& options, bool no_redirection) {
    Styles s;
    if (options.decorations) {
        s.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        if (options.resizable) s.style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    } else {
        s.style = WS_POPUP;
    }
    s.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    s.ex_style = options.taskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    if (options.always_on_top) s.ex_style |= WS_EX_TOPMOST;
    if (no_redirection) s.ex_style |= WS_EX_NOREDIRECTIONBITMAP;
    return s;
}

// Outer size for a client area of `inner` with the window's current styles.
SIZE outer_size_for(HWND hwnd, geometry::Extent inner) {
    RECT r{0, 0, inner.width, inner.height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    return {r.right - r.left, r.bottom - r.top};
}

static_assert(static_cast<int>(geometry::Hit::Client) == HTCLIENT && static_cast<int>(geometry::Hit::Left) == HTLEFT &&
              static_cast<int>(geometry::Hit::Right) == HTRIGHT && static_cast<int>(geometry::Hit::Top) == HTTOP &&
              static_cast<int>(geometry::Hit::TopLeft) == HTTOPLEFT &&
              static_cast<int>(geometry::Hit::TopRight) == HTTOPRIGHT &&
              static_cast<int>(geometry::Hit::Bottom) == HTBOTTOM &&
              static_cast<int>(geometry::Hit::BottomLeft) == HTBOTTOMLEFT &&
              static_cast<int>(geometry::Hit::BottomRight) == HTBOTTOMRIGHT);

class Shell;

class Textures final : public TextureRegistry {
public:
    explicit Textures(renderer::RenderBackend*& backend) : backend_(backend) {}

    std::optional<ImTextureID> register_texture(std::string_view name, const std::uint8_t* rgba, std::uint32_t width,
                                                std::uint32_t height) override {
        if (!backend_) return std::nullopt;
        auto id = backend_->upload_texture(rgba, width, height);
        if (!id) {
            log::warn(kWindowLogTarget, "Texture '{}' ({}x{}) could not be uploaded", name, width, height);
            return std::nullopt;
        }
        auto it = by_name_.find(std::string(name));
        if (it != by_name_.end()) {
            retired_.push_back(it->second);  // this frame may still draw it
            it->second = *id;
        } else {
            by_name_.emplace(std::string(name), *id);
        }
        return id;
    }

    // After the frame that replaced them has been drawn.
    void release_retired() {
        if (backend_)
            for (ImTextureID id : retired_) backend_->release_texture(id);
        retired_.clear();
    }

private:
    renderer::RenderBackend*& backend_;
    std::map<std::string, ImTextureID, std::less<>> by_name_;
    std::vector<ImTextureID> retired_;
};

struct Commands {
    bool cancel_close = false;
    bool close = false;
    std::optional<bool> visible;
    bool focus = false;
    std::optional<Vec2> position;
    std::optional<Vec2> inner_size;
    std::optional<bool> resizable;
    bool drag = false;
    bool repaint_now = false;
    std::optional<Clock::time_point> repaint_at;
};

class Frame final : public FrameContext {
public:
    Frame(Shell& shell, const FrameInput& input, bool close_requested, ScreenRect rect)
        : shell_(shell), input_(input), close_requested_(close_requested), rect_(rect) {}

    bool close_requested() const override { return close_requested_; }
    ScreenRect screen_rect() const override { return rect_; }
    std::uint64_t native_handle() const override;
    float dpi_scale() const override;
    const FrameInput& input() const override { return input_; }
    ImGuiContext* imgui_context() const override { return ImGui::GetCurrentContext(); }
    TextureRegistry& textures() override;

    void cancel_close() override { commands.cancel_close = true; }
    void close() override { commands.close = true; }
    void release_renderer() override;
    void set_visible(bool visible) override { commands.visible = visible; }
    void focus() override { commands.focus = true; }
    void set_outer_position(Vec2 position) override { commands.position = position; }
    void set_inner_size(Vec2 size) override { commands.inner_size = size; }
    void set_resizable(bool resizable) override { commands.resizable = resizable; }
    void start_drag() override { commands.drag = true; }
    void request_repaint() override { commands.repaint_now = true; }
    void request_repaint_after(std::chrono::milliseconds delay) override {
        const auto when = Clock::now() + std::max(delay, std::chrono::milliseconds(0));
        if (!commands.repaint_at || when < *commands.repaint_at) commands.repaint_at = when;
    }

    Commands commands;

private:
    Shell& shell_;
    const FrameInput& input_;
    bool close_requested_;
    ScreenRect rect_;
};

class Shell {
public:
    Shell(std::string_view app_name, NativeOptions options)
        : class_name_(widen(app_name.empty() ? std::string_view("vorix_window") : app_name)),
          options_(std::move(options)),
          resizable_(options_.resizable),
          textures_(backend_raw_) {}

    ~Shell() { teardown(); }

    RunResult run(const AppCreator& creator) {
        // Per-monitor DPI awareness must be in place before the first window exists.
        display::enumeration::enable_per_monitor_dpi_awareness();
        if (std::string error = register_class(); !error.empty()) return {error};

        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no imgui.ini beside the program
        io.LogFilename = nullptr;
        imgui_ready_ = true;

        if (std::string error = start_window_and_renderer(); !error.empty()) return {error};
        ImGui_ImplWin32_Init(hwnd_);
        win32_backend_ready_ = true;

        CreationContext creation;
        creation.imgui_context = ImGui::GetCurrentContext();
        creation.textures = &textures_;
        creation.native_handle = reinterpret_cast<std::uintptr_t>(hwnd_);
        creation.dpi_scale = scale_;
        app_ = creator ? creator(creation) : nullptr;
        fonts_scale_ = usable_scale(creation.fonts_scale.value_or(scale_));
        if (!app_) return {std::string("the application could not be created")};

        ShowWindow(hwnd_, SW_SHOW);
        loop();
        app_.reset();  // the application goes first, while window and renderer still exist
        return {};
    }

    HWND hwnd() const { return hwnd_; }
    float scale() const { return scale_; }

    // Inside a frame: its draw data is dropped, and the loop ends after it.
    void release_renderer() {
        textures_.release_retired();
        backend_raw_ = nullptr;
        backend_.reset();
    }
    TextureRegistry& textures() { return textures_; }

    LRESULT handle(UINT msg, WPARAM wparam, LPARAM lparam);

private:
    std::string register_class() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &Shell::window_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = class_name_.c_str();
        if (options_.icon) {
            icon_ = create_icon(*options_.icon);
            wc.hIcon = icon_;
            wc.hIconSm = icon_;
        }
        if (!RegisterClassExW(&wc)) {
            if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return "the window class could not be registered: " + util::error_number_text(GetLastError());
        } else {
            class_registered_ = true;
        }
        return {};
    }

    // The minimum inner size in physical pixels at the window's scale.
    geometry::Extent min_size() const {
        const Vec2 least = options_.min_inner_size.value_or(Vec2{1.0f, 1.0f});
        return geometry::usable_size(least.x * scale_, least.y * scale_, {1, 1}, {1, 1});
    }

    // Never below the minimum, never from a number that is no size.
    geometry::Extent usable_inner_size(Vec2 size, geometry::Extent fallback) const {
        return geometry::usable_size(size.x, size.y, min_size(), fallback);
    }

    // Moves and sizes the window to `wanted` (outer rectangle), kept on the work area of its
    // monitor, or of the one `wanted` lands on when it moves (geometry::commanded_rect).
    void set_window_rect(const RECT& wanted, bool moves) {
        using display::enumeration::rect_from_edges;
        RECT target = wanted;
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        const HMONITOR monitor = moves ? MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST)
                                       : MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
        if (!IsIconic(hwnd_) && GetMonitorInfoW(monitor, &info)) {
            const SIZE least = outer_size_for(hwnd_, min_size());
            const auto placed = geometry::commanded_rect(
                rect_from_edges({wanted.left, wanted.top, wanted.right, wanted.bottom}),
                rect_from_edges({info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom}),
                rect_from_edges({info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom}),
                {least.cx, least.cy}, resizable_);
            target = {placed.x, placed.y, placed.x + static_cast<LONG>(placed.width),
                      placed.y + static_cast<LONG>(placed.height)};
        }
        SetWindowPos(hwnd_, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    std::string create_window(bool no_redirection) {
        const Styles s = styles_for(options_, no_redirection);
        const NativeOptions defaults;
        const geometry::Extent inner = usable_inner_size(
            options_.inner_size, {static_cast<std::int32_t>(defaults.inner_size.x),
                                  static_cast<std::int32_t>(defaults.inner_size.y)});
        RECT r{0, 0, inner.width, inner.height};
        AdjustWindowRectEx(&r, s.style, FALSE, s.ex_style);
        int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
        if (options_.outer_position) {
            if (const auto p = geometry::usable_position(options_.outer_position->x, options_.outer_position->y)) {
                x = p->x;
                y = p->y;
            }
        }
        const std::wstring title = widen(options_.title);
        hwnd_ = CreateWindowExW(s.ex_style, class_name_.c_str(), title.c_str(), s.style, x, y, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
        if (!hwnd_) return "the window could not be created: " + util::error_number_text(GetLastError());
        destroyed_ = false;
        scale_ = window_dpi_scale(hwnd_);
        // The minimum is logical: at a scale above 1 it is only known now.
        if (const geometry::Extent least = usable_inner_size(Vec2{static_cast<float>(inner.width),
                                                                   static_cast<float>(inner.height)}, inner);
            least != inner) {
            const SIZE outer = outer_size_for(hwnd_, least);
            SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (icon_) {
            SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
            SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
        }
        if (options_.transparent) {
            const MARGINS margins{-1, -1, -1, -1};
            DwmExtendFrameIntoClientArea(hwnd_, &margins);
        }
        return {};
    }

    void destroy_window() {
        if (hwnd_ && !destroyed_) DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }

    std::string start_window_and_renderer() {
        const auto& order = options_.renderer.backends;
        const bool wants_d3d12 = std::find(order.begin(), order.end(), renderer::Backend::Direct3D12) != order.end();
        // A composition swap chain shows only on a window without a redirection surface; other
        // back ends need that surface, so the window is made again if Direct3D 12 fails.
        const bool composition = options_.transparent && wants_d3d12 && renderer::d3d12_composition_available();
        if (std::string error = create_window(composition); !error.empty()) return error;
        bool no_redirection = composition;

        std::string failures;
        for (renderer::Backend backend : order) {
            const Size size = client_size();
            renderer::BackendStart start;
            if (backend == renderer::Backend::Direct3D12) {
                start = renderer::start_d3d12(hwnd_, size.width, size.height, options_.renderer.power_preference,
                                              no_redirection);
            } else {
                if (no_redirection) {
                    destroy_window();
                    if (std::string error = create_window(false); !error.empty()) return error;
                    no_redirection = false;
                }
                const Size fresh = client_size();
                start = renderer::start_vulkan(hwnd_, fresh.width, fresh.height, options_.renderer.power_preference);
            }
            if (start.backend) {
                backend_ = std::move(start.backend);
                backend_raw_ = backend_.get();
                return {};
            }
            log::warn(renderer::kRendererLogTarget, "{} renderer could not start: {}", renderer::backend_name(backend),
                      start.error);
            failures += fmt::format("{}{}: {}", failures.empty() ? "" : "; ", renderer::backend_name(backend), start.error);
        }
        return "no GPU renderer could start (" + (failures.empty() ? std::string("none configured") : failures) + ")";
    }

    struct Size {
        std::uint32_t width;
        std::uint32_t height;
    };

    // Never 0 x 0: a swap chain sized from an empty window fails or crashes some drivers.
    Size client_size() const {
        RECT r{};
        GetClientRect(hwnd_, &r);
        return {static_cast<std::uint32_t>(std::max<LONG>(r.right - r.left, 1)),
                static_cast<std::uint32_t>(std::max<LONG>(r.bottom - r.top, 1))};
    }

    void loop() {
        while (!quit_) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quit_ = true;
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (quit_ || destroyed_) break;
            const auto now = Clock::now();
            if (!pacer_.due(now)) {
                const auto wait = pacer_.wait_time(now);
                DWORD timeout = INFINITE;
                if (wait) timeout = static_cast<DWORD>(std::clamp<long long>(wait->count(), 1, 0x7FFFFFFF));
                MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
                continue;
            }
            frame();
        }
    }

    void apply_batch(const std::vector<InputEvent>& batch, FrameInput& input, std::optional<ImVec2>& mouse_at) {
        ImGuiIO& io = ImGui::GetIO();
        for (const InputEvent& e : batch) {
            if (e.kind == InputEvent::Kind::MouseButton) {
                if (e.code >= 0 && e.code < IM_ARRAYSIZE(io.MouseDown)) io.MouseDown[e.code] = e.down;
                mouse_at = ImVec2(e.x, e.y);
                continue;
            }
            if (e.code < 0 || e.code >= IM_ARRAYSIZE(io.KeysDown)) continue;
            io.KeysDown[e.code] = e.down;
            switch (e.code) {
                case VK_CONTROL: io.KeyCtrl = e.down; break;
                case VK_SHIFT: io.KeyShift = e.down; break;
                case VK_MENU: io.KeyAlt = e.down; break;
                case VK_LWIN:
                case VK_RWIN: io.KeySuper = e.down; break;
                default: break;
            }
            if (e.down) input.key_presses.push_back({e.code, e.repeat});
        }
    }

    void frame() {
        pacer_.frame_started();
        FrameInput input;
        std::optional<ImVec2> mouse_at;
        apply_batch(queue_.take_frame_batch(), input, mouse_at);
        input.text.swap(pending_text_);
        input.first_press_text.swap(pending_first_press_text_);
        input.hotkey_ids.swap(pending_hotkeys_);
        ImGuiIO& io = ImGui::GetIO();
        for (char32_t c : input.text) io.AddInputCharacter(static_cast<unsigned int>(c));
        const bool close_requested = close_pending_;
        close_pending_ = false;

        // A minimized window is off its monitor for the time being: it keeps its scale.
        const float draw =
            IsIconic(hwnd_) ? fonts_scale_ : usable_scale(app_->draw_scale(placement_of(hwnd_, scale_)));
        if (draw != fonts_scale_) {
            // Once per change, between frames: the atlas cannot change inside one.
            fonts_scale_ = draw;
            app_->scale_changed(draw);
            backend_->fonts_changed();
        }
        backend_->new_frame();
        ImGui_ImplWin32_NewFrame();
        RECT client{};
        GetClientRect(hwnd_, &client);
        const LONG width = client.right - client.left;
        const LONG height = client.bottom - client.top;
        set_logical_display(io, static_cast<float>(width), static_cast<float>(height), fonts_scale_);
        // Where the button changed, not where the pointer is now.
        io.MousePos = to_logical(mouse_at ? *mouse_at : io.MousePos, fonts_scale_);
        if (io.DeltaTime <= 0.0f) io.DeltaTime = 1.0f / 1000.0f;
        ImGui::NewFrame();

        const ScreenRect rect{{0.0f, 0.0f}, {io.DisplaySize.x, io.DisplaySize.y}};
        Frame context(*this, input, close_requested, rect);
        app_->update(context);
        ImGui::Render();

        if (backend_ && IsWindowVisible(hwnd_) && !IsIconic(hwnd_) && width > 0 && height > 0)
            backend_->render(ImGui::GetDrawData(), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
        textures_.release_retired();
        apply(context.commands, close_requested);
        if (!queue_.empty()) pacer_.request_now();
    }

    void apply(const Commands& c, bool close_requested) {
        if (c.close || !backend_ || (close_requested && !c.cancel_close)) {
            quit_ = true;
            return;
        }
        if (c.visible) ShowWindow(hwnd_, *c.visible ? SW_SHOW : SW_HIDE);
        if (c.focus) {
            if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
            SetForegroundWindow(hwnd_);
        }
        if (c.resizable) resizable_ = *c.resizable;
        const auto position = c.position ? geometry::usable_position(c.position->x, c.position->y) : std::nullopt;
        if (position || c.inner_size) {
            RECT outer{};
            GetWindowRect(hwnd_, &outer);
            POINT at{outer.left, outer.top};
            if (position) at = {position->x, position->y};
            SIZE size{outer.right - outer.left, outer.bottom - outer.top};
            if (c.inner_size) {
                // A size that is no size keeps the current one.
                RECT client{};
                GetClientRect(hwnd_, &client);
                size = outer_size_for(hwnd_, usable_inner_size(*c.inner_size, {client.right - client.left,
                                                                                client.bottom - client.top}));
            }
            set_window_rect({at.x, at.y, at.x + size.cx, at.y + size.cy}, position.has_value());
        }
        if (c.drag && (GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000)) {
            // The system's move loop runs until the button is released and swallows the release,
            // so it is queued here for Dear ImGui.
            buttons_held_ = 0;
            ReleaseCapture();
            SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(hwnd_, &p);
            queue_.push({InputEvent::Kind::MouseButton, 0, false, false, static_cast<float>(p.x), static_cast<float>(p.y)});
        }
        if (c.repaint_now) pacer_.request_now();
        if (c.repaint_at) pacer_.request_at(*c.repaint_at);
    }

    void queue_mouse(int button, bool down, LPARAM lparam) {
        queue_.push({InputEvent::Kind::MouseButton, button, down, false, static_cast<float>(GET_X_LPARAM(lparam)),
                     static_cast<float>(GET_Y_LPARAM(lparam))});
        // Keep the pointer captured while any button is held, so a release outside still arrives.
        if (down) {
            if (buttons_held_ == 0 && GetCapture() == nullptr) SetCapture(hwnd_);
            buttons_held_ |= 1u << button;
        } else {
            buttons_held_ &= ~(1u << button);
            if (buttons_held_ == 0 && GetCapture() == hwnd_) ReleaseCapture();
        }
        pacer_.note_input();
    }

    void teardown() {
        app_.reset();
        backend_raw_ = nullptr;
        backend_.reset();
        if (win32_backend_ready_) ImGui_ImplWin32_Shutdown();
        win32_backend_ready_ = false;
        if (imgui_ready_) ImGui::DestroyContext();
        imgui_ready_ = false;
        destroy_window();
        if (class_registered_) UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
        class_registered_ = false;
        if (icon_) DestroyIcon(icon_);
        icon_ = nullptr;
    }

    static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            static_cast<Shell*>(create->lpCreateParams)->hwnd_ = hwnd;
        }
        auto* shell = reinterpret_cast<Shell*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!shell || shell->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wparam, lparam);
        return shell->handle(msg, wparam, lparam);
    }

    std::wstring class_name_;
    NativeOptions options_;
    bool resizable_;  // edges resize the window; commands keep it on its work area
    HWND hwnd_ = nullptr;
    HICON icon_ = nullptr;
    float scale_ = 1.0f;        // the window's DPI / 96
    float fonts_scale_ = 1.0f;  // the scale drawn at, which the application's fonts were baked for
    std::unique_ptr<renderer::RenderBackend> backend_;
    renderer::RenderBackend* backend_raw_ = nullptr;
    Textures textures_;
    std::unique_ptr<Application> app_;
    FramePacer pacer_;
    InputQueue queue_;
    Utf16Decoder decoder_;
    std::u32string pending_text_;
    std::u32string pending_first_press_text_;
    std::vector<int> pending_hotkeys_;
    unsigned buttons_held_ = 0;
    bool close_pending_ = false;
    bool quit_ = false;
    bool destroyed_ = false;
    bool class_registered_ = false;
    bool imgui_ready_ = false;
    bool win32_backend_ready_ = false;
};

LRESULT Shell::handle(UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: queue_mouse(0, true, lparam); return 0;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: queue_mouse(1, true, lparam); return 0;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: queue_mouse(2, true, lparam); return 0;
        case WM_LBUTTONUP: queue_mouse(0, false, lparam); return 0;
        case WM_RBUTTONUP: queue_mouse(1, false, lparam); return 0;
        case WM_MBUTTONUP: queue_mouse(2, false, lparam); return 0;
        case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK: case WM_XBUTTONUP:
            queue_mouse(GET_XBUTTON_WPARAM(wparam) == XBUTTON1 ? 3 : 4, msg != WM_XBUTTONUP, lparam);
            return TRUE;
        case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: {
            const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
            if (wparam < 256) {
                const bool repeat = down && (lparam & (1 << 30)) != 0;
                queue_.push({InputEvent::Kind::Key, static_cast<int>(wparam), down, repeat, 0.0f, 0.0f});
                pacer_.note_input();
            }
            // The system keys keep their default handling (Alt+F4 closes).
            if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) return DefWindowProcW(hwnd_, msg, wparam, lparam);
            return 0;
        }
        case WM_CHAR: {
            const std::u32string typed = decoder_.feed(static_cast<std::uint16_t>(wparam));
            pending_text_ += typed;
            // Bit 30: the key was already down, so this character is an auto-repeat.
            if ((lparam & (1 << 30)) == 0) pending_first_press_text_ += typed;
            pacer_.note_input();
            return 0;
        }
        case WM_HOTKEY:
            pending_hotkeys_.push_back(static_cast<int>(wparam));
            pacer_.note_input();
            return 0;
        case WM_MOUSEMOVE: case WM_MOUSELEAVE: case WM_MOUSEWHEEL: case WM_MOUSEHWHEEL:
        case WM_SETFOCUS: case WM_KILLFOCUS:
            ImGui_ImplWin32_WndProcHandler(hwnd_, msg, wparam, lparam);
            pacer_.note_input();
            return 0;
        case WM_SETCURSOR:
            if (ImGui_ImplWin32_WndProcHandler(hwnd_, msg, wparam, lparam)) return TRUE;
            break;
        case WM_DEVICECHANGE:
            ImGui_ImplWin32_WndProcHandler(hwnd_, msg, wparam, lparam);
            break;
        case WM_SIZE:
        case WM_SHOWWINDOW:
            pacer_.note_input();
            break;
        case WM_PAINT:
            ValidateRect(hwnd_, nullptr);
            pacer_.note_input();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST:
            // A borderless window has no frame for the system to resize it by: its edges act as one.
            if (!options_.decorations) {
                POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                ScreenToClient(hwnd_, &p);
                RECT client{};
                GetClientRect(hwnd_, &client);
                const auto band = static_cast<std::int32_t>(std::lround(geometry::kResizeBand * scale_));
                return static_cast<LRESULT>(geometry::resize_hit({p.x, p.y}, {client.right, client.bottom}, band,
                                                                 resizable_));
            }
            break;
        case WM_GETMINMAXINFO:
            if (options_.min_inner_size) {
                const SIZE outer = outer_size_for(hwnd_, min_size());
                auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
                info->ptMinTrackSize.x = outer.cx;
                info->ptMinTrackSize.y = outer.cy;
                return 0;
            }
            break;
        case WM_DPICHANGED: {
            scale_ = scale_for_dpi(LOWORD(wparam));
            // A window over its whole monitor stays there; another one takes the rectangle
            // Windows suggests, so it keeps its logical size on the new monitor.
            if (!covers_its_monitor(hwnd_)) {
                set_window_rect(*reinterpret_cast<const RECT*>(lparam), true);
            }
            pacer_.note_input();
            return 0;
        }
        case WM_SYSCOMMAND:
            if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;  // Alt alone must not open a window menu
            break;
        case WM_STYLECHANGED: {
            // A layered window is not shown at all until its layering is set; click-through makes
            // the window layered, so give it full opacity unless someone already chose one.
            const auto* change = reinterpret_cast<const STYLESTRUCT*>(lparam);
            BYTE alpha = 0;
            DWORD flags = 0;
            if (wparam == static_cast<WPARAM>(GWL_EXSTYLE) && (change->styleNew & WS_EX_LAYERED) &&
                !(change->styleOld & WS_EX_LAYERED) && !GetLayeredWindowAttributes(hwnd_, nullptr, &alpha, &flags))
                SetLayeredWindowAttributes(hwnd_, 0, 255, LWA_ALPHA);
            break;
        }
        case WM_CLOSE:
            close_pending_ = true;  // reported to the next frame, which may cancel it
            pacer_.note_input();
            return 0;
        case WM_DESTROY:
            destroyed_ = true;
            return 0;
        case WM_ENDSESSION:
            // Windows may end the process once this returns.
            if (wparam) {
                if (app_) app_->end_session();
                if (session_end_handler()) session_end_handler()();
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

std::uint64_t Frame::native_handle() const { return reinterpret_cast<std::uintptr_t>(shell_.hwnd()); }
float Frame::dpi_scale() const { return shell_.scale(); }
TextureRegistry& Frame::textures() { return shell_.textures(); }
void Frame::release_renderer() {
    commands.close = true;
    shell_.release_renderer();
}

}  // namespace

void set_session_end_handler(std::function<void()> handler) { session_end_handler() = std::move(handler); }

RunResult run(std::string_view app_name, NativeOptions options, AppCreator creator) {
    auto shell = std::make_unique<Shell>(app_name, std::move(options));
    RunResult result = shell->run(creator);
    if (!result.ok()) log::error(kWindowLogTarget, "The window could not run: {}", *result.error);
    return result;
}

}  // namespace vorix::platform::windows
