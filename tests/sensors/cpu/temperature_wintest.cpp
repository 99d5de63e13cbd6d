// The driver file store and the process-wide reader on Windows (Wine). No driver is loaded.
#include <windows.h>

#include "util/utf16_win32.h"
#include "sensors/cpu/temperature_win32.h"
#include "util/handle_win32.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorix::sensors::cpu::temperature {
namespace {

using util::widen;

std::string scratch_folder(const char* name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return util::narrow(temp) + name + std::to_string(GetCurrentProcessId());
}

bool opens(const std::wstring& path, DWORD access, DWORD share) {
    const util::KernelHandle file(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
    return static_cast<bool>(file);
}

TEST(DriverFileStore, HoldsTheImageReadOnlySoALoaderCanOpenItButNobodyCanChangeIt) {
    const std::string folder = scratch_folder("vorix-driver-");
    ASSERT_TRUE(CreateDirectoryW(widen(folder).c_str(), nullptr));
    std::vector<std::uint8_t> image(14544);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13);
    auto store = make_win32_driver_file_store(folder);

    FileStoreError error;
    auto held = store->hold(image, error);
    ASSERT_NE(held, nullptr) << error.text;
    EXPECT_EQ(held->path(), folder + "\\" + kDriverImageName);
    EXPECT_EQ(held->read_back(), image);

    const std::wstring path = widen(held->path());
    // The kernel's loader reads the image: that open must succeed while the file is held.
    EXPECT_TRUE(opens(path, GENERIC_READ | GENERIC_EXECUTE, FILE_SHARE_READ | FILE_SHARE_DELETE));
    EXPECT_FALSE(opens(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(opens(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(MoveFileW(path.c_str(), (path + L".moved").c_str()));
    held.reset();
    EXPECT_TRUE(opens(path, GENERIC_WRITE, 0));  // released

    // A file with other content is replaced by the image.
    image[5] ^= 0xFF;
    held = store->hold(image, error);
    ASSERT_NE(held, nullptr) << error.text;
    EXPECT_EQ(held->read_back(), image);
    held.reset();

    DeleteFileW(path.c_str());
    RemoveDirectoryW(widen(folder).c_str());
}

TEST(DriverFileStore, LivesInTheSystemDriversFolder) {
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);
    EXPECT_EQ(default_driver_folder(), util::narrow(system) + "\\drivers");
    FileStoreError error;
    EXPECT_EQ(make_win32_driver_file_store("")->hold(std::vector<std::uint8_t>(4), error), nullptr);
    EXPECT_EQ(error.kind, FileStoreError::Kind::Create);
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
