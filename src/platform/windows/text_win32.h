// wchar_t forms of the UTF-8 / UTF-16 helpers, for Win32 adapters only.
#pragma once

#include "util/utf16.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace vorix::platform::windows {

inline std::wstring widen(std::string_view text) {
    const std::u16string wide = util::utf8_to_utf16(text);
    return std::wstring(wide.begin(), wide.end());
}

inline std::string narrow(std::wstring_view text) {
    return util::utf16_to_utf8_keep_nuls(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace vorix::platform::windows
