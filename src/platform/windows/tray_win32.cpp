// Win32 side of the tray: the hidden window, the notification icon, the menu and the thread.
#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/windows/app_icon_win32.h"
#include "platform/windows/tray.h"
#include "platform/windows/window_layer.h"
#include "util/utf16_win32.h"
#include "util/log.h"
#include "util/security_win32.h"
#include "util/system_error.h"
#include "util/thread_name.h"

namespace vorix::platform::windows::tray {
namespace {

static_assert(sizeof(NOTIFYICONDATAW) == 976, "the notification data the shell expects on 64-bit Windows");

const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

using util::widen;

NOTIFYICONDATAW icon_data(HWND tray, HICON icon) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = tray;
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon;
    wcsncpy(data.szTip, wide(kTip), 127);
    data.szTip[127] = L'\0';
    return data;
}

struct TrayWindowState {
    util::Sender<TrayCommand> command_sender;
    std::shared_ptr<TrayShared> shared;
    NOTIFYICONDATAW data{};
    UINT taskbar_created = 0;
};

bool add_icon(TrayWindowState& state) {
    const BOOL added = Shell_NotifyIconW(NIM_ADD, &state.data);
    log::info(kLogTarget, "Shell_NotifyIconW NIM_ADD result: BOOL({})", added);
    state.shared->icon_present.store(added != FALSE);
    return added != FALSE;
}

void perform(TrayWindowState& state, const TrayAction& action) {
    if (action.restore_main) {
        if (const std::uint64_t main = state.shared->main_hwnd.load()) window::win_impl::show_and_activate(main);
    }
    if (action.command) state.command_sender.send(*action.command);  // a gone receiver is ignored
}

void show_menu(HWND hwnd, TrayWindowState& state) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING, kMenuShowMain, widen(kMenuShowMainText).c_str());
    AppendMenuW(menu, MF_STRING, kMenuSettings, widen(kMenuSettingsText).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kMenuQuit, widen(kMenuQuitText).c_str());
    POINT cursor{0, 0};
    if (!GetCursorPos(&cursor)) cursor = {0, 0};
    SetForegroundWindow(hwnd);
    const UINT choice = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON,
                                                         cursor.x, cursor.y, 0, hwnd, nullptr));
    PostMessageW(hwnd, WM_NULL, 0, 0);
    DestroyMenu(menu);
    perform(state, action_for_menu_choice(choice));
}

LRESULT CALLBACK tray_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* state = reinterpret_cast<TrayWindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (msg == kCallbackMessage) {
        if (!state) return 0;
        const TrayAction action = action_for_mouse_message(static_cast<std::uint32_t>(lparam & 0xFFFFFFFF));
        if (action.open_menu) show_menu(hwnd, *state);
        else perform(*state, action);
        return 0;
    }
    // A menu item sent as a command, as a menu without TPM_RETURNCMD does: same effect as choosing it.
    if (msg == WM_COMMAND && HIWORD(wparam) == 0 && state) {
        perform(*state, action_for_menu_choice(LOWORD(wparam)));
        return 0;
    }
    // Explorer restarted: the notification area is new and empty.
    if (state && state->taskbar_created != 0 && msg == state->taskbar_created) {
        log::info(kLogTarget, "Taskbar re-created: adding the tray icon again");
        add_icon(*state);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

HICON load_tray_icon() {
    HICON loaded = nullptr;
    TrayIconOps ops;
    ops.exists = [](const std::filesystem::path& p) {
        std::error_code ec;
        return std::filesystem::exists(p, ec);
    };
    ops.load_file = [&loaded](const std::filesystem::path& p) {
        loaded = static_cast<HICON>(LoadImageW(nullptr, p.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
        return loaded != nullptr;
    };
    ops.load_built_in = [&loaded] {
        loaded = load_built_in_app_icon();
        return loaded != nullptr;
    };
    const TrayIconChoice choice = find_tray_icon(util::current_exe_folder(), util::process_is_elevated(), ops);
    if (choice.source != TrayIconSource::System) return loaded;
    return LoadIconW(nullptr, IDI_APPLICATION);
}

void tray_message_worker(util::Sender<TrayCommand> commands, std::shared_ptr<TrayShared> shared,
                         util::Sender<std::uint64_t> handoff) {
    util::name_this_thread("tray_message_worker");
    WNDCLASSW wc{};
    wc.lpfnWndProc = tray_window_proc;
    wc.lpszClassName = wide(kWindowClass);
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        log::error(kLogTarget, "Failed to register tray window class");
        return;  // dropping the hand-off sender releases the waiting UI thread
    }
    HWND hwnd = CreateWindowExW(0, wide(kWindowClass), wide(kWindowName), 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                nullptr);
    if (!hwnd) {
        log::error(kLogTarget, "Failed to create tray message window");
        return;
    }
    handoff.send(reinterpret_cast<std::uintptr_t>(hwnd));
    handoff.reset();

    auto state = std::make_unique<TrayWindowState>();
    state->command_sender = std::move(commands);
    state->shared = shared;
    state->data = icon_data(hwnd, load_tray_icon());
    state->taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
    // An elevated process drops messages from the unelevated shell unless let through; without this
    // the icon would not come back after the shell restarts.
    if (state->taskbar_created != 0 &&
        !ChangeWindowMessageFilterEx(hwnd, state->taskbar_created, MSGFLT_ALLOW, nullptr)) {
        log::warn(kLogTarget, "TaskbarCreated could not be let through the message filter: {}",
                  util::system_error_text(GetLastError()));
    }
    add_icon(*state);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));

    MSG msg;
    while (shared->running.load()) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Shell_NotifyIconW(NIM_DELETE, &state->data);
    shared->icon_present.store(false);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
    state.reset();
    log::info(kLogTarget, "Tray message worker thread terminated safely");
}

void stop_tray(std::uint64_t tray_hwnd) {
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(tray_hwnd));
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = hwnd;
    data.uID = kIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
    PostMessageW(hwnd, WM_DESTROY, 0, 0);
}

}  // namespace

TrayHandle TrayHandle::start() {
    auto [command_sender, command_receiver] = util::make_channel<TrayCommand>();
    auto shared = std::make_shared<TrayShared>();
    auto [handoff_sender, handoff_receiver] = util::make_channel<std::uint64_t>();
    try {
        std::thread(tray_message_worker, std::move(command_sender), shared, std::move(handoff_sender)).detach();
    } catch (const std::system_error&) {
        log::error(kLogTarget, "Failed to spawn tray message worker thread");
        log::flush();
        std::abort();
    }
    const std::optional<std::uint64_t> tray_hwnd = handoff_receiver.recv();
    return TrayHandle(std::move(command_receiver), std::move(shared), tray_hwnd, stop_tray);
}

}  // namespace vorix::platform::windows::tray
