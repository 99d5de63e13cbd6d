/*
 * Shows a confirmation dialog for ending one process and carries out the termination.
 * kill_menu_item records a pid, name and creation time in the shared KillTarget. show_kill_modal
 * then opens the process through hold_process and keeps it in AppState::kill_hold while the dialog
 * waits. Each frame it merges the keyboard answer with the dialog's buttons. A confirm goes to
 * terminate_process; its error text stays in AppState::kill_error and is shown in the dialog until
 * the user answers again. Clearing the target's name closes the dialog, and the next frame that
 * finds no name releases the held process.
 */
#include "ui/widgets/process_kill_modal.h"

#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/text.h"
#include "util/log.h"
#include "util/system_error.h"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>

namespace vorix::ui::widgets {

namespace tk = toolkit;
namespace palette = hud::palette;
namespace vk = platform::windows::vk;

namespace {

// A process id that no longer names the chosen process: what Windows says for an id that is gone.
constexpr std::uint32_t kErrorInvalidParameter = 87;

const ImVec2 kBoxSize{460.0f, 230.0f};
constexpr float kTitleStripHeight = 36.0f;

// Ids 0 and 4 belong to the system; both hold_process and terminate_process refuse them, together
// with this program's own id.
bool is_system_pid(std::uint32_t pid) { return pid == 0 || pid == 4; }

// Compares only ASCII letters without case, so "Explorer.EXE" matches "explorer.exe"; any other
// byte must match exactly, and the lengths must be equal.
bool same_name_ignoring_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool single_char_of(const std::u32string& text, char32_t lower, char32_t upper) {
    return text.size() == 1 && (text[0] == lower || text[0] == upper);
}

std::string protected_refusal(std::uint32_t pid) {
    return fmt::format("システム保護プロセス (PID: {}) の強制終了は禁止されています。", pid);
}

}  // namespace

// Key presses with the repeat flag are skipped, so holding Y does not confirm again on later
// frames. Both a key and the typed text can set both flags in one frame; show_kill_modal then
// prefers confirm.
KillAnswer kill_modal_keys(const platform::windows::FrameInput& input) {
    KillAnswer answer;
    for (const platform::windows::KeyPress& press : input.key_presses) {
        if (press.repeat) continue;
        if (press.key == 'Y') answer.confirm = true;
        if (press.key == 'N' || press.key == vk::escape) answer.cancel = true;
    }
    if (single_char_of(input.first_press_text, U'y', U'Y')) answer.confirm = true;
    if (single_char_of(input.first_press_text, U'n', U'N')) answer.cancel = true;
    return answer;
}

app::KillHold hold_process(platform::windows::ProcessControl& control, std::uint32_t pid,
                           const std::string& name, std::uint64_t create_time) {
    app::KillHold hold;
    hold.pid = pid;
    hold.name = name;
    hold.create_time = create_time;
    // Refused at termination without opening anything.
    if (is_system_pid(pid) || pid == control.current_pid()) return hold;
    std::uint32_t error = 0;
    hold.process = control.open(pid, error);
    if (!hold.process) {
        hold.open_error = error;
        return hold;
    }
    const std::optional<std::string> image = hold.process->image_name();
    const std::optional<std::uint64_t> started = hold.process->creation_time();
    // Guards against pid reuse. An image name that cannot be read, a different name or a different
    // creation time all drop the handle and record error 87. A creation time that cannot be read
    // is an empty optional, and it never equals create_time.
    if (!image || !same_name_ignoring_case(*image, name) || started != create_time) {
        hold.process.reset();
        hold.open_error = kErrorInvalidParameter;
    }
    return hold;
}

std::optional<std::string> terminate_process(platform::windows::ProcessControl& control, app::KillHold& hold) {
    const std::uint32_t pid = hold.pid;
    // Ending these ends the session or this program.
    if (is_system_pid(pid) || pid == control.current_pid()) return protected_refusal(pid);
    if (!hold.process)
        return fmt::format("プロセスオープンに失敗しました (PID: {}, 権限不足または終了済み): {}", pid,
                           control.error_text(hold.open_error));
    // A critical process takes Windows down with it; one that cannot be asked is not risked.
    if (hold.process->is_critical().value_or(true)) return protected_refusal(pid);
    const std::uint32_t error = hold.process->terminate(1);
    if (error != 0)
        return fmt::format("プロセスの強制終了に失敗しました (PID: {}, Win32エラーコード: {})", pid,
                           util::win32_error_text(error));
    // Only success closes the handle; after a failure it stays open so the user can confirm again.
    hold.process.reset();
    return std::nullopt;
}

void kill_menu_item(app::KillTarget& kill_target, const sensors::processes::ProcessEntry& entry) {
    tk::ButtonOptions o;
    o.label = tk::RichText("こいつを抹消", 12.0f, palette::kRed).strong();
    o.fill = tk::Color::rgb(28, 14, 20);
    // The menu is at least 130 wide.
    o.min_size = ImVec2(130.0f - 2.0f * ImGui::GetStyle().WindowPadding.x, 0.0f);
    if (tk::button(o)) {
        kill_target.pid = entry.pid;
        kill_target.name = entry.name;
        kill_target.create_time = entry.create_time;
        // The target is recorded before the menu closes, and show_kill_modal opens the dialog in a
        // later frame from the name it finds.
        ImGui::CloseCurrentPopup();
    }
}

void kill_modal_body(const std::string& name, std::uint32_t pid, const std::optional<std::string>& kill_error,
                     bool& confirm, bool& cancel) {
    tk::ScopedItemSpacing spacing(8.0f, 0.0f);
    tk::space(6.0f);
    {
        tk::HudRow row;
        row.left()
            .label(tk::RichText("対象プロセス:", 12.0f, palette::kGreyBlue))
            .label(tk::RichText(fmt::format("{} (PID: {})", name, pid), 12.0f, palette::kCyan).strong());
    }
    tk::space(8.0f);
    tk::label(tk::RichText("本当に抹消してもよろしいですか Ｙ／Ｎ", 15.0f, palette::kWhiteBlue).strong());
    tk::space(4.0f);
    if (kill_error) {
        tk::label(tk::RichText(fmt::format("エラー: {}", *kill_error), 11.0f, palette::kRed));
    } else {
        tk::label(tk::RichText("※強制終了すると保存されていないデータは失われます。", 10.5f, palette::kGreyBlue));
    }
    tk::space(12.0f);
    {
        tk::ButtonOptions yes;
        yes.label = tk::RichText("  [ Y ] 抹消する  ", 13.0f, tk::Color::rgb(255, 255, 255)).strong();
        yes.fill = tk::Color::rgb(180, 20, 40);
        yes.stroke = tk::Stroke{1.0f, palette::kRed};
        yes.rounding = 4.0f;
        yes.min_size = ImVec2(180.0f, 32.0f);
        tk::ButtonOptions no;
        no.label = tk::RichText("  [ N ] キャンセル  ", 13.0f, palette::kCyan).strong();
        no.fill = tk::Color::rgb(20, 32, 48);
        no.stroke = tk::Stroke{1.0f, palette::kCyan};
        no.rounding = 4.0f;
        no.min_size = ImVec2(180.0f, 32.0f);
        bool yes_clicked = false, no_clicked = false;
        // Zero spacing leaves only the explicit 10 and 20 gaps between the buttons.
        tk::ScopedItemSpacing exact(0.0f, 0.0f);
        tk::HudRow row;
        row.left().space(10.0f).button(std::move(yes), &yes_clicked).space(20.0f).button(std::move(no), &no_clicked);
        // The row is ended explicitly so the click flags are read inside this scope, after the row
        // is finished.
        row.end();
        if (yes_clicked) confirm = true;
        if (no_clicked) cancel = true;
    }
    tk::space(6.0f);
    {
        tk::HudRow row;
        row.left().space(40.0f).label(
            tk::RichText("( キーボードの [Y] または [N] キーでも直接応答可能 )", 10.0f, palette::kGreyBlue));
    }
}

void kill_modal_area(const tk::Rect& rect, const std::string& name, std::uint32_t pid,
                     const std::optional<std::string>& kill_error, bool& confirm, bool& cancel) {
    // A separate foreground area keeps the content above the dimming overlay drawn in
    // show_kill_modal, so its buttons still take clicks.
    tk::ForegroundArea area("##kill_modal_content", rect.min, ImVec2(rect.width(), rect.height()));
    kill_modal_body(name, pid, kill_error, confirm, cancel);
}

void show_kill_modal(const platform::windows::FrameContext& frame, app::AppState& state) {
    // No target name means no dialog; resetting the hold here also covers a target that was
    // cleared elsewhere.
    if (!state.kill_target.name) {
        state.kill_hold.reset();  // closes a process still held
        return;
    }
    const std::string name = *state.kill_target.name;
    const std::uint32_t pid = state.kill_target.pid;
    // The process control is created on first use and kept in state for later dialogs.
    if (!state.process_control) state.process_control = platform::windows::make_system_process_control();
    const std::uint64_t create_time = state.kill_target.create_time;
    // Re-opening whenever pid, name or creation time differ means a hold never outlives the target
    // it was opened for.
    if (!state.kill_hold || state.kill_hold->pid != pid || state.kill_hold->name != name ||
        state.kill_hold->create_time != create_time) {
        // A new choice: the previous process is let go and its error no longer applies.
        state.kill_hold.reset();
        state.kill_error.reset();
        state.kill_hold = hold_process(*state.process_control, pid, name, create_time);
    }

    const tk::Rect screen = tk::screen_rect();
    const ImVec2 centre = screen.center();
    // A 460 by 230 box centred on the screen: on a 1920 by 1080 screen it spans x 730 to 1190 and
    // y 425 to 655.
    const tk::Rect box{{centre.x - kBoxSize.x * 0.5f, centre.y - kBoxSize.y * 0.5f},
                       {centre.x + kBoxSize.x * 0.5f, centre.y + kBoxSize.y * 0.5f}};
    bool confirm = false, cancel = false;
    {
        // The dialog is modal: the dimming takes the pointer and the wheel over the whole
        // window, so nothing of the HUD behind it acts. The content area above it keeps its
        // buttons.
        tk::ForegroundArea layer("##kill_modal_overlay", screen.min, ImVec2(screen.width(), screen.height()));
        tk::paint_rect_filled(screen, 0.0f, tk::Color::unmultiplied(0, 0, 0, 180));
        const KillAnswer keys = kill_modal_keys(frame.input());
        tk::paint_rect_filled(box, 8.0f, tk::Color::rgb(14, 18, 28));
        tk::paint_rect_stroke(box, 8.0f, tk::Stroke{2.0f, palette::kRed});
        tk::paint_rect_filled(tk::Rect{box.min, {box.max.x, box.min.y + kTitleStripHeight}}, 8.0f,
                              tk::Color::unmultiplied(255, 34, 68, 30), ImDrawFlags_RoundCornersTop);
        tk::paint_text(ImVec2(box.min.x + 16.0f, box.min.y + 18.0f), tk::kLeftCenter,
                       tk::RichText("⚠ WARNING: PROCESS TERMINATION", 13.0f, palette::kRed));
        if (keys.confirm) {
            confirm = true;
        } else if (keys.cancel) {
            cancel = true;
        }
    }
    // The content starts 44 below the box top, below the 36-high title strip, with insets of 20 at
    // the sides and 16 at the bottom.
    const tk::Rect content{{box.min.x + 20.0f, box.min.y + 44.0f}, {box.max.x - 20.0f, box.max.y - 16.0f}};
    kill_modal_area(content, name, pid, state.kill_error, confirm, cancel);

    if (confirm) {
        // On failure the target, the hold and the error all stay, so the dialog remains open
        // showing the error and another confirm retries.
        if (const std::optional<std::string> error = terminate_process(*state.process_control, *state.kill_hold)) {
            log::error(kKillLogTarget, "プロセス強制抹消失敗: {} (PID: {}): {}", name, pid, *error);
            state.kill_error = *error;
            return;
        }
        // The pid is dropped from the rankings at once, so its row leaves the table before the
        // next sample.
        state.rankings.remove_pid(pid);
        state.kill_target.name.reset();
        state.kill_error.reset();
        state.kill_hold.reset();
        log::info(kKillLogTarget, "プロセス強制抹消完了: {} (PID: {})", name, pid);
    } else if (cancel) {
        state.kill_target.name.reset();
        state.kill_error.reset();
        state.kill_hold.reset();
    }
}

}  // namespace vorix::ui::widgets
