// A plain top-level window owned by the test's thread, for Windows tests that need a real one.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vorix::testing {

class TestWindow {
public:
    TestWindow(const wchar_t* class_name, const wchar_t* title) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = class_name;
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr,
                                wc.hInstance, nullptr);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow() { DestroyWindow(hwnd_); }

    HWND hwnd() const { return hwnd_; }
    // The window as the platform layer's interfaces take it.
    std::uint64_t handle() const { return reinterpret_cast<std::uintptr_t>(hwnd_); }
    LONG_PTR ex_style() const { return GetWindowLongPtrW(hwnd_, GWL_EXSTYLE); }

private:
    HWND hwnd_ = nullptr;
};

}  // namespace vorix::testing
