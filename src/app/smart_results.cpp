#include "app/smart_results.h"

#include "sensors/disk/disk_sensor.h"
#include "sensors/disk/text.h"
#include "util/log.h"

#include <map>
#include <memory>
#include <utility>

namespace vorix::app {

namespace disk = sensors::disk;

namespace {

constexpr const char* kFrameTarget = "vorix_system_monitor::app";
constexpr const char* kResultTarget = "vorix_system_monitor::app::state";

}  // namespace

void file_smart_report(AppState& state, disk::DiskSensorReport report, Instant now, const ExcludedDrive& is_excluded) {
    state.last_smart_timestamp = std::move(report.timestamp);
    // The filter asks the system about a letter (milliseconds under Wine) and a report may name
    // one letter on many disks: ask once per letter and report.
    std::map<disk::DriveLetter, bool> excluded;
    const auto excluded_letter = [&](disk::DriveLetter letter) {
        auto [it, inserted] = excluded.try_emplace(letter, false);
        if (inserted) it->second = is_excluded(letter);
        return it->second;
    };
    for (disk::DiskHealthData& taken : report.disks) {
        // Moved, not copied: every letter of the disk, in both cases, shares this one record.
        const auto shared = std::make_shared<const disk::DiskHealthData>(std::move(taken));
        const disk::DiskHealthData& record = *shared;
        for (disk::DriveLetter letter : record.drive_letters) {
            state.smart_by_letter.insert_or_assign(disk::ascii_upper(letter), shared);
            state.smart_by_letter.insert_or_assign(disk::ascii_lower(letter), shared);
        }

        auto [summary, inserted] = state.disk_summaries.try_emplace(
            record.physical_drive, DiskSummary{record.temperature_celsius, record.health_status});
        if (!inserted) {
            summary->second.health_status = record.health_status;
            // A report without a temperature keeps the last known one.
            if (record.temperature_celsius) summary->second.temperature_celsius = record.temperature_celsius;
        }

        for (disk::DriveLetter given : record.drive_letters) {
            if (excluded_letter(given)) continue;
            // Drives are looked up by their upper-case letter, so a lower-case one from a
            // report is filed the same way.
            const disk::DriveLetter letter = disk::ascii_upper(given);
            state.drive_disks[letter] = record.physical_drive;
            sensors::SensorValue<float> reading = sensors::SensorValue<float>::error("N/A");
            if (record.temperature_celsius) {
                reading = sensors::SensorValue<float>::of(*record.temperature_celsius);
            } else if (auto it = state.drive_temperatures.find(letter);
                       it != state.drive_temperatures.end() && it->second.temperature.has_value()) {
                reading = it->second.temperature;
            }
            state.drive_temperatures[letter] = DriveReading{record.health_status, std::move(reading)};
        }
    }
    refresh_drive_health(state, is_excluded);
    state.last_probe = now;
}

void refresh_drive_health(AppState& state, const ExcludedDrive& is_excluded) {
    for (disk::DriveInfo& drive : state.drives) {
        const auto letter = disk::mount_point_letter(drive.mount_point);
        if (!letter) continue;
        if (is_excluded(*letter) || disk::contains_google_drive(disk::text::ascii_lower(drive.name))) {
            drive.health = disk::HealthStatus::Unavailable;
            drive.temperature = sensors::SensorValue<float>::error("N/A");
            continue;
        }
        if (auto d = state.drive_disks.find(*letter); d != state.drive_disks.end()) {
            if (auto s = state.disk_summaries.find(d->second); s != state.disk_summaries.end()) {
                drive.health = s->second.health_status;
                if (s->second.temperature_celsius) {
                    drive.temperature = sensors::SensorValue<float>::of(*s->second.temperature_celsius);
                    continue;
                }
            }
        }
        if (auto r = state.drive_temperatures.find(*letter); r != state.drive_temperatures.end()) {
            drive.health = r->second.health;
            drive.temperature = r->second.temperature;
        }
    }
}

void send_smart_request(AppState& state, Instant now) {
    // A send fails only when the probe thread is gone; nothing is to be done about it here.
    if (!state.smart_probe.is_busy()) state.smart_probe.request();
    state.last_probe = now;
}

void first_frame_smart_request(AppState& state, Instant now) {
    if (!state.config.smart.enabled || state.smart_probe.is_busy() || !state.smart_by_letter.empty()) return;
    log::info(kFrameTarget, "SMART option is enabled on startup: initiating background probe in worker thread...");
    send_smart_request(state, now);
}

bool take_smart_result(AppState& state, Instant now, const ExcludedDrive& is_excluded) {
    auto result = state.smart_probe.try_result();
    if (!result) return false;
    if (!result->ok()) {
        log::warn(kResultTarget, "SMART report failed: {}", result->error());
        return true;
    }
    file_smart_report(state, std::move(*result).value(), now, is_excluded);
    return true;
}

void periodic_smart_request(AppState& state, Instant now) {
    const auto& smart = state.config.smart;
    if (!smart.enabled || state.smart_probe.is_busy()) return;
    const auto interval = std::chrono::seconds(std::int64_t{smart.interval_minutes} * 60);
    if (state.last_probe && now - *state.last_probe < interval) return;
    log::info(kFrameTarget, "SMART interval elapsed ({} min): triggering background probe...", smart.interval_minutes);
    send_smart_request(state, now);
}

}  // namespace vorix::app
