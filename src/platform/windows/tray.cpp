#include "platform/windows/tray.h"

namespace vorix::platform::windows::tray {

TrayAction action_for_mouse_message(std::uint32_t mouse_message) {
    switch (mouse_message) {
        case kMouseLeftUp: return {true, false, TrayCommand::ShowMain};
        case kMouseRightUp: return {false, true, std::nullopt};
        default: return {};
    }
}

TrayAction action_for_menu_choice(std::uint32_t item_id) {
    switch (item_id) {
        case kMenuShowMain: return {true, false, TrayCommand::ShowMain};
        case kMenuSettings: return {true, false, TrayCommand::OpenSettings};
        case kMenuQuit: return {false, false, TrayCommand::Quit};  // the window stays as it is
        default: return {};
    }
}

TrayIconChoice find_tray_icon(const std::optional<std::filesystem::path>& program_folder, bool elevated,
                              const TrayIconOps& ops) {
    if (program_folder && !elevated) {
        for (const char* candidate : kIconPaths) {
            const std::filesystem::path path = *program_folder / candidate;
            if (ops.exists(path) && ops.load_file(path)) return {TrayIconSource::File, path};
        }
    }
    if (ops.load_built_in()) return {TrayIconSource::BuiltIn, std::nullopt};
    return {};
}

TrayHandle::TrayHandle(util::Receiver<TrayCommand> commands, std::shared_ptr<TrayShared> shared,
                       std::optional<std::uint64_t> tray_hwnd, StopFn stop)
    : command_receiver(std::move(commands)), shared_(std::move(shared)), tray_hwnd_(tray_hwnd), stop_(std::move(stop)) {}

TrayHandle::~TrayHandle() { shutdown(); }

void TrayHandle::shutdown() {
    if (!shared_) return;  // moved from
    // A second stop (the drop after shutdown) has nothing left to remove.
    const bool was_running = shared_->running.exchange(false);
    if (was_running && tray_hwnd_ && stop_) stop_(*tray_hwnd_);
    shared_->icon_present.store(false);
}

void TrayHandle::publish_main_window(std::uint64_t hwnd) {
    if (shared_) shared_->main_hwnd.exchange(hwnd);
}

}  // namespace vorix::platform::windows::tray
