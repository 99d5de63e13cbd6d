// The config store on the Windows file system: module path, known folders, wide paths.
#include <windows.h>

#include <gtest/gtest.h>

#include "config/persistence.h"
#include "support/module_path_win32.h"
#include "util/handle_win32.h"
#include "util/log.h"

#include <string>
#include <vector>

using namespace vorix;
using namespace vorix::config;
using namespace vorix::config::persistence;
namespace fs = std::filesystem;

namespace {

// Gets the running executable's path with GetModuleFileNameW on a null module; n is the count of
// characters written, so the string excludes the buffer's unused tail.
fs::path module_path() {
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return fs::path(std::wstring(buffer.data(), n));
}

// True only for an existing path that is not a directory; GetFileAttributesW reports failure for a
// missing path.
bool file_exists(const fs::path& p) {
    const DWORD attributes = GetFileAttributesW(p.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A directory link goes with RemoveDirectoryW on Windows; Wine keeps it as a file.
bool remove_link(const fs::path& link) { return RemoveDirectoryW(link.c_str()) || DeleteFileW(link.c_str()); }

// Puts root in the system temp folder under Japanese names, so the store's wide-path handling is
// exercised throughout.
class WindowsConfigStore : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1] = {};
        ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
        // The process id keeps concurrent runs apart, and any leftover under the same name is
        // removed first.
        root = fs::path(temp) / (L"ヴォリックス設定_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        fs::remove_all(root, ec);
        app_dir = root / L"監視アプリ";
        // Only the message is kept, without its level, so expected lines begin with the text
        // itself.
        log::set_capture([this](log::Level, std::string_view target, std::string_view message) {
            if (target == kLogTarget) logs.emplace_back(message);
        });
    }
    void TearDown() override {
        log::set_capture({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Moves the executable's folder and the roaming folder under root; the local folder and file
    // operations stay the system's.
    Environment env() {
        Environment e = system_environment();
        e.executable_path = [dir = app_dir] { return std::optional(dir / L"vorix_system_monitor.exe"); };
        e.roaming_app_data = [dir = root / L"ローミング"] { return std::optional(dir); };
        return e;
    }

    fs::path root, app_dir;
    std::vector<std::string> logs;
};

}  // namespace

// With the real environment, the config folder is the folder of the running test executable.
TEST(WindowsConfigFolder, IsTheExecutablesFolder) {
    const auto dir = ConfigStore(system_environment()).config_dir();
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(*dir, module_path().parent_path());
    EXPECT_TRUE(file_exists(*dir / module_path().filename()));
}

// Both known folders resolve, and they differ.
TEST(WindowsConfigFolder, KnownFoldersResolve) {
    const Environment e = system_environment();
    const auto roaming = e.roaming_app_data();
    const auto local = e.local_app_data();
    ASSERT_TRUE(roaming.has_value());
    ASSERT_TRUE(local.has_value());
    EXPECT_TRUE(fs::is_directory(*roaming));
    EXPECT_NE(*roaming, *local);
}

// Non-ASCII text in both the folder name and config values must survive a save and load.
TEST_F(WindowsConfigStore, RoundTripInAJapaneseFolder) {
    WidgetConfig c;
    c.window.monitor_device_name = "\\\\.\\DISPLAY1";
    c.window.monitor_hardware_id = "MONITOR\\DEL4321\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002";
    c.monitored_disks = {"C:\\", "D:\\"};
    c.render_adapter = "内蔵グラフィックス";
    c.ping_target = "127.0.0.1";

    ConfigStore store(env());
    store.save_config(c);
    const fs::path file = app_dir / L"config.toml";
    ASSERT_TRUE(file_exists(file));
    ASSERT_FALSE(logs.empty());
    // The log line must carry the path as path_text renders it, non-ASCII folder name included.
    EXPECT_EQ(logs.back(), "Config saved to " + path_text(file));
    EXPECT_NE(logs.back().find("\xe7\x9b\xa3\xe8\xa6\x96"), std::string::npos);  // 監視 in UTF-8

    // A second save replaces the existing file.
    c.auto_start = true;
    store.save_config(c);
    EXPECT_EQ(ConfigStore(env()).load_config(), c);
    // No config.toml.tmp is left after the second save replaces the file.
    EXPECT_FALSE(file_exists(app_dir / L"config.toml.tmp"));
}

// An invalid legacy file is still migrated as is, then set aside on the first save like any
// invalid config; the legacy file stays.
TEST_F(WindowsConfigStore, LegacyMigrationAndSetAsideOnWindowsPaths) {
    const fs::path legacy = root / L"ローミング" / L"VorixMonitor" / L"VorixSystemMonitor" / L"config" / L"config.toml";
    const Environment e = env();
    fs::create_directories(legacy.parent_path());
    // write_file returns an error text, or nothing on success.
    ASSERT_FALSE(e.write_file(legacy, "not a config = [").has_value());
    fs::create_directories(app_dir);

    ConfigStore store(e);
    EXPECT_EQ(store.load_config(), WidgetConfig{});
    const fs::path file = app_dir / L"config.toml";
    ASSERT_TRUE(file_exists(file));
    EXPECT_EQ(store.save_guard(), SaveGuard::SetAside);

    store.save_config(WidgetConfig{});
    // The set-aside file holds the invalid bytes exactly.
    const auto kept = e.read_file(app_dir / L"config.toml.invalid");
    ASSERT_TRUE(kept.ok()) << kept.error;
    EXPECT_EQ(*kept.value, "not a config = [");
    // After the save, the file holds valid defaults.
    EXPECT_EQ(ConfigStore(e).load_config(), WidgetConfig{});
    EXPECT_TRUE(file_exists(legacy));
}

// A standard user can plant links in the executable's folder; the elevated copy neither reads
// through them nor writes through them.
TEST_F(WindowsConfigStore, ElevatedFileOperationsFollowNoLink) {
    fs::create_directories(app_dir);
    const fs::path victim = root / L"victim.txt";
    Environment user = env();
    ASSERT_FALSE(user.write_file(victim, "secret").has_value());
    const fs::path linked = app_dir / L"config.toml";
    // Both config.toml and config.toml.tmp are hard links to the same victim file.
    ASSERT_TRUE(CreateHardLinkW(linked.c_str(), victim.c_str(), nullptr));
    const fs::path linked_temp = app_dir / L"config.toml.tmp";
    ASSERT_TRUE(CreateHardLinkW(linked_temp.c_str(), victim.c_str(), nullptr));

    Environment elevated = system_environment(true);
    // The elevated environment refuses to read through the hard link, and its error mentions the
    // link.
    const auto read = elevated.read_file(linked);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error.find("link"), std::string::npos) << read.error;
    EXPECT_TRUE(user.read_file(linked).ok());  // the unelevated program may use links of the user's

    // Writing to the linked .tmp path gives it new contents without changing the victim, which
    // still reads "secret".
    ASSERT_FALSE(elevated.write_file(linked_temp, "written").has_value());
    EXPECT_EQ(*elevated.read_file(linked_temp).value, "written");
    EXPECT_EQ(*user.read_file(victim).value, "secret");

    // The refused link is a file that could not be read, not an invalid one: neither moved
    // aside nor written over.
    ASSERT_TRUE(DeleteFileW(linked_temp.c_str()));
    Environment store_env = elevated_environment(app_dir / L"vorix_system_monitor.exe");
    ConfigStore store(store_env);
    EXPECT_EQ(store.load_config(), WidgetConfig{});
    // The refused link counts as Unreadable, so the save writes nothing: victim and link are
    // unchanged, and no .invalid appears.
    EXPECT_EQ(store.save_guard(), SaveGuard::Unreadable);
    store.save_config(WidgetConfig{});
    EXPECT_EQ(*user.read_file(victim).value, "secret");
    EXPECT_EQ(*user.read_file(linked).value, "secret");
    EXPECT_FALSE(file_exists(app_dir / L"config.toml.invalid"));
}

// The elevated program's folder is resolved once, at start: a link on the way that is re-pointed
// afterwards does not move its saves; a folder that cannot be opened gives no configuration
// folder at all, so nothing is written anywhere else (the working folder included).
TEST_F(WindowsConfigStore, ElevatedProgramSavesThroughTheFolderResolvedAtStart) {
    const fs::path real = root / L"本物";
    const fs::path other = root / L"別物";
    const fs::path link = root / L"入口";
    fs::create_directories(real);
    fs::create_directories(other);
    WidgetConfig c;
    c.ping_target = "127.0.0.1";
    {
        // The elevated store's folder is resolved when it is built; the extended-length prefix and
        // the folder name are checked.
        ConfigStore store(elevated_environment(real / L"vorix_system_monitor.exe"));
        const auto dir = store.config_dir();
        ASSERT_TRUE(dir.has_value()) << (logs.empty() ? "" : logs.back());
        EXPECT_EQ(dir->wstring().rfind(L"\\\\?\\", 0), 0u) << dir->wstring();
        EXPECT_EQ(dir->filename(), real.filename());
        store.save_config(c);
        EXPECT_TRUE(file_exists(real / L"config.toml"));
    }
    // A folder that does not exist gives no config folder at all.
    ConfigStore none(elevated_environment(root / L"ない" / L"vorix_system_monitor.exe"));
    EXPECT_FALSE(none.config_dir().has_value());

    // Wine reports directory links made but makes none.
    if (!CreateSymbolicLinkW(link.c_str(), real.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no directory links here";
    // Deleted so that a config.toml appearing later proves where the new save went.
    ASSERT_TRUE(DeleteFileW((real / L"config.toml").c_str()));
    ConfigStore store(elevated_environment(link / L"vorix_system_monitor.exe"));
    // The link resolves to the real folder when the store is built.
    ASSERT_EQ(store.config_dir()->filename(), real.filename());
    ASSERT_TRUE(remove_link(link)) << GetLastError();
    // The link is re-pointed to the other folder after the store exists.
    ASSERT_TRUE(CreateSymbolicLinkW(link.c_str(), other.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY));
    store.save_config(c);
    // The save still lands in the folder resolved at start.
    EXPECT_TRUE(file_exists(real / L"config.toml"));
    EXPECT_FALSE(file_exists(other / L"config.toml"));
    remove_link(link);
}

// Read and write errors both include the system's "(os error " text.
TEST_F(WindowsConfigStore, FileErrorsCarryTheSystemMessage) {
    const Environment e = env();
    const auto missing = e.read_file(root / L"存在しない.toml");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("(os error "), std::string::npos) << missing.error;
    // A folder where the file should be makes the write fail.
    fs::create_directories(app_dir / L"config.toml");  // a folder where the file should be
    const auto blocked = e.write_file(app_dir / L"config.toml", "x");
    ASSERT_TRUE(blocked.has_value());
    EXPECT_NE(blocked->find("(os error "), std::string::npos) << *blocked;
}

// Another program holds config.toml open without sharing when the program starts and lets it
// go later: the file comes through a run with saves byte for byte.
TEST_F(WindowsConfigStore, FileHeldByAnotherProgramAtStartSurvivesTheRun) {
    fs::create_directories(app_dir);
    const fs::path file = app_dir / L"config.toml";
    WidgetConfig mine;
    mine.ping_target = "127.0.0.1";
    mine.window.opacity = 0.4f;
    mine.monitored_disks = {"D:\\"};
    ConfigStore(env()).save_config(mine);
    const Environment e = env();
    // The file's bytes before the hold, compared at the end.
    const std::string original = *e.read_file(file).value;

    const std::wstring name = L"vorix_config_hold_" + std::to_wstring(GetCurrentProcessId());
    // Manual-reset events that start unsignaled; their names derive from the base name passed on
    // the child's command line.
    const vorix::util::KernelHandle held(CreateEventW(nullptr, TRUE, FALSE, (name + L"_held").c_str()));
    const vorix::util::KernelHandle release(CreateEventW(nullptr, TRUE, FALSE, (name + L"_release").c_str()));
    ASSERT_TRUE(held && release);
    const std::wstring child = vorix::testing::test_child_path();
    // The command line is the child path, "hold", the file and the event base name.
    std::wstring line = L"\"" + child + L"\" hold \"" + file.wstring() + L"\" " + name;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(child.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &info));
    const vorix::util::KernelHandle process(info.hProcess);
    // The thread handle is not needed.
    CloseHandle(info.hThread);
    const HANDLE either[] = {held.get(), process.get()};
    // WAIT_OBJECT_0 means the held event came first; if the child exits first the result is the
    // next index, and the wait gives up after 30000 ms.
    ASSERT_EQ(WaitForMultipleObjects(2, either, FALSE, 30000), WAIT_OBJECT_0) << "the child could not hold the file";

    ConfigStore store(env());
    WidgetConfig session = store.load_config();
    EXPECT_EQ(session, WidgetConfig{});
    // Held at start, the file gives defaults and Unreadable, so the save below writes nothing.
    EXPECT_EQ(store.save_guard(), SaveGuard::Unreadable);
    session.window.compact_mode = true;
    store.save_config(session);  // the periodic save while it is held

    SetEvent(release.get());
    ASSERT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    // The child must exit with code 0 after the release.
    EXPECT_EQ(code, 0u);
    store.save_config(session);  // the next one, and the one on quitting
    store.save_config(session);
    // Readable again and valid, the file is kept, and neither save overwrites it.
    EXPECT_EQ(store.save_guard(), SaveGuard::FileKept);

    EXPECT_EQ(*e.read_file(file).value, original);
    EXPECT_FALSE(file_exists(app_dir / L"config.toml.invalid"));
    EXPECT_FALSE(file_exists(app_dir / L"config.toml.tmp"));
    // A fresh load gives the settings saved before the hold.
    EXPECT_EQ(ConfigStore(env()).load_config(), mine);
}
