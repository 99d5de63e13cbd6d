#include "support/fake_frame_context.h"
#include "support/headless_ui.h"
#include "support/hud_rig.h"
#include "support/hud_state.h"
#include "support/log_lines.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/recorder.h"
#include "ui/widgets/process_kill_modal.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tk = vorix::ui::toolkit;
namespace w = vorix::ui::widgets;
namespace pal = vorix::ui::hud::palette;

using vorix::platform::windows::FrameInput;
using vorix::platform::windows::HeldProcess;
using vorix::platform::windows::KeyPress;
using vorix::platform::windows::ProcessControl;
using vorix::sensors::processes::ProcessEntry;

namespace {

constexpr std::uint32_t kOwnPid = 4242;
constexpr std::uint64_t kStarted = 133'500'000'000'000'000ull;  // when every fake process started

// Processes by pid; opening one that is missing fails with its open_error.
class FakeProcessControl final : public ProcessControl {
public:
    struct Process {
        std::string image = "target.exe";
        std::optional<bool> critical = false;
        std::uint32_t terminate_error = 0;
        std::uint32_t open_error = 0;  // non-zero: cannot be opened
        std::optional<std::uint64_t> started = kStarted;
    };
    std::map<std::uint32_t, Process> processes;
    std::vector<std::uint32_t> opened;
    std::vector<std::uint32_t> terminated;
    std::shared_ptr<int> live = std::make_shared<int>(0);  // handles not yet closed

    std::uint32_t current_pid() const override { return kOwnPid; }
    std::unique_ptr<HeldProcess> open(std::uint32_t pid, std::uint32_t& error) override {
        opened.push_back(pid);
        const auto it = processes.find(pid);
        if (it == processes.end()) {
            error = 87;
            return nullptr;
        }
        if (it->second.open_error != 0) {
            error = it->second.open_error;
            return nullptr;
        }
        return std::make_unique<Held>(*this, pid);
    }
    std::string error_text(std::uint32_t code) const override { return "system text " + std::to_string(code); }

private:
    class Held final : public HeldProcess {
    public:
        Held(FakeProcessControl& owner, std::uint32_t pid) : owner_(owner), pid_(pid), live_(owner.live) { ++*live_; }
        ~Held() override { --*live_; }
        std::optional<std::string> image_name() override { return owner_.processes.at(pid_).image; }
        std::optional<std::uint64_t> creation_time() override { return owner_.processes.at(pid_).started; }
        std::optional<bool> is_critical() override { return owner_.processes.at(pid_).critical; }
        std::uint32_t terminate(std::uint32_t exit_code) override {
            EXPECT_EQ(exit_code, 1u);
            owner_.terminated.push_back(pid_);
            return owner_.processes.at(pid_).terminate_error;
        }

