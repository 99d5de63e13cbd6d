// Alert evaluation: the warning levels of the configuration compared with the latest readings
// once per frame; the layouts colour the panels whose readings crossed a level.
#pragma once

#include "state/state.h"

namespace vorix::ui::hud {

struct AlertFlags {
    bool cpu_temp = false;
    bool gpu_temp = false;
    bool cpu_usage = false;
    bool gpu_usage = false;
    bool ram_usage = false;
    bool vram_usage = false;
    bool disk_free = false;
    bool battery_low = false;

    bool cpu() const { return cpu_usage || cpu_temp; }
    bool gpu() const { return gpu_usage || gpu_temp || vram_usage; }
    bool operator==(const AlertFlags&) const = default;
};

// All false while alerts are switched off; otherwise each flag whose reading crossed its
// level (temperatures only when the reading holds a number; free space strictly below its
// level, counting only the monitored mount points when any are listed; a battery only while
// it is present, not charging and not on AC power).
AlertFlags evaluate_alerts(const app::AppState& state);

}  // namespace vorix::ui::hud
