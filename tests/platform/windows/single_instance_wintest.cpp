// The single-instance mutex against the real system.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/windows/single_instance.h"
#include "support/log_lines.h"

using namespace vorix::platform::windows::single_instance;
using Clock = std::chrono::steady_clock;

namespace {

// A name of this test process's own, so that a program running beside the tests is not disturbed.
std::u16string private_name(const char* tag) {
    const std::string text = std::string("Local\\VorixTest_") + tag + "_" + std::to_string(GetCurrentProcessId());
    return std::u16string(text.begin(), text.end());
}

bool mutex_exists(const std::u16string& name) {
    const std::wstring wide(name.begin(), name.end());
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
    if (!h) return false;
    CloseHandle(h);
    return true;
}

}  // namespace

TEST(SingleInstanceWin32, SecondAcquireInTheSessionFailsUntilTheFirstIsDropped) {
    if (mutex_exists(kMutexName)) GTEST_SKIP() << "the program itself runs in this Wine session";
    vorix::testing::LogLines log;
    auto first = SingleInstanceGuard::acquire(false);
    ASSERT_TRUE(first.acquired);
    EXPECT_TRUE(mutex_exists(kMutexName));

    auto second = SingleInstanceGuard::acquire(false);
    EXPECT_FALSE(second.acquired);
    EXPECT_FALSE(second.guard.has_value());

    // The failed attempt kept no handle: dropping the first guard frees the name.
    first.guard.reset();
    EXPECT_FALSE(mutex_exists(kMutexName));
    auto third = SingleInstanceGuard::acquire(false);
    EXPECT_TRUE(third.acquired);

    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].message, "Successfully acquired single instance mutex (attempt 1/1)");
    EXPECT_EQ(log.lines()[1].message, "Another instance of Zeph_Widget is already running (ERROR_ALREADY_EXISTS).");
    EXPECT_EQ(log.lines()[2].message, log.lines()[0].message);
}

TEST(SingleInstanceWin32, ElevatedCopyGivesWayAfterFortyTries) {
    const auto name = private_name("busy");
    auto holder = SingleInstanceGuard::acquire_with(false, system_mutex_api(name));
    ASSERT_TRUE(holder.acquired);

    MutexApi api = system_mutex_api(name);
    int tries = 0;
    api.create = [inner = api.create, &tries] {
        ++tries;
        return inner();
    };
    vorix::testing::LogLines log;
    const auto start = Clock::now();
    auto copy = SingleInstanceGuard::acquire_with(true, api);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_FALSE(copy.acquired);
    EXPECT_EQ(tries, 40);
    EXPECT_GE(seconds, 1.9);  // 39 pauses of 50 ms
    EXPECT_LT(seconds, 5.0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "Another instance of Zeph_Widget is already running (ERROR_ALREADY_EXISTS).");
    // The holder still owns the name; the copy's handles are all gone.
    holder.guard.reset();
    EXPECT_FALSE(mutex_exists(name));
}

TEST(SingleInstanceWin32, ElevatedCopyTakesOverWhenTheEndingCopyLetsGo) {
    const auto name = private_name("handover");
    auto holder = SingleInstanceGuard::acquire_with(false, system_mutex_api(name));
    ASSERT_TRUE(holder.acquired);
    std::thread ending([guard = std::move(*holder.guard)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        guard.drop();
    });

    vorix::testing::LogLines log;
    auto copy = SingleInstanceGuard::acquire_with(true, system_mutex_api(name));
    ending.join();
    EXPECT_TRUE(copy.acquired);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].message, "Successfully acquired single instance mutex (attempt 1/40)");
    EXPECT_EQ(log.lines()[0].message.rfind("Successfully acquired single instance mutex (attempt ", 0), 0u);
    EXPECT_NE(log.lines()[0].message.find("/40)"), std::string::npos);
}
