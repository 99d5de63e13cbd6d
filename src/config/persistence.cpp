#include "config/persistence.h"

#include "util/log.h"
#include "util/utf16.h"

#include <fmt/format.h>

#include <system_error>
#include <utility>

namespace vorix::config::persistence {
namespace fs = std::filesystem;

namespace {

bool is_missing(const fs::path& path) {
    std::error_code ec;
    // Only a definite "not found" counts: a file we merely failed to look at may still hold
    // the user's settings.
    return fs::status(path, ec).type() == fs::file_type::not_found;
}

void remove_quietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

std::string path_text(const fs::path& path) {
#ifdef _WIN32
    const std::wstring& w = path.native();
    return util::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()));
#else
    return path.native();
#endif
}

ConfigStore::ConfigStore() : ConfigStore(system_environment()) {}

ConfigStore::ConfigStore(Environment env) : env_(std::move(env)) {}

std::optional<fs::path> ConfigStore::config_dir() const {
    if (auto exe = env_.executable_path(); exe && exe->has_relative_path() && exe->has_parent_path())
        return exe->parent_path();
    return env_.current_dir();
}

std::optional<fs::path> ConfigStore::legacy_config_file() const {
    // The older release's per-user folder lookup needed both known folders, though only the
    // roaming one makes up the path.
    auto roaming = env_.roaming_app_data();
    if (!roaming || !env_.local_app_data()) return std::nullopt;
    return *roaming / "VorixMonitor" / "VorixSystemMonitor" / "config" / kConfigFileName;
}

void ConfigStore::migrate_legacy(const fs::path& file) {
    const auto legacy = legacy_config_file();
    if (!legacy || is_missing(*legacy)) return;
    log::info(kLogTarget, "Legacy config found at {}. Migrating to {}", path_text(*legacy), path_text(file));
    auto bytes = env_.read_file(*legacy);
    if (!bytes.ok() || bytes.value->size() > kMaxConfigBytes || !util::is_valid_utf8(*bytes.value)) return;
    if (auto error = write_replacing(file, *bytes.value)) {
        log::warn(kLogTarget, "Failed to copy legacy config to new location: {}", *error);
        return;
    }
    log::info(kLogTarget, "Successfully migrated legacy config to Program Files location");
}

// Reading and checking the file. Only a failed read counts as unreadable: content that was
// read and is wrong (too large, not UTF-8, not a configuration) is invalid.
ConfigStore::Loaded ConfigStore::read_config(const fs::path& file) const {
    Loaded out;
    auto bytes = env_.read_file(file);
    if (!bytes.ok()) {
        out.error = bytes.error;
        out.unreadable = true;
        out.read_failure = true;
        return out;
    }
    if (bytes.value->size() > kMaxConfigBytes) {
        out.error = fmt::format("the file is larger than the {} bytes a configuration may have", kMaxConfigBytes);
        out.read_failure = true;
        return out;
    }
    if (!util::is_valid_utf8(*bytes.value)) {
        out.error = "stream did not contain valid UTF-8";
        out.read_failure = true;
        return out;
    }
    auto parsed = deserialize(*bytes.value);
    if (!parsed.ok()) {
        out.error = std::move(parsed.error);
        return out;
    }
    out.config = std::move(*parsed.value);
    return out;
}

WidgetConfig ConfigStore::load_config() {
    guard_ = SaveGuard::Write;
    skip_logged_ = false;
    const auto dir = config_dir();
    if (!dir) return WidgetConfig{};
    const fs::path file = *dir / kConfigFileName;

    if (is_missing(file) && !env_.elevated) migrate_legacy(file);
    if (is_missing(file)) {
        log::info(kLogTarget, "Config file not found at {}. Creating default config.", path_text(file));
        WidgetConfig config;
        save_config(config);
        return config;
    }

    Loaded loaded = read_config(file);
    if (!loaded.config) {
        if (loaded.read_failure)
            log::warn(kLogTarget, "Failed to read config file: {}. Using default settings. Error: {}", path_text(file),
                      loaded.error);
        else
            log::warn(kLogTarget, "Failed to parse config file: {}. Using default settings. Error: {}",
                      path_text(file), loaded.error);
        if (loaded.unreadable) {
            // Most often a passing lock (a backup or a virus scan): the settings are still there.
            log::warn(kLogTarget, "Config file {} is left as it is: nothing is saved over it until it can be read",
                      path_text(file));
            guard_ = SaveGuard::Unreadable;
        } else {
            guard_ = SaveGuard::SetAside;
        }
        return WidgetConfig{};
    }

    log::info(kLogTarget, "Config loaded successfully from: {}", path_text(file));
    WidgetConfig config = std::move(*loaded.config);
    config.refresh_intervals.disk_ms = disk_interval_with_floor(config.refresh_intervals.disk_ms);
    if (config.smart.interval_minutes < kMinSmartIntervalMinutes)
        config.smart.interval_minutes = kMinSmartIntervalMinutes;
    if (config.smart.interval_minutes > kMaxSmartIntervalMinutes)
        config.smart.interval_minutes = kMaxSmartIntervalMinutes;
    return config;
}

