#include "ui/widgets/processes.h"

namespace vorix::ui::widgets {

// Not drawn yet.
void draw_process_table(const sensors::processes::ProcessRankings&, app::ProcessSort&,
                        app::KillTarget&) {}

}  // namespace vorix::ui::widgets
