// The main program's configuration as kept in config.toml. Plain values: a default-constructed
// WidgetConfig is the configuration a new installation starts with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorix::config {

// A value or the text of the error that prevented it.
template <class T>
struct Result {
    std::optional<T> value;
    std::string error;

    bool ok() const { return value.has_value(); }
    static Result success(T v) { return Result{std::move(v), {}}; }
    static Result failure(std::string e) { return Result{std::nullopt, std::move(e)}; }
};

struct WindowSettings {
    std::optional<float> x;  // only used when y is saved too
    std::optional<float> y;
    float width = 1920.0f;
    float height = 1080.0f;
    float opacity = 0.7f;  // 0..1; the frame bounds it for drawing, never here
    bool always_on_top = true;
    bool click_through = false;
    bool compact_mode = false;
    bool fullscreen = true;
    std::optional<std::uint64_t> selected_monitor_index;  // 0-based, enumeration order
    std::optional<std::string> monitor_device_name;
    std::optional<std::string> monitor_hardware_id;

    // The compact HUD outside full-screen mode is a small window of its own, not one over its
    // monitor.
    bool compact_window() const { return compact_mode && !fullscreen; }

    bool operator==(const WindowSettings&) const = default;
};

// Milliseconds.
struct RefreshIntervals {
    std::uint64_t clock_ms = 100;  // frame cadence
    std::uint64_t cpu_gpu_ms = 1000;
    std::uint64_t network_ms = 1000;
    std::uint64_t memory_ms = 1000;
    std::uint64_t disk_ms = 300000;
    std::uint64_t smart_ms = 300000;  // kept for the file only; SmartSettings drives SMART
    std::uint64_t process_ms = 1500;

    bool operator==(const RefreshIntervals&) const = default;
};

// The drive list is never rebuilt more often than this: every disk period goes through
// disk_interval_with_floor (on load, for the collector, and in the collector itself).
inline constexpr std::uint64_t kMinDiskIntervalMs = 300000;
constexpr std::uint64_t disk_interval_with_floor(std::uint64_t ms) {
    return ms < kMinDiskIntervalMs ? kMinDiskIntervalMs : ms;
}

struct AlertThresholds {
    bool enabled = true;
    float cpu_temp_warning = 80.0f;   // °C
    float cpu_temp_critical = 90.0f;  // kept for the file only
    float gpu_temp_warning = 75.0f;
    float gpu_temp_critical = 85.0f;  // kept for the file only
    float cpu_usage_warning = 85.0f;  // %
    float gpu_usage_warning = 85.0f;
    float ram_usage_warning = 90.0f;
    float vram_usage_warning = 90.0f;
    float disk_free_gb_warning = 10.0f;  // GiB
    float battery_low_pct = 20.0f;

    bool operator==(const AlertThresholds&) const = default;
};

// Panels of the wide and the narrow layout.
struct VisibleModules {
    bool clock = true;
    bool calendar = true;
    bool cpu = true;
    bool gpu = true;
    bool memory = true;
    bool power = true;
    bool network = true;
    bool disk = true;
    bool processes = true;
    bool fps = true;
    bool battery = true;
    bool uptime = true;

    bool operator==(const VisibleModules&) const = default;
};

struct SmartSettings {
    bool enabled = false;
    std::uint32_t interval_minutes = 5;  // brought into 5..60 after loading

    bool operator==(const SmartSettings&) const = default;
};

inline constexpr std::uint32_t kMinSmartIntervalMinutes = 5;
inline constexpr std::uint32_t kMaxSmartIntervalMinutes = 60;

// Pinged by the network panel unless the user chose another address.
inline constexpr const char* kDefaultPingTarget = "1.1.1.1";

struct WidgetConfig {
    WindowSettings window;
    RefreshIntervals refresh_intervals;
    AlertThresholds alert_thresholds;
    VisibleModules visible_modules;
    std::vector<std::string> monitored_disks;  // mount points such as "C:\"
    std::string ping_target = kDefaultPingTarget;
    bool auto_start = false;
    SmartSettings smart;
    std::optional<std::string> render_adapter;  // written back unchanged; nothing reads it
    bool show_temperature_graphs = false;

    bool operator==(const WidgetConfig&) const = default;
};

// Reads a config.toml document. All or nothing: any error gives only the error text.
Result<WidgetConfig> deserialize(std::string_view toml_text);

// The document as config.toml holds it: plain keys first, then one table per record.
// Fails only for a value that has no TOML form.
Result<std::string> serialize(const WidgetConfig& config);

}  // namespace vorix::config