    private:
        FakeProcessControl& owner_;
        std::uint32_t pid_;
        std::shared_ptr<int> live_;
    };
};

// ------------------------------------------------------------------ keyboard

TEST(KillModalKeys, FirstPressesAndSingleTypedLetters) {
    struct Case {
        std::vector<KeyPress> presses;
        std::u32string typed;
        bool confirm, cancel;
    } cases[] = {
        {{{'Y', false}}, U"", true, false},
        {{}, U"y", true, false},
        {{}, U"Y", true, false},
        {{{'N', false}}, U"", false, true},
        {{{0x1B, false}}, U"", false, true},
        {{}, U"n", false, true},
        {{{'Y', false}, {'N', false}}, U"", true, true},
        {{{'Y', true}}, U"", false, false},  // a held key's auto-repeat
        {{}, U"yy", false, false},
        {{}, U"ÿ", false, false},
        {{{'X', false}}, U"x", false, false},
    };
    for (const Case& c : cases) {
        FrameInput input;
        input.key_presses = c.presses;
        input.first_press_text = c.typed;
        input.text = c.typed;
        const w::KillAnswer answer = w::kill_modal_keys(input);
        EXPECT_EQ(answer.confirm, c.confirm) << c.presses.size() << " keys, " << c.typed.size() << " typed";
        EXPECT_EQ(answer.cancel, c.cancel) << c.presses.size() << " keys, " << c.typed.size() << " typed";
    }
    FrameInput repeated_text;
    repeated_text.text = U"y";  // typed by auto-repeat only
    EXPECT_FALSE(w::kill_modal_keys(repeated_text).confirm);
}

// ------------------------------------------------------------------ termination

TEST(TerminateProcess, RefusalsAndFailuresGiveTheirTexts) {
    FakeProcessControl control;
    control.processes[100] = {"critical.exe", true};
    control.processes[101] = {"unknown.exe", std::nullopt};
    control.processes[102] = {"denied.exe", false, 0, 5};
    control.processes[103] = {"stuck.exe", false, 5};
    control.processes[104] = {"other.exe"};
    control.processes[106] = {"same.exe"};
    control.processes[107] = {"unread.exe", false, 0, 0, std::nullopt};
    struct Case {
        std::uint32_t pid;
        const char* name;
        const char* error;
        bool opens;
        std::uint64_t listed_start = kStarted;
    } cases[] = {
        {0, "Idle", "システム保護プロセス (PID: 0) の強制終了は禁止されています。", false},
        {4, "System", "システム保護プロセス (PID: 4) の強制終了は禁止されています。", false},
        {kOwnPid, "vorix_system_monitor.exe", "システム保護プロセス (PID: 4242) の強制終了は禁止されています。", false},
        {100, "critical.exe", "システム保護プロセス (PID: 100) の強制終了は禁止されています。", true},
        {101, "unknown.exe", "システム保護プロセス (PID: 101) の強制終了は禁止されています。", true},
        {102, "denied.exe", "プロセスオープンに失敗しました (PID: 102, 権限不足または終了済み): system text 5", true},
        {105, "gone.exe", "プロセスオープンに失敗しました (PID: 105, 権限不足または終了済み): system text 87", true},
        // The id went to another program since the row was drawn.
        {104, "chosen.exe", "プロセスオープンに失敗しました (PID: 104, 権限不足または終了済み): system text 87", true},
        // ... to another process of the same name, or to one whose start cannot be read.
        {106, "same.exe", "プロセスオープンに失敗しました (PID: 106, 権限不足または終了済み): system text 87", true,
         kStarted - 1},
        {107, "unread.exe", "プロセスオープンに失敗しました (PID: 107, 権限不足または終了済み): system text 87", true},
        {103, "stuck.exe", "プロセスの強制終了に失敗しました (PID: 103, Win32エラーコード: WIN32_ERROR(5))", true},
    };
    for (const Case& c : cases) {
        control.opened.clear();
        vorix::app::KillHold hold = w::hold_process(control, c.pid, c.name, c.listed_start);
        EXPECT_EQ(w::terminate_process(control, hold), std::optional<std::string>(c.error)) << c.pid;
        EXPECT_EQ(!control.opened.empty(), c.opens) << c.pid;
        // What was opened stays held until the dialog lets it go.
        EXPECT_EQ(hold.process != nullptr, c.pid == 100 || c.pid == 101 || c.pid == 103) << c.pid;
    }
    EXPECT_EQ(control.terminated, std::vector<std::uint32_t>{103});
}

TEST(TerminateProcess, EndsTheHeldProcessAndLetsItGo) {
    FakeProcessControl control;
    control.processes[300] = {"Notepad.EXE"};
    vorix::app::KillHold hold = w::hold_process(control, 300, "notepad.exe", kStarted);  // names compare without case
    EXPECT_EQ(*control.live, 1);
    EXPECT_EQ(w::terminate_process(control, hold), std::nullopt);
    EXPECT_EQ(control.terminated, std::vector<std::uint32_t>{300});
    EXPECT_EQ(*control.live, 0);
}

// ------------------------------------------------------------------ the dialog

class KillModal : public ::testing::Test {
protected:
    KillModal() : state(vorix::testing::blank_app_state()) {
        auto fake = std::make_unique<FakeProcessControl>();
        control = fake.get();
        state.process_control = std::move(fake);
        control->processes[77] = {"victim.exe"};
        ProcessEntry victim;
        victim.pid = 77;
        victim.name = "victim.exe";
        ProcessEntry other;
        other.pid = 78;
        other.name = "other.exe";
        state.rankings.by_cpu = {victim, other};
        state.rankings.by_igpu = {victim};
        state.rankings.by_dgpu = {other, victim};
    }

    void choose(std::uint32_t pid, std::string name, std::uint64_t listed_start = kStarted) {
        state.kill_target.pid = pid;
        state.kill_target.name = std::move(name);
        state.kill_target.create_time = listed_start;
    }
    // One frame with this input record.
    void frame(FrameInput input = {}) {
        context.frame_input = std::move(input);
        ui.frame([&] { w::show_kill_modal(context, state); });
    }
    void frame_with_key(int key) {
        FrameInput input;
        input.key_presses = {{key, false}};
        frame(std::move(input));
    }
    // Clicks one of the dialog's buttons, with the given keys in the frame the click completes.
    void click_button(const std::string& label, std::vector<KeyPress> keys = {}) {
        frame();
        const tk::DrawRecord* button = ui.recorder().find_text(label);
        ASSERT_NE(button, nullptr) << label;
        ui.move_mouse(button->rect.center());
        frame();
        ui.mouse_down();
        frame();
        ui.mouse_up();
        FrameInput input;
        input.key_presses = std::move(keys);
        frame(std::move(input));
    }
    bool open() const { return state.kill_target.name.has_value(); }
    bool drew(const std::string& text) const { return ui.recorder().find_text(text) != nullptr; }

