// Everything the HUD draws from. Owned by the application object and lent to the drawing code
// for one frame on the UI thread.
#pragma once

#include "state/sample_history.h"
#include "config/persistence.h"
#include "config/widget_config.h"
#include "display/enumeration.h"
#include "platform/windows/process_control.h"
#include "sensors/disk/drive_letter.h"
#include "sensors/disk/probe_service.h"
#include "sensors/disk/records.h"
#include "sensors/snapshot.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorix::app {

using Instant = std::chrono::steady_clock::time_point;
// The toolkit's texture id (ImTextureID), kept opaque so this header needs no GUI header.
using TextureId = void*;

// Which process list the process table shows.
enum class ProcessSort : std::uint8_t { Cpu = 0, IGpu = 1, DGpu = 2 };

// The pending process termination; a present name means the termination dialog is open.
struct KillTarget {
    std::uint32_t pid = 0;
    std::optional<std::string> name;
    std::uint64_t create_time = 0;  // the listed process's start (FILETIME), 0 when not known
};

// The process chosen for termination, opened when it was chosen and held while the dialog waits,
// so that its id cannot pass to another process meanwhile.
struct KillHold {
    std::uint32_t pid = 0;
    std::string name;
    std::uint64_t create_time = 0;
    std::unique_ptr<platform::windows::HeldProcess> process;  // null when not opened
    std::uint32_t open_error = 0;  // why it could not be opened (Win32 error), 0 when not tried
};

// Per disk, the last known temperature and health from the SMART reports.
struct DiskSummary {
    std::optional<float> temperature_celsius;
    sensors::disk::HealthStatus health_status = sensors::disk::HealthStatus::Unavailable;
};

// SMART records by drive letter. The letters of one disk share its record: a record may carry
// megabytes of trace, and a disk may hold every letter in both cases.
using SmartRecordsByLetter = std::map<sensors::disk::DriveLetter, std::shared_ptr<const sensors::disk::DiskHealthData>>;

// Per drive letter, the last health level and temperature reading.
struct DriveReading {
    sensors::disk::HealthStatus health = sensors::disk::HealthStatus::Unavailable;
    sensors::SensorValue<float> temperature;
};

struct AppState {
    config::WidgetConfig config;
    // The one handle on config.toml: it remembers an unreadable file so no save replaces it.
    config::persistence::ConfigStore config_store;
    std::optional<std::uint64_t> main_hwnd;  // the main window, once the first frame found it
    std::vector<display::enumeration::MonitorInfo> monitors;

    // The newest parts of the last snapshot received.
    sensors::cpu::CpuSnapshot cpu;
    sensors::gpu::GpuSnapshot gpu;
    sensors::network::NetworkSnapshot network;
    std::vector<sensors::disk::DriveInfo> drives;
    sensors::uptime::UptimeInfo uptime;
    sensors::processes::ProcessRankings rankings;
    std::vector<sensors::monitors::MonitorRate> monitor_rates;
    sensors::power::BatteryInfo battery;
    sensors::power::PowerInfo power;
    sensors::MemorySnapshot memory;

    SampleHistory cpu_usage_history{60};
    SampleHistory cpu_temp_history{60};
    SampleHistory gpu_usage_history{60};
    SampleHistory gpu_temp_history{60};

    // The SMART probe thread: created at start-up and kept for the program's life.
    sensors::disk::probe::SmartProbeService smart_probe;
    // SMART results, keyed by drive letter (both cases) or physical drive number.
    std::optional<Instant> last_probe;
    std::optional<std::string> last_smart_timestamp;
    SmartRecordsByLetter smart_by_letter;
    std::map<std::uint32_t, DiskSummary> disk_summaries;
    std::map<sensors::disk::DriveLetter, std::uint32_t> drive_disks;
    std::map<sensors::disk::DriveLetter, DriveReading> drive_temperatures;

    Instant last_save{};
    bool first_frame_done = false;
    bool show_setup = false;
    std::uint64_t setup_monitor_index = 0;
    float setup_opacity = 0.7f;
    bool hidden_to_tray = false;
    bool quit_requested = false;
    std::optional<sensors::disk::DriveLetter> smart_window_drive;
    KillTarget kill_target;
    std::optional<std::string> kill_error;
    std::optional<KillHold> kill_hold;
    // Opens and ends processes for the termination dialog; the system's own when first needed.
    std::unique_ptr<platform::windows::ProcessControl> process_control;
    std::int32_t calendar_month_offset = 0;
    ProcessSort process_sort = ProcessSort::Cpu;
    std::optional<TextureId> character_texture;
    float character_alpha = 1.0f;
};

}  // namespace vorix::app
