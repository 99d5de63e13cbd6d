// Ending a process from the process table: the row menu's entry, the termination dialog with its
// keyboard answer, and the termination with its refusals.
#pragma once

#include "state/state.h"
#include "platform/windows/process_control.h"
#include "platform/windows/window.h"
#include "sensors/processes/types.h"
#include "ui/toolkit/recorder.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorix::ui::widgets {

inline constexpr const char* kKillLogTarget = "vorix_system_monitor::ui::widgets::process_kill_modal";

struct KillAnswer {
    bool confirm = false;
    bool cancel = false;
};

// This frame's keyboard answer: the Y key or a typed "y"/"Y" confirms; N, Escape or a typed
// "n"/"N" cancels. Auto-repeat does not count, so a held key answers once. Both can be set.
KillAnswer kill_modal_keys(const platform::windows::FrameInput& input);

// Opens the chosen process and keeps it open while the dialog waits. The process ids of the
// system and of this program are not opened at all. A process whose image is no longer `name`
// or that did not start at `create_time` (its id went to another program, even one of the same
// name) counts as not opened.
app::KillHold hold_process(platform::windows::ProcessControl& control, std::uint32_t pid,
                           const std::string& name, std::uint64_t create_time);

// Ends the held process with exit code 1: nothing, or the error text. Refuses the system's ids
// (0, 4), this program's own id and every process Windows marks critical. Success closes the
// hold's process; a failure keeps it for another try.
std::optional<std::string> terminate_process(platform::windows::ProcessControl& control, app::KillHold& hold);

// The row context menu's content: "こいつを抹消" records the row's process as the target.
void kill_menu_item(app::KillTarget& kill_target, const sensors::processes::ProcessEntry& entry);

// The dialog's content inside `rect`, in an area above the dialog box. Its buttons only ever set
// `confirm` or `cancel`.
void kill_modal_area(const toolkit::Rect& rect, const std::string& name, std::uint32_t pid,
                     const std::optional<std::string>& kill_error, bool& confirm, bool& cancel);
void kill_modal_body(const std::string& name, std::uint32_t pid, const std::optional<std::string>& kill_error,
                     bool& confirm, bool& cancel);

// The termination dialog over the HUD while a target is pending: reads the answer and acts on it.
void show_kill_modal(const platform::windows::FrameContext& frame, app::AppState& state);

}  // namespace vorix::ui::widgets
