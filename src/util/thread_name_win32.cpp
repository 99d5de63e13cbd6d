#include "util/thread_name.h"

#include <windows.h>

#include "util/utf16_win32.h"

namespace vorix::util {

void name_this_thread(std::string_view name) {
    // Looked up at run time: older systems lack it.
    using SetDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    auto set_description = reinterpret_cast<SetDescriptionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (set_description) set_description(GetCurrentThread(), widen(name).c_str());
}

}  // namespace vorix::util
