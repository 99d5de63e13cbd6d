// Elevation test and the launch half of the elevated restart against the system.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "sensors/disk/elevation.h"

using namespace vorix::sensors::disk::elevation;

TEST(ElevationWin32, WineReportsTheProcessElevated) { EXPECT_TRUE(is_elevated()); }

TEST(ElevationWin32, OwnPathIsTheRunningModule) {
    std::string error;
    const auto path = system_restart_ops().exe_path(error);
    ASSERT_TRUE(path.has_value()) << error;
    wchar_t expected[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, expected, MAX_PATH);
    EXPECT_EQ(std::wstring(path->begin(), path->end()), expected);
}

TEST(ElevationWin32, LaunchRunsInTheGivenFolder) {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::wstring out = std::wstring(temp) + L"vorix_elevation_launch.txt";
    DeleteFileW(out.c_str());

    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
    const std::wstring args = L"/c cd > \"" + out + L"\"";
    ElevatedLaunch launch{u"runas", std::u16string(cmd.begin(), cmd.end()), std::u16string(args.begin(), args.end()),
                          std::u16string(temp, temp + wcslen(temp) - 1)};
    const LaunchOutcome outcome = system_restart_ops().shell_execute(launch);
    ASSERT_TRUE(outcome.started) << outcome.error;

    std::string folder;
    for (int i = 0; i < 100 && folder.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(out.c_str());
        std::getline(in, folder);
    }
    DeleteFileW(out.c_str());
    while (!folder.empty() && (folder.back() == '\r' || folder.back() == ' ')) folder.pop_back();
    const std::wstring expected(temp, temp + wcslen(temp) - 1);
    EXPECT_EQ(folder, std::string(expected.begin(), expected.end()));
}
