// Body of the "STORAGE (DISKS)" panel: one framed row per mounted volume with its monitored
// tick box, temperature badge, usage and sizes; a row click toggles the SMART window while
// SMART monitoring is on.
#pragma once

#include "sensors/disk/drive_info.h"

#include <optional>
#include <string>
#include <vector>

namespace vorix::ui::hud {

void draw_disk_list(const std::vector<sensors::disk::DriveInfo>& drives,
                    std::vector<std::string>& monitored_disks, bool smart_enabled,
                    std::optional<char>& smart_window_drive);

}  // namespace vorix::ui::hud