    vorix::testing::HeadlessUi ui{ImVec2(1280, 800)};
    vorix::testing::FakeFrameContext context;
    vorix::app::AppState state;
    FakeProcessControl* control = nullptr;
    vorix::testing::LogLines log_lines;
};

TEST_F(KillModal, DrawsNothingWithoutATarget) {
    frame_with_key('Y');
    EXPECT_TRUE(ui.recorder().records.empty());
    EXPECT_TRUE(control->opened.empty());
}

TEST_F(KillModal, ShowsTheChosenProcessAsPlainText) {
    choose(77, "%s {} ##id");
    frame();
    EXPECT_TRUE(drew("⚠ WARNING: PROCESS TERMINATION"));
    EXPECT_TRUE(drew("%s {} ##id (PID: 77)"));
    EXPECT_TRUE(drew("本当に抹消してもよろしいですか Ｙ／Ｎ"));
    EXPECT_TRUE(drew("※強制終了すると保存されていないデータは失われます。"));
    EXPECT_TRUE(drew("( キーボードの [Y] または [N] キーでも直接応答可能 )"));
    for (const char* label : {"  [ Y ] 抹消する  ", "  [ N ] キャンセル  "}) {
        const tk::DrawRecord* b = ui.recorder().find_text(label);
        ASSERT_NE(b, nullptr) << label;
        EXPECT_EQ(b->kind, tk::RecordKind::Button);
        EXPECT_FLOAT_EQ(b->rect.width(), 180.0f);
        EXPECT_FLOAT_EQ(b->rect.height(), 32.0f);
    }
    // The box is centred: 460 x 230 on 1280 x 800.
    const tk::DrawRecord* title = ui.recorder().find_text("⚠ WARNING: PROCESS TERMINATION");
    EXPECT_FLOAT_EQ(title->rect.min.x, 410.0f + 16.0f);
    EXPECT_EQ(control->opened, std::vector<std::uint32_t>{77});  // held from the choice on
    EXPECT_EQ(*control->live, 0);  // "%s {} ##id" is not the image's name: nothing is held
}

TEST_F(KillModal, ConfirmEndsTheProcessAndRemovesItFromEveryList) {
    choose(77, "victim.exe");
    frame();
    EXPECT_EQ(*control->live, 1);
    frame_with_key('Y');
    EXPECT_EQ(control->terminated, std::vector<std::uint32_t>{77});
    EXPECT_FALSE(open());
    EXPECT_EQ(state.kill_error, std::nullopt);
    EXPECT_EQ(*control->live, 0);
    for (const auto* list : {&state.rankings.by_cpu, &state.rankings.by_igpu, &state.rankings.by_dgpu})
        for (const ProcessEntry& e : *list) EXPECT_NE(e.pid, 77u);
    EXPECT_EQ(state.rankings.by_cpu.size(), 1u);
    ASSERT_EQ(log_lines.lines().size(), 1u);
    EXPECT_EQ(log_lines.lines()[0].level, vorix::log::Level::Info);
    EXPECT_EQ(log_lines.lines()[0].target, "vorix_system_monitor::ui::widgets::process_kill_modal");
    EXPECT_EQ(log_lines.lines()[0].message, "プロセス強制抹消完了: victim.exe (PID: 77)");
    frame();
    EXPECT_FALSE(drew("⚠ WARNING: PROCESS TERMINATION"));
}

TEST_F(KillModal, FailureShowsTheErrorUntilCancelled) {
    control->processes[77].terminate_error = 5;
    choose(77, "victim.exe");
    frame_with_key('Y');
    const std::string error = "プロセスの強制終了に失敗しました (PID: 77, Win32エラーコード: WIN32_ERROR(5))";
    EXPECT_EQ(state.kill_error, error);
    EXPECT_TRUE(open());
    EXPECT_EQ(state.rankings.by_cpu.size(), 2u);
    ASSERT_EQ(log_lines.lines().size(), 1u);
    EXPECT_EQ(log_lines.lines()[0].level, vorix::log::Level::Error);
    EXPECT_EQ(log_lines.lines()[0].message, "プロセス強制抹消失敗: victim.exe (PID: 77): " + error);

    frame();
    const tk::DrawRecord* line = ui.recorder().find_text("エラー: " + error);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->colour, pal::kRed);
    EXPECT_FALSE(drew("※強制終了すると保存されていないデータは失われます。"));

    frame_with_key('Y');  // tries again with the same held process
    EXPECT_EQ(control->terminated, (std::vector<std::uint32_t>{77, 77}));
    EXPECT_EQ(control->opened, std::vector<std::uint32_t>{77});

