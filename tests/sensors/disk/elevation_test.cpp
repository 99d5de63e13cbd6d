#include "sensors/disk/elevation.h"

#include <gtest/gtest.h>

#include "support/log_lines.h"

using namespace vorix::sensors::disk::elevation;

TEST(Elevation, ExecutableFolder) {
    struct Case {
        std::u16string path;
        std::optional<std::u16string> folder;
    };
    const Case cases[] = {
        {u"C:\\Program Files\\Vorix\\vorix_system_monitor.exe", u"C:\\Program Files\\Vorix"},
        {u"C:\\vorix_system_monitor.exe", u"C:\\"},
        {u"\\\\?\\C:\\長い パス\\vorix_system_monitor.exe", u"\\\\?\\C:\\長い パス"},
        {u"\\\\?\\C:\\vorix_system_monitor.exe", u"\\\\?\\C:\\"},
        {u"\\\\server\\share\\vorix_system_monitor.exe", u"\\\\server\\share"},
        {u"\\vorix_system_monitor.exe", u"\\"},
        {u"D:/tools/vorix_system_monitor.exe", u"D:/tools"},
        {u"vorix_system_monitor.exe", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parent_folder(c.path), c.folder);
}

namespace {

struct FakeShell {
    std::optional<std::u16string> exe = u"C:\\Program Files\\Vorix\\vorix_system_monitor.exe";
    LaunchOutcome outcome{true, 0};
    std::vector<ElevatedLaunch> launches;
    int exits = 0;
    std::size_t log_events_at_exit = 0;
    vorix::testing::LogLines* log = nullptr;

    RestartOps ops() {
        RestartOps o;
        o.exe_path = [this](std::string& error) {
            if (!exe) error = "The specified module could not be found. (0x8007007E)";
            return exe;
        };
        o.shell_execute = [this](const ElevatedLaunch& l) {
            launches.push_back(l);
            return outcome;
        };
        o.exit_process = [this] {
            ++exits;
            log_events_at_exit = log->lines().size();
        };
        return o;
    }
};

}  // namespace

TEST(Elevation, LaunchedCopyEndsThisProcessAfterLogging) {
    vorix::testing::LogLines log;
    FakeShell shell;
    shell.log = &log;
    EXPECT_TRUE(restart_self_elevated_with(shell.ops()));
    ASSERT_EQ(shell.launches.size(), 1u);
    const ElevatedLaunch& l = shell.launches[0];
    EXPECT_EQ(l.verb, u"runas");
    EXPECT_EQ(l.file, u"C:\\Program Files\\Vorix\\vorix_system_monitor.exe");
    EXPECT_EQ(l.parameters, u"--elevated");
    EXPECT_EQ(l.directory, u"C:\\Program Files\\Vorix");
    EXPECT_EQ(shell.exits, 1);
    ASSERT_EQ(shell.log_events_at_exit, 1u);  // the line is out before the process ends
    EXPECT_EQ(log.lines()[0].level, vorix::log::Level::Info);
    EXPECT_EQ(log.lines()[0].target, "vorix_system_monitor::sensors::disk::elevation");
    EXPECT_EQ(log.lines()[0].message, "Elevated process launched successfully, exiting parent unprivileged process");
}

TEST(Elevation, NoCopyStartedLeavesTheProcessRunning) {
    struct Case {
        const char* what;
        bool exe_found;
        LaunchOutcome outcome;
        std::size_t launches;
        std::string warning;
    };
    const Case cases[] = {
        {"prompt declined", true, {false, 1223}, 1,
         "restart_self_elevated: ShellExecuteExW runas failed or cancelled. Win32Error: 1223 (WIN32_ERROR(1223))"},
        {"no process handle", true, {false, 0}, 1,
         "restart_self_elevated: ShellExecuteExW runas failed or cancelled. Win32Error: 0 (WIN32_ERROR(0))"},
        {"own path unknown", false, {true, 0}, 0,
         "Failed to get current_exe for elevation: The specified module could not be found. (0x8007007E)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vorix::testing::LogLines log;
        FakeShell shell;
        shell.log = &log;
        if (!c.exe_found) shell.exe.reset();
        shell.outcome = c.outcome;
        EXPECT_FALSE(restart_self_elevated_with(shell.ops()));
        EXPECT_EQ(shell.launches.size(), c.launches);
        EXPECT_EQ(shell.exits, 0);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, vorix::log::Level::Warn);
        EXPECT_EQ(log.lines()[0].message, c.warning);
    }
}

TEST(Elevation, BareFileNameIsLaunchedWithoutAFolder) {
    const ElevatedLaunch l = elevated_launch_for(u"vorix_system_monitor.exe");
    EXPECT_EQ(l.directory, std::nullopt);
    EXPECT_EQ(l.file, u"vorix_system_monitor.exe");
}
