// The notification-area icon with its menu, run by a thread of its own ("tray_message_worker")
// that owns a hidden window for the icon's messages. Clicks restore the main window directly and
// are reported to the UI thread as TrayCommand values, drained once per frame.
//
// What the clicks and menu choices mean, the choice of icon and the handle the application
// holds are portable; the window, the icon and the thread are in tray_win32.cpp.
#pragma once

#include "util/channel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorix::platform::windows::tray {

inline constexpr const char* kLogTarget = "vorix_system_monitor::platform::windows::tray";

enum class TrayCommand : std::uint8_t { ShowMain = 0, OpenSettings = 1, Quit = 2 };

inline constexpr char16_t kWindowClass[] = u"ZephVorixMonitorTrayClass";
inline constexpr char16_t kWindowName[] = u"ZephVorixMonitorTrayWindow";
inline constexpr char16_t kTip[] = u"Vorix System Monitor";
inline constexpr std::uint32_t kIconId = 1001;
inline constexpr std::uint32_t kCallbackMessage = 0x8000 + 0x65;  // WM_APP + 0x65

inline constexpr std::uint32_t kMenuShowMain = 101;
inline constexpr std::uint32_t kMenuSettings = 102;
inline constexpr std::uint32_t kMenuQuit = 103;
inline constexpr const char* kMenuShowMainText = "メイン画面を表示";
inline constexpr const char* kMenuSettingsText = "設定";
inline constexpr const char* kMenuQuitText = "終了";

inline constexpr std::uint32_t kMouseLeftUp = 0x0202;   // WM_LBUTTONUP
inline constexpr std::uint32_t kMouseRightUp = 0x0205;  // WM_RBUTTONUP

// Icon files beside the executable (never the working folder), in this order; then the icon
// built into the program; then the system's application icon.
inline constexpr std::array<const char*, 3> kIconPaths = {"assets/icons/app.ico", "assets\\icons\\app.ico",
                                                          "../assets/icons/app.ico"};

// What the tray thread does for a click or a menu choice.
struct TrayAction {
    bool restore_main = false;  // show and activate the main window first, when its handle is known
    bool open_menu = false;
    std::optional<TrayCommand> command;

    bool operator==(const TrayAction&) const = default;
};

// The mouse message carried by the icon's callback (low 32 bits of lParam).
TrayAction action_for_mouse_message(std::uint32_t mouse_message);
// A menu item identifier; 0 (dismissed) and unknown identifiers do nothing.
TrayAction action_for_menu_choice(std::uint32_t item_id);

enum class TrayIconSource : std::uint8_t { File, BuiltIn, System };

struct TrayIconOps {
    std::function<bool(const std::filesystem::path&)> exists;
    std::function<bool(const std::filesystem::path&)> load_file;  // true when it loaded
    std::function<bool()> load_built_in;                           // true when it loaded
};
struct TrayIconChoice {
    TrayIconSource source = TrayIconSource::System;
    std::optional<std::filesystem::path> file;  // the file that loaded, for File

    bool operator==(const TrayIconChoice&) const = default;
};
// Where the tray's icon comes from. The files are looked for in `program_folder` (the
// executable's folder; none when it is not known). An elevated process parses none of them: a
// standard user may be able to write the program's folder.
TrayIconChoice find_tray_icon(const std::optional<std::filesystem::path>& program_folder, bool elevated,
                              const TrayIconOps& ops);

// State shared between the UI thread and the tray thread.
struct TrayShared {
    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> main_hwnd{0};     // 0 until the first frame knows the main window
    std::atomic<bool> icon_present{false};       // the notification area holds the icon now
};

// The application's end of the tray, held for its whole life.
class TrayHandle {
public:
    // Removes the icon and ends the tray thread's loop; given the tray window's handle.
    using StopFn = std::function<void(std::uint64_t tray_hwnd)>;

    TrayHandle(util::Receiver<TrayCommand> commands, std::shared_ptr<TrayShared> shared,
               std::optional<std::uint64_t> tray_hwnd, StopFn stop);
    TrayHandle(TrayHandle&&) noexcept = default;
    TrayHandle& operator=(TrayHandle&&) noexcept = default;
    TrayHandle(const TrayHandle&) = delete;
    TrayHandle& operator=(const TrayHandle&) = delete;
    ~TrayHandle();

#if defined(_WIN32)
    // Starts the tray thread and waits until it has made its window or given up.
    static TrayHandle start();
#endif

    // Stops the tray and removes the icon; harmless when repeated.
    void shutdown();

    std::optional<TrayCommand> try_recv() { return command_receiver.try_recv(); }
    void publish_main_window(std::uint64_t hwnd);
    bool icon_present() const { return shared_ && shared_->icon_present.load(); }
    const std::optional<std::uint64_t>& tray_hwnd() const { return tray_hwnd_; }
    const std::shared_ptr<TrayShared>& shared() const { return shared_; }

    util::Receiver<TrayCommand> command_receiver;

private:
    std::shared_ptr<TrayShared> shared_;
    std::optional<std::uint64_t> tray_hwnd_;
    StopFn stop_;
};

}  // namespace vorix::platform::windows::tray
