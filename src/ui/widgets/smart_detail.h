// The SMART diagnostic window of one drive letter: health badge, temperatures, life and NVMe
// warnings, hardware and USB bridge grids, the provider with its successful queries and the
// collection trace; a notice with a refresh button while no report holds the drive.
//
// Texts from a report are shown as plain text, cut to a bounded length on a character
// boundary; they are never a format string or a widget id.
#pragma once

#include "state/state.h"
#include "sensors/disk/drive_letter.h"
#include "sensors/disk/records.h"
#include "ui/toolkit/colour.h"
#include "ui/toolkit/text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorix::ui::widgets {

// Longest report text shown (bytes), and the most trace lines the trace box draws.
inline constexpr std::size_t kMaxReportText = 256;
inline constexpr std::size_t kMaxTraceLines = 400;

// The window for `state.smart_window_drive`; clears it when the user closes the window. The
// caller draws it only while SMART monitoring is on and a letter is held.
void show_smart_window(app::AppState& state);

// ------------------------------------------------------------------ pieces

// What the no-data notice needs of the probe service: its busy flag, read at each use, and a
// request that never waits.
struct ProbeControl {
    std::function<bool()> busy;
    std::function<void()> request;
};

// The record shown for an upper-case letter: the entry under it, else the first disk listing
// the letter, else none.
const sensors::disk::DiskHealthData* find_smart_record(const app::SmartRecordsByLetter& smart_by_letter,
                                                       sensors::disk::DriveLetter letter);

// Badge text, text and outline colour, and fill by health; no data shows as Unavailable.
struct HealthBadge {
    const char* text;
    toolkit::Color colour;
    toolkit::Color fill;
};
HealthBadge health_badge(std::optional<sensors::disk::HealthStatus> status);

// A filled, outlined box around a 10.5-pt monospace text at the cursor.
void paint_status_badge(std::string_view text, toolkit::Color text_colour, toolkit::Color outline,
                        toolkit::Color fill);

// "{}:\" per letter.
std::vector<std::string> format_drive_roots(const std::vector<sensors::disk::DriveLetter>& letters);
// The records whose result is exactly "SUCCESS", in order.
std::vector<const sensors::disk::ProviderDiagnostic*> successful_diagnostics(
    const std::vector<sensors::disk::ProviderDiagnostic>& diagnostics);

// "0x{:02X} ({})" with the names of the set bits 0 to 4, or "0x00 (正常・重大な警告なし)".
toolkit::RichText nvme_warning_text(std::uint8_t warning);
// Red from 60 °C, orange from 50 °C, else cyan.
toolkit::Color smart_temperature_colour(float celsius);

// A two-column grid of label and value rows.
class DetailGrid {
public:
    void row(toolkit::RichText label, toolkit::RichText value);
    bool empty() const { return rows_.empty(); }
    // Lays the rows out at the cursor: 16 between the columns, 4 between the rows.
    void draw() const;

private:
    std::vector<std::pair<toolkit::RichText, toolkit::RichText>> rows_;
};

void disk_hardware_details(DetailGrid& grid, const sensors::disk::DiskHealthData& disk);
void usb_bridge_details(DetailGrid& grid, const sensors::disk::DiskHealthData& disk);

void smart_drive_heading(std::string_view letter, std::string_view device_name,
                         const sensors::disk::DiskHealthData* disk);
void smart_pending_notice(std::string_view letter, const ProbeControl& probe);
// The framed box with one label per trace line (at most kMaxTraceLines).
void smart_trace_log(const sensors::disk::DiskHealthData& disk);

// The window's content for an upper-case letter and its record, if any.
void smart_window_body(sensors::disk::DriveLetter letter, const sensors::disk::DiskHealthData* disk,
                       const ProbeControl& probe);

}  // namespace vorix::ui::widgets
