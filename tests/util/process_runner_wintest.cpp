// The process runner against a real child program (vorix_test_child.exe, built beside this
// test executable).
#include <windows.h>

#include "support/module_path_win32.h"
#include "util/powershell.h"
#include "util/process_runner.h"
#include "util/utf16_win32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace vorix::util {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

std::string child_path() { return narrow(vorix::testing::test_child_path()); }

ProcessResult run_child(std::vector<std::string> arguments, std::chrono::milliseconds limit = 10s) {
    ProcessRequest request;
    request.program = child_path();
    request.arguments = std::move(arguments);
    request.time_limit = limit;
    return make_system_process_runner()->run(request);
}

TEST(ProcessRunner, CapturesBothStreamsAndTheExitCode) {
    const ProcessResult result = run_child({"lines", "3"});
    EXPECT_EQ(result.outcome, ProcessOutcome::Exited);
    EXPECT_TRUE(result.succeeded());
    EXPECT_THAT(result.standard_output, HasSubstr("line 1"));
    EXPECT_THAT(result.standard_output, HasSubstr("line 3"));
    EXPECT_THAT(result.standard_error, HasSubstr("a warning"));

    const ProcessResult failed = run_child({"exit", "7"});
    EXPECT_EQ(failed.outcome, ProcessOutcome::Exited);
    EXPECT_EQ(failed.exit_code, 7u);
    EXPECT_FALSE(failed.succeeded());
}

TEST(ProcessRunner, ChildSeesOnlyTheSystemEnvironmentAndStartsInTheSystemFolder) {
    SetEnvironmentVariableW(L"COR_PROFILER_PATH", L"C:\\Users\\someone\\hook.dll");
    const ProcessResult result = run_child({"env"});
    SetEnvironmentVariableW(L"COR_PROFILER_PATH", nullptr);
    ASSERT_TRUE(result.succeeded()) << result.error;
    std::string out = result.standard_output;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    wchar_t windows[MAX_PATH + 1] = {};
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    GetSystemDirectoryW(system, MAX_PATH + 1);
    // The system may add entries of its own (the "=C:" drive folders, Wine's loader its WINE*
    // paths); every other variable is in the minimal set.
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(CompareStringOrdinal(widen(lines[0]).c_str(), -1, system, -1, TRUE) == CSTR_EQUAL ||
                CompareStringOrdinal(widen(lines[0]).c_str(), -1, (std::wstring(system) + L"\\").c_str(), -1,
                                     TRUE) == CSTR_EQUAL)
        << lines[0];
    const auto expected = minimal_child_environment(narrow(windows), narrow(system));
    for (const auto& entry : expected) EXPECT_THAT(lines, ::testing::Contains(entry));
    EXPECT_THAT(out, ::testing::Not(HasSubstr("COR_PROFILER_PATH")));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].rfind('=', 0) == 0 || lines[i].rfind("WINE", 0) == 0) continue;
        EXPECT_THAT(expected, ::testing::Contains(lines[i])) << "unexpected variable " << lines[i];
    }
}

TEST(ProcessRunner, ArgumentsArriveExactlyAsGiven) {
    const ProcessResult result = run_child({"args", "two words", "", "quote \" inside", "C:\\dir with space\\",
                                            "\xE6\xB8\xA9\xE5\xBA\xA6"});
    ASSERT_TRUE(result.succeeded()) << result.error;
    std::string out = result.standard_output;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    EXPECT_EQ(out, "[two words]\n[]\n[quote \" inside]\n[C:\\dir with space\\]\n[\xE6\xB8\xA9\xE5\xBA\xA6]\n");
}

TEST(ProcessRunner, HangingChildIsStoppedAtTheLimit) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = run_child({"sleep", "60000"}, 700ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.outcome, ProcessOutcome::TimedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_THAT(result.error, HasSubstr("time limit"));
    EXPECT_GE(took, 650ms);
    EXPECT_LT(took, 5s);
}

TEST(ProcessRunner, LeftoverGrandchildDoesNotHoldTheCallerBack) {
    // The child starts a sleeper that inherits its output pipes, then exits at once.
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = run_child({"orphan", "60000", child_path()}, 8s);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.outcome, ProcessOutcome::Exited) << result.error;
    EXPECT_THAT(result.standard_output, HasSubstr("started"));
    EXPECT_LT(took, 5s);
}

TEST(ProcessRunner, ChattyChildCannotFillAPipeAndStall) {
    const ProcessResult result = run_child({"flood", "1048576"});
    ASSERT_TRUE(result.succeeded()) << result.error;
    EXPECT_GE(result.standard_output.size(), 1048576u);
    EXPECT_GE(result.standard_error.size(), 1048576u);
}

TEST(ProcessRunner, MissingProgramFailsToStart) {
    ProcessRequest request;
    request.program = "C:\\no\\such\\program.exe";
    const ProcessResult result = make_system_process_runner()->run(request);
    EXPECT_EQ(result.outcome, ProcessOutcome::FailedToStart);
    EXPECT_THAT(result.error, HasSubstr("CreateProcessW failed: WIN32_ERROR("));

    request.program.clear();
    EXPECT_EQ(make_system_process_runner()->run(request).outcome, ProcessOutcome::FailedToStart);
}

TEST(PowerShellPath, IsUnderTheSystemFolder) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(system_powershell_path(), narrow(system) + "\\WindowsPowerShell\\v1.0\\powershell.exe");
}

}  // namespace
}  // namespace vorix::util
