// Application states for HUD tests and benchmarks.
#pragma once

#include "state/state.h"

namespace vorix::testing {

// Defaults as at start, with a config store that touches no file.
app::AppState blank_app_state();
// Every reading filled with calm values (no alert with the default levels), 60-sample
// histories, two drives, a battery, three processes and two monitors.
app::AppState populated_app_state();

}  // namespace vorix::testing