// A temporary file in the same folder moved over the target: a crash or a full disk mid-save
// leaves the previous file whole.
std::optional<std::string> ConfigStore::write_replacing(const fs::path& file, std::string_view text) {
    fs::path temp = file;
    temp += ".tmp";
    if (auto error = env_.write_file(temp, text)) {
        remove_quietly(temp);
        return error;
    }
    if (auto error = env_.replace_file(temp, file)) {
        remove_quietly(temp);
        return error;
    }
    return std::nullopt;
}

// Before a save over a file that could not be read or was invalid at start: read it again,
// as the user may have released or fixed it meanwhile. Unreadable now, nothing is written;
// gone, the save goes ahead; read and invalid, it is set aside; read and valid, the file wins.
// This run's settings are the defaults the failed load gave plus what was changed since, and
// the file's own cannot be taken in half-way (the window, the collector and the ping target
// were set up at start), so the file stays as it is and the next start reads it.
bool ConfigStore::may_write(const fs::path& file) {
    if (guard_ == SaveGuard::Write) return true;
    if (guard_ == SaveGuard::FileKept) return false;
    if (is_missing(file)) {
        guard_ = SaveGuard::Write;
        return true;
    }
    const bool was_invalid = guard_ == SaveGuard::SetAside;
    Loaded again = read_config(file);
    if (again.unreadable) {
        if (!skip_logged_ && was_invalid)
            log::warn(kLogTarget, "Config not saved: {} cannot be read now: {}", path_text(file), again.error);
        else if (!skip_logged_)
            log::warn(kLogTarget, "Config not saved: {} still cannot be read: {}", path_text(file), again.error);
        skip_logged_ = true;
        guard_ = SaveGuard::Unreadable;
        return false;
    }
    skip_logged_ = false;
    if (again.config) {
        if (was_invalid)
            log::warn(kLogTarget,
                      "Config file {} is valid now and keeps its settings for the next start; the settings of this "
                      "run are not saved",
                      path_text(file));
        else
            log::warn(kLogTarget,
                      "Config file {} can be read now and keeps its settings for the next start; the settings of "
                      "this run are not saved",
                      path_text(file));
        guard_ = SaveGuard::FileKept;
        return false;
    }
    if (!was_invalid)
        log::warn(kLogTarget, "Config file {} can be read now but is invalid: {}", path_text(file), again.error);
    guard_ = SaveGuard::SetAside;
    return true;
}

// Keeps an invalid config.toml under the first free name config.toml.invalid, .invalid.1, ...
// so that no earlier one is replaced. False when it is still in the way: the save must not go
// ahead then.
bool ConfigStore::set_aside_invalid(const fs::path& file) {
    if (is_missing(file)) {
        guard_ = SaveGuard::Write;
        return true;
    }
    constexpr int kMaxKept = 10000;
    for (int n = 0; n < kMaxKept; ++n) {
        const std::string name = n == 0 ? std::string(kInvalidFileName) : fmt::format("{}.{}", kInvalidFileName, n);
        const fs::path kept = file.parent_path() / name;
        if (!is_missing(kept)) continue;
        if (auto error = env_.move_file_new(file, kept)) {
            log::error(kLogTarget, "Failed to move invalid config file {} to {}: {}. Config not saved.",
                       path_text(file), path_text(kept), *error);
            return false;
        }
        log::warn(kLogTarget, "Invalid config file {} kept as {}; saving current settings in its place",
                  path_text(file), path_text(kept));
        guard_ = SaveGuard::Write;
        return true;
    }
    log::error(kLogTarget, "Failed to keep invalid config file {}: {} kept files are in the way. Config not saved.",
               path_text(file), kMaxKept);
    return false;
}

void ConfigStore::save_config(const WidgetConfig& config) {
    const auto dir = config_dir();
    if (!dir) return;
    const fs::path file = *dir / kConfigFileName;
    if (!may_write(file)) return;
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) {
        log::error(kLogTarget, "Failed to create config directory {}: {}", path_text(*dir), ec.message());
        return;
    }
    auto text = serialize(config);
    if (!text.ok()) {
        log::error(kLogTarget, "Failed to serialize config: {}", text.error);
        return;
    }
    fs::path temp = file;
    temp += ".tmp";
    if (auto error = env_.write_file(temp, *text.value)) {
        remove_quietly(temp);
        log::error(kLogTarget, "Failed to write config file {}: {}", path_text(file), *error);
        return;
    }
    if (guard_ == SaveGuard::SetAside && !set_aside_invalid(file)) {
        remove_quietly(temp);
        return;
    }
    if (auto error = env_.replace_file(temp, file)) {
        remove_quietly(temp);
        log::error(kLogTarget, "Failed to write config file {}: {}", path_text(file), *error);
        return;
    }
    log::info(kLogTarget, "Config saved to {}", path_text(file));
}

}  // namespace vorix::config::persistence
