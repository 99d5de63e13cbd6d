// The owned-handle module on a real Windows API (Wine).
#include <windows.h>

#include "util/handle_win32.h"

#include <gtest/gtest.h>

#include <utility>

namespace vorix::util {
namespace {

bool is_open(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

TEST(OwnedHandle, ClosesOnceOnEveryWayOut) {
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        KernelHandle first(raw);
        KernelHandle second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        EXPECT_TRUE(is_open(raw));
    }
    EXPECT_FALSE(is_open(raw));

    KernelHandle reset_one(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE old = reset_one.get();
    reset_one.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_FALSE(is_open(old));
    EXPECT_TRUE(reset_one.close());
    EXPECT_FALSE(reset_one);
    EXPECT_TRUE(reset_one.close());  // nothing held: nothing to fail

    KernelHandle released(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE kept = released.release();
    EXPECT_FALSE(released);
    EXPECT_TRUE(is_open(kept));
    CloseHandle(kept);
}

TEST(OwnedHandle, BothFailureValuesCountAsEmpty) {
    const KernelHandle from_create_file(CreateFileW(L"C:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(from_create_file);
    EXPECT_EQ(from_create_file.get(), nullptr);

    WIN32_FIND_DATAW data{};
    const FindHandle find(FindFirstFileW(L"C:\\no\\such\\folder\\*", &data));
    EXPECT_FALSE(find);
    EXPECT_EQ(find.get(), INVALID_HANDLE_VALUE);

    RegistryKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, key.put()), ERROR_SUCCESS);
    EXPECT_TRUE(key);

    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    EXPECT_TRUE(manager);
}

TEST(OwnedHandle, SystemMessagesFillEachTextKind) {
    EXPECT_EQ(os_error_text(ERROR_FILE_NOT_FOUND).find("(os error 2)") != std::string::npos, true);
    EXPECT_NE(system_error_text(ERROR_ACCESS_DENIED).find("(0x80070005)"), std::string::npos);
    EXPECT_FALSE(system_message(ERROR_ACCESS_DENIED).empty());
    EXPECT_EQ(system_message(ERROR_ACCESS_DENIED).back() != '\n', true);
}

}  // namespace
}  // namespace vorix::util
