// What the HUD's controls reach beyond the application state: the native window layer, the
// auto-start setter, the elevation test and restart, the temperature driver switch with
// whether the build carries the driver at all, and the program's folder. The application installs
// the real ones around its drawing; tests install fakes. Every member may be missing: the control
// then only changes the state.
#pragma once

#include "platform/windows/window_layer.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vorix::ui {

struct UiServices {
    platform::windows::window::WindowLayer* window_layer = nullptr;  // not owned
    // Nothing on success, else the error text.
    std::function<std::optional<std::string>(bool enable)> set_auto_start;
    std::function<bool()> is_elevated;
    // Ends the process when the elevated copy starts; returns false when it did not.
    std::function<bool()> restart_self_elevated;
    std::atomic<bool>* temperature_driver_enabled = nullptr;  // not owned
    // Whether this build carries the CPU temperature driver's image; without it the temperature
    // graphs show the GPU temperatures only and need no elevation.
    bool temperature_driver_built_in = false;
    // The executable's folder, where files shipped beside it are found; nothing when unknown.
    std::function<std::optional<std::filesystem::path>()> program_folder;
};

// The installed services; an empty set outside a frame.
const UiServices& current_services();
// The installed elevation test's answer; false when none is installed.
bool process_elevated();

class ScopedUiServices {
public:
    explicit ScopedUiServices(const UiServices& services);
    ~ScopedUiServices();
    ScopedUiServices(const ScopedUiServices&) = delete;
    ScopedUiServices& operator=(const ScopedUiServices&) = delete;

private:
    const UiServices* previous_;
};

}  // namespace vorix::ui
