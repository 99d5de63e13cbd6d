// The driver file store and the process-wide reader on Windows (Wine). No driver is loaded.
#include <windows.h>
#include <aclapi.h>

#include "platform/windows/text_win32.h"
#include "sensors/cpu/temperature_win32.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorix::sensors::cpu::temperature {
namespace {

using platform::windows::widen;

std::string scratch_folder(const char* name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return platform::windows::narrow(temp) + name + std::to_string(GetCurrentProcessId());
}

// Wine keeps no security descriptors of its own on files: it derives them from Unix modes.
bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool dacl_is_protected(const std::string& path) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(widen(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &sd) != ERROR_SUCCESS) {
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(sd, &control, &revision);
    LocalFree(sd);
    return (control & SE_DACL_PROTECTED) != 0;
}

TEST(DriverFileStore, WritesTheImageAndHoldsItAgainstWritersAndDeletion) {
    const std::string base = scratch_folder("vorix-driver-");
    std::vector<std::uint8_t> image(14544);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13);
    auto store = make_win32_driver_file_store(base);

    FileStoreError error;
    auto held = store->hold(image, error);
    ASSERT_NE(held, nullptr) << error.text;
    EXPECT_EQ(held->path(), base + "\\driver\\WinRing0x64.sys");
    EXPECT_EQ(held->read_back(), image);
    if (!running_under_wine()) {
        EXPECT_TRUE(dacl_is_protected(base));
        EXPECT_TRUE(dacl_is_protected(base + "\\driver"));
    }

    const std::wstring path = widen(held->path());
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    held.reset();

    // A file with other content is replaced by the image.
    image[5] ^= 0xFF;
    held = store->hold(image, error);
    ASSERT_NE(held, nullptr) << error.text;
    EXPECT_EQ(held->read_back(), image);
    held.reset();

    DeleteFileW(path.c_str());
    RemoveDirectoryW(widen(base + "\\driver").c_str());
    RemoveDirectoryW(widen(base).c_str());
}

TEST(TemperatureOnWine, WithoutABundledImageTheSetUpFailsOnceThenDriverError) {
    if (bundled_driver_image()) GTEST_SKIP() << "this build carries a driver image";
    temperature_driver_enabled = true;
    set_elevation_check([] { return true; });
    const auto first = read_cpu_temperature();
    EXPECT_EQ(first.error_text(),
              "Init Failed: Failed to create driver file: the driver image is not bundled with this build");
    EXPECT_EQ(read_cpu_temperature().error_text(), "Driver Error");
    shutdown_temperature_driver();  // nothing was installed: a no-op
    temperature_driver_enabled = false;
    set_elevation_check({});
}

}  // namespace
}  // namespace vorix::sensors::cpu::temperature
