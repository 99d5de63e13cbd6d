#include "util/powershell.h"

#include "util/utf16_win32.h"

#include <windows.h>

namespace vorix::util {

std::string system_powershell_path() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return narrow(std::wstring_view(folder, length)) + "\\WindowsPowerShell\\v1.0\\powershell.exe";
}

}  // namespace vorix::util
