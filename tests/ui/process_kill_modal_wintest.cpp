// Termination against real processes: a child this test starts (vorix_test_child.exe, built
// beside this test executable) and the test itself.
#include <windows.h>

#include "platform/windows/process_control.h"
#include "support/module_path_win32.h"
#include "ui/widgets/process_kill_modal.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vorix::ui::widgets {
namespace {

// A sleeping child, ended by the test at the latest when it goes out of scope.
class Child {
public:
    Child() {
        const std::wstring exe = vorix::testing::test_child_path();
        std::wstring line = L"\"" + exe + L"\" sleep 60000";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        started_ = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &startup, &info_) != FALSE;
        if (started_) CloseHandle(info_.hThread);
    }
    ~Child() {
        if (!started_) return;
        TerminateProcess(info_.hProcess, 2);
        CloseHandle(info_.hProcess);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return started_; }
    std::uint64_t creation_time() const {
        FILETIME created{}, exited{}, kernel{}, user{};
        GetProcessTimes(info_.hProcess, &created, &exited, &kernel, &user);
        return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    }
    std::uint32_t pid() const { return info_.dwProcessId; }
    // The exit code once it has ended within the wait, else nothing.
    std::optional<DWORD> exit_code(DWORD wait_ms) const {
        if (WaitForSingleObject(info_.hProcess, wait_ms) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

TEST(TerminateProcessWin32, EndsAChildThroughTheHandleTakenAtTheChoice) {
    Child child;
    ASSERT_TRUE(child.started());
    const auto control = platform::windows::make_system_process_control();
    app::KillHold hold = hold_process(*control, child.pid(), "VORIX_TEST_CHILD.exe", child.creation_time());
    ASSERT_NE(hold.process, nullptr) << control->error_text(hold.open_error);
    EXPECT_EQ(hold.process->is_critical(), std::optional<bool>(false));
    EXPECT_EQ(terminate_process(*control, hold), std::nullopt);
    EXPECT_EQ(hold.process, nullptr);
    EXPECT_EQ(child.exit_code(5000), std::optional<DWORD>(1));
}

TEST(TerminateProcessWin32, RefusesItsOwnProcessAnotherImageAndALaterStart) {
    const auto control = platform::windows::make_system_process_control();
    const std::uint32_t own = GetCurrentProcessId();
    app::KillHold self = hold_process(*control, own, "vorix_win_tests.exe", 0);
    EXPECT_EQ(self.process, nullptr);
    EXPECT_EQ(terminate_process(*control, self),
              "システム保護プロセス (PID: " + std::to_string(own) + ") の強制終了は禁止されています。");

    Child child;
    ASSERT_TRUE(child.started());
    // Another image, or the same image started at another moment than the one listed.
    const std::vector<std::pair<std::string, std::uint64_t>> others = {
        {"notepad.exe", child.creation_time()}, {"vorix_test_child.exe", child.creation_time() + 1}};
    for (const auto& [name, listed_start] : others) {
        app::KillHold other = hold_process(*control, child.pid(), name, listed_start);
        const std::optional<std::string> error = terminate_process(*control, other);
        ASSERT_TRUE(error.has_value()) << name;
        EXPECT_EQ(error->rfind("プロセスオープンに失敗しました (PID: " + std::to_string(child.pid()) +
                                   ", 権限不足または終了済み): ",
                               0),
                  0u)
            << *error;
    }
    EXPECT_EQ(child.exit_code(0), std::nullopt);  // still running
}

}  // namespace
}  // namespace vorix::ui::widgets
