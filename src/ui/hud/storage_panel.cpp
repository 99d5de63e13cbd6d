#include "ui/hud/storage_panel.h"

namespace vorix::ui::hud {

// Not drawn yet.
void draw_disk_list(const std::vector<sensors::disk::DriveInfo>&, std::vector<std::string>&, bool,
                    std::optional<char>&) {}

}  // namespace vorix::ui::hud
