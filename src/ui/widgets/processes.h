// The process table: sort selector and the ranked list it selects, with a context menu per row
// that marks the process for termination.
#pragma once

#include "app/state.h"
#include "sensors/processes/types.h"

namespace vorix::ui::widgets {

void draw_process_table(const sensors::processes::ProcessRankings& rankings,
                        app::ProcessSort& process_sort, app::KillTarget& kill_target);

}  // namespace vorix::ui::widgets
