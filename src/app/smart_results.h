// SMART results in the application state: filing a finished report under its drive letters and
// disks, and laying health and temperature over the drive list.
#pragma once

#include "state/state.h"

#include <functional>

namespace vorix::app {

// Whether a drive letter is left out of the drive overlay (network, cloud, optical drives...).
using ExcludedDrive = std::function<bool(sensors::disk::DriveLetter)>;

// Files a good report: its timestamp, each disk under both cases of its letters (one record
// per disk, shared by its letters), its summary under its disk number, and each accepted letter
// (upper-cased) under its disk and reading; then refreshes the drive list and restarts the SMART
// interval at `now`.
void file_smart_report(AppState& state, sensors::disk::DiskSensorReport report, Instant now,
                       const ExcludedDrive& is_excluded);

// Sets each lettered drive's health and temperature from the SMART maps.
void refresh_drive_health(AppState& state, const ExcludedDrive& is_excluded);

// ----- the frame's SMART schedule

// Sends one request when no probe is busy; the SMART interval restarts at `now` either way.
void send_smart_request(AppState& state, Instant now);
// The first frame's request: monitoring on, no probe busy and no result held yet.
void first_frame_smart_request(AppState& state, Instant now);
// Takes at most one finished result: files a report, logs an error text. True when one was
// taken (the caller asks for a repaint).
bool take_smart_result(AppState& state, Instant now, const ExcludedDrive& is_excluded);
// The periodic request once the SMART interval has passed since `last_probe`.
void periodic_smart_request(AppState& state, Instant now);

}  // namespace vorix::app
