/*
 * Exercises ConfigStore, which loads and saves a WidgetConfig as config.toml in the executable's
 * folder through an Environment whose folder lookups, reads, writes, replaces and moves a test can
 * swap for failing versions. Each test gets a fresh temporary root, points the executable,
 * working, roaming and local folders into it, and records each line logged under kLogTarget as
 * "LEVEL message" so whole log sequences can be compared. Tests call load_config first and
 * save_config afterwards, reading save_guard in between to see whether the next save writes, first
 * sets an invalid file aside, holds back because the file could not be read, or keeps a file that
 * became readable or valid. Legacy migration, interval clamping on load, the size limit and the
 * fallback to the working folder are covered too.
 */
#include "config/persistence.h"
#include "util/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace vorix;
using namespace vorix::config;
using namespace vorix::config::persistence;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so bytes compare exactly, with no newline translation.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Parent folders are made first, so a legacy path deep under the roaming folder can be written in
// one call.
void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The exact bytes a freshly created default config file must have.
std::string default_text() { return read_bytes(fs::path(VORIX_TEST_DATA_DIR) / "config" / "default_config.toml"); }

class ConfigStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name plus a steady-clock tick count gives each test and each run its own root.
        root = fs::temp_directory_path() /
               ("vorix_config_" + std::string(info->name()) + "_" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(root);
        app_dir = root / "app";
        fs::create_directories(app_dir);
        file = app_dir / "config.toml";
        // The location a legacy file is migrated from, under the roaming folder that env() points
        // into root.
        legacy = root / "roaming" / "VorixMonitor" / "VorixSystemMonitor" / "config" / "config.toml";
        // Only the store's target is kept, prefixed with the level name, giving lines like "INFO
        // Config saved to ..." that tests compare whole.
        log::set_capture([this](log::Level level, std::string_view target, std::string_view message) {
            if (target == kLogTarget) logs.push_back(std::string(log::level_name(level)) + " " + std::string(message));
        });
    }
    void TearDown() override {
        // The capture is cleared before the fixture goes away, because the lambda holds this.
        log::set_capture({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Starts from the real system environment and redirects only the four folder lookups; file
    // operations stay real unless a test replaces them. The lambdas capture paths by value, so a
    // copied Environment does not depend on the fixture's fields.
    Environment env() {
        Environment e = system_environment();
        e.executable_path = [dir = app_dir] { return std::optional(dir / "vorix_system_monitor.exe"); };
        e.current_dir = [dir = root / "cwd"] { return std::optional(dir); };
        e.roaming_app_data = [dir = root / "roaming"] { return std::optional(dir); };
        e.local_app_data = [dir = root / "local"] { return std::optional(dir); };
        return e;
    }

    // Sorted so that listings compare regardless of directory iteration order.
    std::vector<std::string> files_in(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Expected log lines render paths with path_text, so comparisons follow its formatting rather
    // than fs::path::string.
    std::string text(const fs::path& p) { return path_text(p); }

    fs::path root, app_dir, file, legacy;
    std::vector<std::string> logs;
};

// A complete, valid config; tests that must tell a loaded file from the defaults check its width
// of 800, its single disk or its local ping target.
const std::string kCustom =
    "# kept by hand\nmonitored_disks = ['D:\\']\nping_target = \"127.0.0.1\"\nauto_start = true\n"
    "[window]\nwidth = 800\nheight = 600.0\nopacity = 0.5\nalways_on_top = false\nclick_through = false\n"
    "compact_mode = true\n"
    "[refresh_intervals]\nclock_ms = 100\ncpu_gpu_ms = 1000\nnetwork_ms = 1000\nmemory_ms = 1000\n"
    "disk_ms = 300000\nsmart_ms = 300000\nprocess_ms = 1500\n"
    "[alert_thresholds]\nenabled = true\ncpu_temp_warning = 80.0\ncpu_temp_critical = 90.0\n"
    "gpu_temp_warning = 75.0\ngpu_temp_critical = 85.0\ncpu_usage_warning = 85.0\ngpu_usage_warning = 85.0\n"
    "ram_usage_warning = 90.0\nvram_usage_warning = 90.0\ndisk_free_gb_warning = 10.0\nbattery_low_pct = 20.0\n"
    "[visible_modules]\nclock = true\ncalendar = true\ncpu = true\ngpu = true\nmemory = true\npower = true\n"
    "network = true\ndisk = true\nprocesses = true\nfps = true\nbattery = true\nuptime = true\n";

// Puts the given disk_ms in place of the existing value and appends a [smart] table; 16 is the
// length of "disk_ms = 300000", the text replaced.
std::string with_smart(std::uint32_t minutes, std::uint64_t disk_ms) {
    std::string t = kCustom;
    t.replace(t.find("disk_ms = 300000"), 16, "disk_ms = " + std::to_string(disk_ms));
    return t + "[smart]\nenabled = true\ninterval_minutes = " + std::to_string(minutes) + "\n";
}

}  // namespace

// With no file, the store resolves its folder to the executable's, returns defaults, writes them
// out and leaves nothing but config.toml behind.
TEST_F(ConfigStoreTest, MissingFileIsCreatedWithDefaults) {
    ConfigStore store(env());
    EXPECT_EQ(store.config_dir(), app_dir);
    EXPECT_EQ(store.load_config(), WidgetConfig{});
    EXPECT_EQ(logs, (std::vector<std::string>{
                        "INFO Config file not found at " + text(file) + ". Creating default config.",
                        "INFO Config saved to " + text(file)}));
    EXPECT_EQ(read_bytes(file), default_text());
    EXPECT_EQ(files_in(app_dir), std::vector<std::string>{"config.toml"});
}

TEST_F(ConfigStoreTest, SavedConfigurationLoadsBack) {
    WidgetConfig c;
    c.window.monitor_device_name = "\\\\.\\DISPLAY2";
    c.monitored_disks = {"C:\\", "D:\\"};
    c.smart = {true, 30};
    c.render_adapter = "Intel(R) UHD Graphics";
    // Saved by one store and loaded by another, so nothing carries over in memory between them.
    ConfigStore(env()).save_config(c);
    ConfigStore store(env());
    EXPECT_EQ(store.load_config(), c);
    EXPECT_EQ(logs.back(), "INFO Config loaded successfully from: " + text(file));
    // A file that loaded cleanly may simply be written over on the next save.
    EXPECT_EQ(store.save_guard(), SaveGuard::Write);
}

// Migration copies the bytes unchanged rather than re-serializing them, so the hand-written
// comment survives, and the legacy file stays where it was.
TEST_F(ConfigStoreTest, LegacyFileIsCopiedUnchangedAndKept) {
    write_bytes(legacy, kCustom);
    const WidgetConfig c = ConfigStore(env()).load_config();
    EXPECT_EQ(read_bytes(file), kCustom);
    EXPECT_EQ(read_bytes(legacy), kCustom);
    EXPECT_EQ(c.window.width, 800.0f);
    EXPECT_EQ(c.monitored_disks, std::vector<std::string>{"D:\\"});
    EXPECT_EQ(logs, (std::vector<std::string>{
                        "INFO Legacy config found at " + text(legacy) + ". Migrating to " + text(file),
                        "INFO Successfully migrated legacy config to Program Files location",
                        "INFO Config loaded successfully from: " + text(file)}));
}

TEST_F(ConfigStoreTest, MigrationSkippedGivesDefaults) {
    // Each case blocks migration in one way and must end in the defaults being written, with no
    // warning.
    struct Case {
        const char* what;
        bool legacy_present;
        std::string legacy_bytes;
        bool roaming, local;
        bool elevated = false;
    };
    const Case cases[] = {
        {"no legacy file", false, "", true, true},
        // The user can write the per-user file: an elevated copy does not take it in.
        {"elevated process", true, kCustom, true, true, true},
        {"legacy file not UTF-8", true, "ping_target = \"\xff\"\n", true, true},
        {"roaming folder unknown", true, kCustom, false, true},
        {"local folder unknown", true, kCustom, true, false},
    };
    // Each case starts with no roaming tree and no config.toml, so a file migrated or saved by the
    // previous case cannot leak in.
    for (const auto& c : cases) {
        fs::remove_all(root / "roaming");
        fs::remove(file);
        logs.clear();
        if (c.legacy_present) write_bytes(legacy, c.legacy_bytes);
        Environment e = env();
        if (!c.roaming) e.roaming_app_data = [] { return std::optional<fs::path>(); };
        if (!c.local) e.local_app_data = [] { return std::optional<fs::path>(); };
        e.elevated = c.elevated;
        EXPECT_EQ(ConfigStore(e).load_config(), WidgetConfig{}) << c.what;
        EXPECT_EQ(read_bytes(file), default_text()) << c.what;
        // No line may start with WARN: a skipped migration is silent, not a failure.
        for (const auto& line : logs) EXPECT_EQ(line.rfind("WARN", 0), std::string::npos) << c.what << ": " << line;
        EXPECT_EQ(logs.back(), "INFO Config saved to " + text(file)) << c.what;
        if (c.legacy_present) {
            // A skipped migration never alters the legacy file.
            EXPECT_EQ(read_bytes(legacy), c.legacy_bytes) << c.what;
        }
    }
}

TEST_F(ConfigStoreTest, FailedLegacyCopyIsLogged) {
    write_bytes(legacy, kCustom);
    Environment e = env();
    // Every write fails, so the failed copy is followed by a failed write of the defaults, and no
    // config.toml remains.
    e.write_file = [](const fs::path&, std::string_view) { return std::optional<std::string>("disk full"); };
    EXPECT_EQ(ConfigStore(e).load_config(), WidgetConfig{});
    EXPECT_EQ(logs, (std::vector<std::string>{
                        "INFO Legacy config found at " + text(legacy) + ". Migrating to " + text(file),
                        "WARN Failed to copy legacy config to new location: disk full",
                        "INFO Config file not found at " + text(file) + ". Creating default config.",
                        "ERROR Failed to write config file " + text(file) + ": disk full"}));
    EXPECT_FALSE(fs::exists(file));
}

// The cases show interval_minutes clamped into 5..60 and disk_ms raised to at least 300000:
// minutes 61 with disk_ms 0 load as 60 and 300000, while 1000 with 300001 load as 60 and 300001.
// The file keeps the values exactly as written.
TEST_F(ConfigStoreTest, LoadClampsSmartAndDiskIntervalsInMemoryOnly) {
    struct Case {
        std::uint32_t minutes;
        std::uint64_t disk_ms;
        std::uint32_t want_minutes;
        std::uint64_t want_disk_ms;
    };
    const Case cases[] = {{0, 1000, 5, 300000},     {4, 299999, 5, 300000},  {5, 300000, 5, 300000},
                          {60, 400000, 60, 400000}, {61, 0, 60, 300000},     {1000, 300001, 60, 300001}};
    for (const auto& c : cases) {
        const std::string bytes = with_smart(c.minutes, c.disk_ms);
        write_bytes(file, bytes);
        const WidgetConfig loaded = ConfigStore(env()).load_config();
        EXPECT_EQ(loaded.smart.interval_minutes, c.want_minutes) << c.minutes;
        EXPECT_EQ(loaded.refresh_intervals.disk_ms, c.want_disk_ms) << c.disk_ms;
        EXPECT_EQ(read_bytes(file), bytes);
    }
}

// For each kind of invalid file, load gives defaults with one warning and leaves the file alone;
// the first save moves it to the first free .invalid name and then writes the settings.
TEST_F(ConfigStoreTest, InvalidFileIsSetAsideBeforeTheNextSaveAndKeepsEarlierOnes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string warning;  // the log line starts with this
    };
    // Replaces the first occurrence of from in kCustom.
    const auto with = [](std::string from, std::string to) {
        std::string t = kCustom;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::string read_failed = "WARN Failed to read config file: " + text(file) + ". Using default settings. Error: ";
    const std::string parse_failed =
        "WARN Failed to parse config file: " + text(file) + ". Using default settings. Error: ";
    // For the oversized case the length is kCustom.size() + 2 + (kMaxConfigBytes − kCustom.size()
    // − 2) + 1 = kMaxConfigBytes + 1, one byte over the limit.
    const Case cases[] = {
        {"not UTF-8", kCustom + "# \xc3\x28\n", read_failed + "stream did not contain valid UTF-8"},
        {"syntax error", kCustom + "[window\n", parse_failed},
        {"duplicate key", kCustom + "[smart]\nenabled = true\nenabled = false\n", parse_failed},
        {"missing table", kCustom.substr(0, kCustom.find("[visible_modules]")),
         parse_failed + "missing field `visible_modules`"},
        {"wrong type", with("auto_start = true", "auto_start = \"yes\""),
         parse_failed + "invalid type: string \"yes\", expected a boolean"},
        {"not a number", with("opacity = 0.5", "opacity = nan"), parse_failed + "invalid value: floating point"},
        {"infinite", with("width = 800", "width = inf"), parse_failed + "invalid value: floating point"},
        {"too large for 32 bits", with("width = 800", "width = 1e300"), parse_failed + "invalid value: floating point"},
        // Only just too large: the size, not the content, is refused.
        {"over 1 MiB", kCustom + "# " + std::string(kMaxConfigBytes - kCustom.size() - 2, 'x') + "\n",
         read_failed + "the file is larger than the 1048576 bytes a configuration may have"},
    };
    const fs::path kept = app_dir / "config.toml.invalid";
    const fs::path kept1 = app_dir / "config.toml.invalid.1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder with an older config.toml.invalid already present, so the set-aside must
        // choose config.toml.invalid.1.
        fs::remove_all(app_dir);
        write_bytes(file, c.bytes);
        write_bytes(kept, "an older invalid file");
        logs.clear();

        ConfigStore store(env());
        EXPECT_EQ(store.load_config(), WidgetConfig{});
        ASSERT_EQ(logs.size(), 1u);
        // Only the prefix is compared, since parse errors may carry further detail after it.
        EXPECT_EQ(logs[0].substr(0, c.warning.size()), c.warning) << logs[0];
        EXPECT_EQ(read_bytes(file), c.bytes);
        EXPECT_EQ(store.save_guard(), SaveGuard::SetAside);

        WidgetConfig changed;
        changed.window.compact_mode = true;
        // The file is reread before the set-aside; it is still invalid, so it is moved and the
        // settings are written.
        store.save_config(changed);
        EXPECT_EQ(read_bytes(kept), "an older invalid file");
        EXPECT_EQ(read_bytes(kept1), c.bytes);
        EXPECT_EQ(ConfigStore(env()).load_config(), changed);
        // The four lines are the load warning, the set-aside warning, the saved line and the fresh
        // store's load line.
        ASSERT_EQ(logs.size(), 4u);
        EXPECT_EQ(logs[1], "WARN Invalid config file " + text(file) + " kept as " + text(kept1) +
                               "; saving current settings in its place");
        EXPECT_EQ(logs[2], "INFO Config saved to " + text(file));
        // Once the file has been set aside, the guard returns to Write, so later saves overwrite
        // without moving anything.
        EXPECT_EQ(store.save_guard(), SaveGuard::Write);

        // Later saves leave the kept files alone.
        store.save_config(WidgetConfig{});
        EXPECT_EQ(read_bytes(kept1), c.bytes);
        EXPECT_EQ(read_bytes(file), default_text());
        EXPECT_EQ(files_in(app_dir),
                  (std::vector<std::string>{"config.toml", "config.toml.invalid", "config.toml.invalid.1"}));
    }
    // Exactly at the limit is read.
    fs::remove_all(app_dir);
    // Here the length is kCustom.size() + 1 + (kMaxConfigBytes − kCustom.size() − 2) + 1 =
    // kMaxConfigBytes exactly, which must still load.
    write_bytes(file, kCustom + "#" + std::string(kMaxConfigBytes - kCustom.size() - 2, 'x') + "\n");
    EXPECT_EQ(ConfigStore(env()).load_config().window.width, 800.0f);
}

// A file that could not be read at start (held by another program, access denied, a link the
// elevated program refuses) may hold the user's settings: it is never written over or moved.
// An invalid one is read again before it is set aside: the user may have fixed it meanwhile.
TEST_F(ConfigStoreTest, BrokenFileIsReadAgainBeforeASaveAndNeverLost) {
    // Start is how config.toml fails at load: Locked, where read_file refuses it, or Invalid,
    // where it does not parse.
    enum class Start { Locked, Invalid };
    // Later is what happens to the file between the load and the final two saves.
    enum class Later { StillLocked, Readable, Invalid, Removed, Fixed, Locked };
    enum class After { Custom, Broken, Saved };  // what config.toml holds in the end
    struct Case {
        const char* what;
        Start start;
        Later later;
        After file_after;
        SaveGuard guard_after;
        std::vector<std::string> files_after;
        std::string last_log;  // the last line after the two saves; "" : not checked
    };
    const std::string broken = "[window\n";
    const std::string sharing = "The process cannot access the file because it is being used by another process.";
    const std::string not_saved = " and keeps its settings for the next start; the settings of this run are not saved";
    const Case cases[] = {
        {"still locked", Start::Locked, Later::StillLocked, After::Custom, SaveGuard::Unreadable, {"config.toml"}, ""},
        {"readable again: the file wins", Start::Locked, Later::Readable, After::Custom, SaveGuard::FileKept,
         {"config.toml"}, "WARN Config file " + text(file) + " can be read now" + not_saved},
        {"readable but invalid", Start::Locked, Later::Invalid, After::Saved, SaveGuard::Write,
         {"config.toml", "config.toml.invalid"}, "INFO Config saved to " + text(file)},
        {"removed meanwhile", Start::Locked, Later::Removed, After::Saved, SaveGuard::Write, {"config.toml"},
         "INFO Config saved to " + text(file)},
        {"invalid, fixed meanwhile: the file wins", Start::Invalid, Later::Fixed, After::Custom, SaveGuard::FileKept,
         {"config.toml"}, "WARN Config file " + text(file) + " is valid now" + not_saved},
        {"invalid, locked at the save", Start::Invalid, Later::Locked, After::Broken, SaveGuard::Unreadable,
         {"config.toml"}, "WARN Config not saved: " + text(file) + " cannot be read now: " + sharing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(app_dir);
        write_bytes(file, c.start == Start::Locked ? kCustom : broken);
        logs.clear();
        // Shared, so the read_file wrapper kept inside the store sees the test flip it between
        // saves.
        auto locked = std::make_shared<bool>(c.start == Start::Locked);
        Environment e = env();
        // Wraps the real read_file and refuses only files named config.toml while locked, so other
        // reads still work.
        e.read_file = [locked, sharing, real = e.read_file](const fs::path& p) {
            if (*locked && p.filename() == "config.toml") return Result<std::string>::failure(sharing);
            return real(p);
        };
        ConfigStore store(e);
        EXPECT_EQ(store.load_config(), WidgetConfig{});
        WidgetConfig session;  // the defaults, public ping target included, plus a change
        session.window.compact_mode = true;
        if (c.start == Start::Locked) {
            // An unreadable file gives two warnings at load: the read failure, then the notice
            // that nothing will be saved over it.
            EXPECT_EQ(logs, (std::vector<std::string>{
                                "WARN Failed to read config file: " + text(file) +
                                    ". Using default settings. Error: " + sharing,
                                "WARN Config file " + text(file) +
                                    " is left as it is: nothing is saved over it until it can be read"}));
            EXPECT_EQ(store.save_guard(), SaveGuard::Unreadable);

            // Saves while it stays unreadable: nothing written, one warning for all of them.
            store.save_config(session);
            store.save_config(session);
            EXPECT_EQ(read_bytes(file), kCustom);
            ASSERT_EQ(logs.size(), 3u);
            EXPECT_EQ(logs[2], "WARN Config not saved: " + text(file) + " still cannot be read: " + sharing);
        } else {
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(store.save_guard(), SaveGuard::SetAside);
        }

        switch (c.later) {
            case Later::StillLocked: break;
            // Each branch changes the lock or the file before the two saves below.
            case Later::Readable: *locked = false; break;
            case Later::Invalid:
                write_bytes(file, broken);
                *locked = false;
                break;
            case Later::Removed:
                fs::remove(file);
                *locked = false;
                break;
            case Later::Fixed: write_bytes(file, kCustom); break;
            case Later::Locked: *locked = true; break;
        }
        store.save_config(session);
        store.save_config(session);
        // Unreadable while still locked; FileKept once the file reads as valid again, so it wins
        // over the session; Write after an invalid file was set aside or the file vanished.
        EXPECT_EQ(store.save_guard(), c.guard_after);
        EXPECT_EQ(files_in(app_dir), c.files_after);
        if (!c.last_log.empty()) {
            EXPECT_EQ(logs.back(), c.last_log);
            // A warning comes once; each save that writes says so.
            const long times = c.file_after == After::Saved ? 2 : 1;
            EXPECT_EQ(std::count(logs.begin(), logs.end(), c.last_log), times);
        }
        *locked = false;
        switch (c.file_after) {
            case After::Custom:
                EXPECT_EQ(read_bytes(file), kCustom);
                // A fresh load sees the file's own ping target, showing that the file, not the
                // session, survived.
                EXPECT_EQ(ConfigStore(env()).load_config().ping_target, "127.0.0.1");
                break;
            case After::Broken: EXPECT_EQ(read_bytes(file), broken); break;
            case After::Saved: EXPECT_EQ(ConfigStore(env()).load_config(), session); break;
        }
        if (c.later == Later::Invalid) {
            // A file that was locked and then turned invalid is set aside under the first .invalid
            // name before the save.
            EXPECT_EQ(read_bytes(app_dir / "config.toml.invalid"), broken);
        }
    }
}

// While the invalid file cannot be moved, a save logs one error and writes nothing; once moves
// succeed, the next save sets it aside and writes.
TEST_F(ConfigStoreTest, SaveWaitsWhileTheInvalidFileCannotBeMoved) {
    const std::string bad = "not = [toml";
    write_bytes(file, bad);
    auto refuse = std::make_shared<bool>(true);
    Environment e = env();
    // Refuses moves while the shared flag is set, so the test can lift the refusal later.
    e.move_file_new = [refuse, real = e.move_file_new](const fs::path& from, const fs::path& to) {
        if (*refuse) return std::optional<std::string>("sharing violation");
        return real(from, to);
    };
    ConfigStore store(e);
    store.load_config();
    logs.clear();
    store.save_config(WidgetConfig{});
    EXPECT_EQ(logs, (std::vector<std::string>{"ERROR Failed to move invalid config file " + text(file) + " to " +
                                              text(app_dir / "config.toml.invalid") +
                                              ": sharing violation. Config not saved."}));
    EXPECT_EQ(read_bytes(file), bad);
    EXPECT_EQ(files_in(app_dir), std::vector<std::string>{"config.toml"});

    *refuse = false;
    store.save_config(WidgetConfig{});
    EXPECT_EQ(read_bytes(app_dir / "config.toml.invalid"), bad);
    EXPECT_EQ(read_bytes(file), default_text());
}

// A file removed between load and save leaves nothing to set aside, so the save just writes and no
// .invalid appears.
TEST_F(ConfigStoreTest, InvalidFileRemovedMeanwhileIsNoObstacle) {
    write_bytes(file, "[window");
    ConfigStore store(env());
    store.load_config();
    fs::remove(file);
    store.save_config(WidgetConfig{});
    EXPECT_EQ(read_bytes(file), default_text());
    EXPECT_FALSE(fs::exists(app_dir / "config.toml.invalid"));
}

TEST_F(ConfigStoreTest, FailedSaveLeavesThePreviousFileWhole) {
    write_bytes(file, kCustom);
    struct Case {
        const char* what;
        bool fail_write, fail_replace;
    };
    // Neither case changes config.toml, so both start from the same kCustom file.
    for (const Case& c : {Case{"write stops half-way", true, false}, Case{"replace refused", false, true}}) {
        logs.clear();
        Environment e = env();
        if (c.fail_write)
            e.write_file = [real = e.write_file](const fs::path& p, std::string_view bytes) {
                real(p, bytes.substr(0, bytes.size() / 2));
                return std::optional<std::string>("No space left on device");
            };
        if (c.fail_replace)
            e.replace_file = [](const fs::path&, const fs::path&) {
                return std::optional<std::string>("Access is denied.");
            };
        ConfigStore(e).save_config(WidgetConfig{});
        EXPECT_EQ(read_bytes(file), kCustom) << c.what;
        // No partial or temporary file may remain next to the untouched config.
        EXPECT_EQ(files_in(app_dir), std::vector<std::string>{"config.toml"}) << c.what;
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0], "ERROR Failed to write config file " + text(file) + ": " +
                               (c.fail_write ? "No space left on device" : "Access is denied."));
    }
}

