// The program's icon as the executable carries it (app_icon.rc), loaded from the running
// module's resources: no file is read.
#pragma once

#include <windows.h>

namespace vorix::platform::windows {

// At the system's default icon size; null when the executable carries no such icon.
HICON load_built_in_app_icon();

}  // namespace vorix::platform::windows
