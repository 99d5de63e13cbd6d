// Systems without Windows PowerShell: no path to it.
#include "util/powershell.h"

namespace vorix::util {

std::string system_powershell_path() { return {}; }

}  // namespace vorix::util