TEST_F(ConfigStoreTest, SaveFailuresAreLoggedAndWriteNothing) {
    WidgetConfig unwritable;
    // The all-ones value makes serialization fail; the save logs one error and creates nothing,
    // not even the folder.
    unwritable.refresh_intervals.clock_ms = ~std::uint64_t{0};
    ConfigStore(env()).save_config(unwritable);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("ERROR Failed to serialize config: ", 0), 0u) << logs[0];
    EXPECT_TRUE(fs::is_empty(app_dir));

    // The folder cannot be made: a file stands where a parent folder should be.
    logs.clear();
    // A file named blocker stands where a folder is needed, so creating root/blocker/app fails.
    write_bytes(root / "blocker", "x");
    Environment e = env();
    e.executable_path = [dir = root / "blocker" / "app"] { return std::optional(dir / "vorix_system_monitor.exe"); };
    ConfigStore(e).save_config(WidgetConfig{});
    ASSERT_EQ(logs.size(), 1u);
    const std::string prefix = "ERROR Failed to create config directory " + text(root / "blocker" / "app") + ": ";
    EXPECT_EQ(logs[0].substr(0, prefix.size()), prefix) << logs[0];
    // The system's reason must follow the prefix.
    EXPECT_GT(logs[0].size(), prefix.size());
}

TEST_F(ConfigStoreTest, ConfigFolderFallsBackToTheWorkingFolder) {
    const fs::path cwd = root / "cwd";
    Environment e = env();
    // With no executable path, the working folder is used.
    e.executable_path = [] { return std::optional<fs::path>(); };
    EXPECT_EQ(ConfigStore(e).config_dir(), cwd);
    // A bare file name has no parent folder, so it too falls back to the working folder.
    e.executable_path = [] { return std::optional<fs::path>("vorix_system_monitor.exe"); };
    EXPECT_EQ(ConfigStore(e).config_dir(), cwd);

    // Without any folder: defaults, no log, nothing written.
    e.current_dir = [] { return std::optional<fs::path>(); };
    ConfigStore store(e);
    EXPECT_FALSE(store.config_dir().has_value());
    EXPECT_EQ(store.load_config(), WidgetConfig{});
    store.save_config(WidgetConfig{});
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(fs::is_empty(app_dir));
}
