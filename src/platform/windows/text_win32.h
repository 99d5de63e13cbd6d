// wchar_t forms of the UTF-8 / UTF-16 helpers, for Win32 adapters only.
#pragma once

#include "util/utf16_win32.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace vorix::platform::windows {

using util::narrow;
using util::widen;

// The system's message for a Win32 error code, without the trailing line break.
inline std::string system_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        text = narrow(std::wstring_view(buffer, length));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
    }
    if (buffer != nullptr) LocalFree(buffer);
    if (text.empty()) text = "Unknown error";
    return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace vorix::platform::windows