    frame_with_key(0x1B);
    EXPECT_FALSE(open());
    EXPECT_EQ(state.kill_error, std::nullopt);
    EXPECT_EQ(*control->live, 0);
    EXPECT_EQ(log_lines.lines().size(), 2u);  // cancelling logs nothing

    choose(78, "other.exe");
    frame();
    EXPECT_TRUE(drew("※強制終了すると保存されていないデータは失われます。"));
}

TEST_F(KillModal, ANewChoiceLetsThePreviousProcessGoAndClearsItsError) {
    control->processes[77].terminate_error = 5;
    control->processes[78] = {"other.exe"};
    choose(77, "victim.exe");
    frame_with_key('Y');
    ASSERT_TRUE(state.kill_error.has_value());
    choose(78, "other.exe");
    frame();
    EXPECT_EQ(state.kill_error, std::nullopt);
    EXPECT_EQ(*control->live, 1);
    EXPECT_EQ(control->opened, (std::vector<std::uint32_t>{77, 78}));
    frame_with_key('Y');
    EXPECT_EQ(control->terminated, (std::vector<std::uint32_t>{77, 78}));
}

// Between the listing and the choice the pid went to a new process of the same name.
TEST_F(KillModal, AReusedPidWithTheSameNameIsNotEnded) {
    control->processes[77].started = kStarted + 10'000'000;  // started a second after the listing
    choose(77, "victim.exe");
    frame_with_key('Y');
    EXPECT_TRUE(control->terminated.empty());
    EXPECT_EQ(*control->live, 0);
    EXPECT_EQ(state.kill_error,
              "プロセスオープンに失敗しました (PID: 77, 権限不足または終了済み): system text 87");
    EXPECT_TRUE(open());

    // Chosen again from a fresh listing, the same pid is now that process and can be ended.
    choose(77, "victim.exe", kStarted + 10'000'000);
    frame_with_key('Y');
    EXPECT_EQ(control->terminated, std::vector<std::uint32_t>{77});
    EXPECT_FALSE(open());
}

TEST_F(KillModal, ConfirmWinsOverCancelWithinAFrame) {
    choose(77, "victim.exe");
    FrameInput both;
    both.key_presses = {{'N', false}, {'Y', false}};
    frame(both);
    EXPECT_EQ(control->terminated, std::vector<std::uint32_t>{77});

    control->processes[78] = {"other.exe"};
    choose(78, "other.exe");
    click_button("  [ N ] キャンセル  ", {{'Y', false}});
    EXPECT_EQ(control->terminated, (std::vector<std::uint32_t>{77, 78}));
}

TEST_F(KillModal, ButtonsAnswerToo) {
    choose(77, "victim.exe");
    click_button("  [ N ] キャンセル  ");
    EXPECT_FALSE(open());
    EXPECT_TRUE(control->terminated.empty());

    choose(77, "victim.exe");
    click_button("  [ Y ] 抹消する  ", {{'N', false}});
    EXPECT_EQ(control->terminated, std::vector<std::uint32_t>{77});
    EXPECT_FALSE(open());
}

TEST_F(KillModal, AHeldKeyAnswersOnce) {
    control->processes[77].terminate_error = 5;
    choose(77, "victim.exe");
    frame_with_key('Y');
    FrameInput held;
    held.key_presses = {{'Y', true}};
    held.text = std::u32string(U"y");
    frame(held);
    frame(held);
    EXPECT_EQ(control->terminated.size(), 1u);
}

TEST(KillModalOverTheHud, TheHudBehindTakesNoClickUntilTheDialogCloses) {
    vorix::testing::HudRig rig;
    rig.state.config.window.fullscreen = false;  // with the title bar's buttons
    auto fake = std::make_unique<FakeProcessControl>();
    FakeProcessControl* control = fake.get();
    control->processes[77] = {"victim.exe"};
    rig.state.process_control = std::move(fake);
    rig.state.kill_target.pid = 77;
    rig.state.kill_target.name = "victim.exe";
    const int month = rig.state.calendar_month_offset;
    rig.click("▶");  // the calendar's next month
    rig.click("✕ 終了");
    rig.click("📥 タスクトレイ");
    rig.click("▫ Mini");
    EXPECT_EQ(rig.state.calendar_month_offset, month);
    EXPECT_FALSE(rig.state.quit_requested);
    EXPECT_FALSE(rig.state.hidden_to_tray);
    EXPECT_FALSE(rig.state.config.window.compact_mode);
    EXPECT_TRUE(rig.state.kill_target.name.has_value());
    EXPECT_TRUE(control->terminated.empty());

    // The dialog's own buttons answer; then the HUD takes clicks again.
    rig.click("  [ N ] キャンセル  ");
    EXPECT_FALSE(rig.state.kill_target.name.has_value());
    rig.click("▶");
    EXPECT_EQ(rig.state.calendar_month_offset, month + 1);
}

}  // namespace
