// Body of the "STORAGE (DISKS)" panel: one framed row per mounted volume with its monitored
// tick box, temperature badge, usage and sizes; a row click toggles the SMART window while
// SMART monitoring is on.
#pragma once

#include "sensors/disk/drive_info.h"
#include "sensors/disk/drive_letter.h"

#include <optional>
#include <string>
#include <vector>

namespace vorix::ui::hud {

// The whole list, lettered volumes first. Edits `monitored_disks` through the tick boxes and
// `smart_window_drive` through row clicks (only while `smart_enabled`).
void draw_disk_list(const std::vector<sensors::disk::DriveInfo>& drives,
                    std::vector<std::string>& monitored_disks, bool smart_enabled,
                    std::optional<sensors::disk::DriveLetter>& smart_window_drive);

// Row order: volumes with a drive letter first, by letter; the others by mount point bytes.
bool compare_disk_rows(const sensors::disk::DriveInfo& a, const sensors::disk::DriveInfo& b);

// "C:" for C:\ and "C: Windows" for a volume named Windows; the root alone when the volume has
// no name of its own.
std::string disk_row_label(const sensors::disk::DriveInfo& drive);

// "{:.0}GB" below 1000 GiB, else "{:.1}TB" of the size / 1024.
std::string disk_size_text(float gib);

// One row's content: tick box, temperature badge, usage text and bar, sizes and rates. Sets
// `changed` when the tick box changed this frame, and then adds or removes the volume. With
// `last_ticked` (no other row is ticked) the box stays ticked: an empty list would mean every
// drive.
void disk_row(std::string row_label, bool& monitored, bool& changed, std::vector<std::string>& monitored_disks,
              const sensors::disk::DriveInfo& drive, bool last_ticked);

}  // namespace vorix::ui::hud
