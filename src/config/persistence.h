// Finding, loading, migrating and saving config.toml (beside the executable).
#pragma once

#include "config/widget_config.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::config::persistence {

inline constexpr const char* kLogTarget = "vorix_system_monitor::config::persistence";
inline constexpr const char* kConfigFileName = "config.toml";
// Where an unreadable config.toml is kept instead of being overwritten.
inline constexpr const char* kInvalidFileName = "config.toml.invalid";

// The operating-system services the logic below stands on. system_environment() gives the
// real ones; tests replace folders or inject faults. A lookup that cannot be answered gives
// nothing; a file operation gives the system's error text on failure.
struct Environment {
    std::function<std::optional<std::filesystem::path>()> executable_path;
    std::function<std::optional<std::filesystem::path>()> current_dir;
    std::function<std::optional<std::filesystem::path>()> roaming_app_data;
    std::function<std::optional<std::filesystem::path>()> local_app_data;
    // The whole file as bytes.
    std::function<Result<std::string>(const std::filesystem::path&)> read_file;
    // Creates or truncates the file, writes every byte and flushes it to the disk.
    std::function<std::optional<std::string>(const std::filesystem::path&, std::string_view bytes)> write_file;
    // Moves `from` onto `to` in one step, replacing `to` if it exists (same folder).
    std::function<std::optional<std::string>(const std::filesystem::path& from, const std::filesystem::path& to)>
        replace_file;
    // An elevated process leaves the older release's per-user file alone: the user can write it.
    bool elevated = false;
};

// Win32 on Windows (module path, known folders, MoveFileExW); POSIX elsewhere, where there is
// no per-user folder of an older release. For an elevated process (Windows) the file
// operations follow no link: a config file that is a link is refused, and a file is only ever
// created anew.
Environment system_environment(bool elevated = false);

// The program's handle on its configuration file. Besides the three operations it remembers a
// config.toml that failed to load: the first save afterwards moves that file to
// config.toml.invalid before writing, so a file the user may still want is never lost.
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
    void save_config(const WidgetConfig& config);

    // The config.toml that failed to load and is set aside before the next save, if any.
    const std::optional<std::filesystem::path>& unreadable_file() const { return unreadable_; }

private:
    std::optional<std::filesystem::path> legacy_config_file() const;
    void migrate_legacy(const std::filesystem::path& file);
    std::optional<std::string> write_replacing(const std::filesystem::path& file, std::string_view text);
    bool set_aside_unreadable(const std::filesystem::path& temp);

    Environment env_;
    std::optional<std::filesystem::path> unreadable_;
};

// Path text for log lines (UTF-8; a broken UTF-16 unit shows as U+FFFD).
std::string path_text(const std::filesystem::path& path);

}  // namespace vorix::config::persistence
