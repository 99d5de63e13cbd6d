#include "config/persistence.h"

#include "util/utf16.h"
#include "util/log.h"
#include "util/utf16.h"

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
    if (!bytes.ok() || !util::is_valid_utf8(*bytes.value)) return;
    if (auto error = write_replacing(file, *bytes.value)) {
        log::warn(kLogTarget, "Failed to copy legacy config to new location: {}", *error);
        return;
    }
    log::info(kLogTarget, "Successfully migrated legacy config to Program Files location");
}

WidgetConfig ConfigStore::load_config() {
    unreadable_.reset();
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

    auto bytes = env_.read_file(file);
    if (bytes.ok() && !util::is_valid_utf8(*bytes.value))
        bytes = Result<std::string>::failure("stream did not contain valid UTF-8");
    if (!bytes.ok()) {
        log::warn(kLogTarget, "Failed to read config file: {}. Using default settings. Error: {}", path_text(file),
                  bytes.error);
        unreadable_ = file;
        return WidgetConfig{};
    }

    auto parsed = deserialize(*bytes.value);
    if (!parsed.ok()) {
        log::warn(kLogTarget, "Failed to parse config file: {}. Using default settings. Error: {}", path_text(file),
                  parsed.error);
        unreadable_ = file;
        return WidgetConfig{};
    }

    log::info(kLogTarget, "Config loaded successfully from: {}", path_text(file));
    WidgetConfig config = std::move(*parsed.value);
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

// Keeps a config.toml that failed to load as config.toml.invalid. False when it is still in
// the way: the save must not go ahead then.
bool ConfigStore::set_aside_unreadable(const fs::path& temp) {
    const fs::path file = *unreadable_;
    if (is_missing(file)) {
        unreadable_.reset();
        return true;
    }
    const fs::path kept = file.parent_path() / kInvalidFileName;
    if (auto error = env_.replace_file(file, kept)) {
        log::error(kLogTarget, "Failed to move unreadable config file {} to {}: {}. Config not saved.",
                   path_text(file), path_text(kept), *error);
        remove_quietly(temp);
        return false;
    }
    log::warn(kLogTarget, "Unreadable config file {} kept as {}; saving current settings in its place",
              path_text(file), path_text(kept));
    unreadable_.reset();
    return true;
}

void ConfigStore::save_config(const WidgetConfig& config) {
    const auto dir = config_dir();
    if (!dir) return;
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
    const fs::path file = *dir / kConfigFileName;
    fs::path temp = file;
    temp += ".tmp";
    if (auto error = env_.write_file(temp, *text.value)) {
        remove_quietly(temp);
        log::error(kLogTarget, "Failed to write config file {}: {}", path_text(file), *error);
        return;
    }
    if (unreadable_ && !set_aside_unreadable(temp)) return;
    if (auto error = env_.replace_file(temp, file)) {
        remove_quietly(temp);
        log::error(kLogTarget, "Failed to write config file {}: {}", path_text(file), *error);
        return;
    }
    log::info(kLogTarget, "Config saved to {}", path_text(file));
}

}  // namespace vorix::config::persistence
