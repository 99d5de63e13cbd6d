// Finding, loading, migrating and saving config.toml (beside the executable).
#pragma once

#include "config/widget_config.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::config::persistence {

inline constexpr const char* kLogTarget = "vorix_system_monitor::config::persistence";
inline constexpr const char* kConfigFileName = "config.toml";
// Where an invalid config.toml is kept instead of being overwritten: the first free name of
// config.toml.invalid, config.toml.invalid.1, config.toml.invalid.2, ...
inline constexpr const char* kInvalidFileName = "config.toml.invalid";
// A larger config.toml is refused as invalid without being read further.
inline constexpr std::size_t kMaxConfigBytes = 1024 * 1024;

// The operating-system services the logic below stands on. system_environment() gives the
// real ones; tests replace folders or inject faults. A lookup that cannot be answered gives
// nothing; a file operation gives the system's error text on failure.
struct Environment {
    std::function<std::optional<std::filesystem::path>()> executable_path;
    std::function<std::optional<std::filesystem::path>()> current_dir;
    std::function<std::optional<std::filesystem::path>()> roaming_app_data;
    std::function<std::optional<std::filesystem::path>()> local_app_data;
    // The file's bytes, never more than kMaxConfigBytes + 1 of them (more means too large).
    std::function<Result<std::string>(const std::filesystem::path&)> read_file;
    // Creates or truncates the file, writes every byte and flushes it to the disk.
    std::function<std::optional<std::string>(const std::filesystem::path&, std::string_view bytes)> write_file;
    // Moves `from` onto `to` in one step, replacing `to` if it exists (same folder).
    std::function<std::optional<std::string>(const std::filesystem::path& from, const std::filesystem::path& to)>
        replace_file;
    // Moves `from` to `to` only when nothing is at `to` (same folder).
    std::function<std::optional<std::string>(const std::filesystem::path& from, const std::filesystem::path& to)>
        move_file_new;
    // An elevated process leaves the older release's per-user file alone: the user can write it.
    bool elevated = false;
};

// Win32 on Windows (module path, known folders, MoveFileExW); POSIX elsewhere, where there is
// no per-user folder of an older release. For an elevated process (Windows) the program's
// folder is opened once, here, and kept open: its final path (links resolved) is the only
// configuration folder for the rest of the run, the working folder is never one, and the
// file operations follow no link: a config file that is a link is refused, and a file is
// only ever created anew.
Environment system_environment(bool elevated = false);

#if defined(_WIN32)
// The elevated program's environment for the executable at that path (tests name their own).
Environment elevated_environment(const std::filesystem::path& executable);
#endif

// What the next save may do with the config.toml on disk.
enum class SaveGuard {
    Write,        // nothing to protect: write the configuration
    Unreadable,   // the file could not be read (locked, shared, denied, a refused link): not
                  // written over; each save tries to read it again first
    SetAside,     // the file was read and is invalid: each save reads it again first and, while
                  // it is still invalid, keeps it under a free .invalid name before writing
    FileKept,     // after a failed start the file loads now (released or fixed): it keeps its
                  // settings and this run saves nothing more
};

// The program's handle on its configuration file. Besides the three operations it remembers
// how the load went, so that a file the user may still want is never lost: a file that could
// not be read is left alone, and an invalid one is set aside before the next save writes.
// Used on the user interface thread only.
class ConfigStore {
public:
    ConfigStore();  // system environment
    explicit ConfigStore(Environment env);

    // The executable's folder, else the current working folder, else nothing.
    std::optional<std::filesystem::path> config_dir() const;

    // Always gives a configuration: the file's, the migrated legacy file's, or the defaults
    // (written when there was no file). Everything that goes wrong is logged.
    WidgetConfig load_config();

    // Writes the whole configuration; a failure is logged and leaves the old file as it was.
    // Skipped while the guard protects a file that could not be read.
    void save_config(const WidgetConfig& config);

    SaveGuard save_guard() const { return guard_; }

private:
    // The file's text, or why it is unusable; `unreadable` tells a failed read from bad content.
    struct Loaded {
        std::optional<WidgetConfig> config;
        std::string error;
        bool unreadable = false;
        bool read_failure = false;  // logged with the read message rather than the parse one
    };
    Loaded read_config(const std::filesystem::path& file) const;
    std::optional<std::filesystem::path> legacy_config_file() const;
    void migrate_legacy(const std::filesystem::path& file);
    std::optional<std::string> write_replacing(const std::filesystem::path& file, std::string_view text);
    bool may_write(const std::filesystem::path& file);
    bool set_aside_invalid(const std::filesystem::path& file);

    Environment env_;
    SaveGuard guard_ = SaveGuard::Write;
    bool skip_logged_ = false;
};

// Path text for log lines (UTF-8; a broken UTF-16 unit shows as U+FFFD).
std::string path_text(const std::filesystem::path& path);

}  // namespace vorix::config::persistence
