// Systems without Windows PowerShell: no path to it.
#include "platform/windows/powershell.h"

namespace vorix::platform::windows {

std::string system_powershell_path() { return {}; }

}  // namespace vorix::platform::windows
