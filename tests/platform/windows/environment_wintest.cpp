// Checks of the Windows test environment itself: the things later Win32 tests stand on.
#include <windows.h>

#include <gtest/gtest.h>

#include "util/format.h"

TEST(WindowsEnvironment, ModulePathAndTempFolderAreReachable) {
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
}

TEST(WindowsEnvironment, NumberTextsMatchTheNativeBuild) {
    // mingw's printf rounds differently from glibc; our texts must not.
    EXPECT_EQ(vorix::util::fixed(0.125, 2), "0.12");
    EXPECT_EQ(vorix::util::fixed(2.675, 2), "2.67");
    EXPECT_EQ(vorix::util::debug_f64(static_cast<double>(72.3f)), "72.30000305175781");
}
