// wchar_t forms of the UTF-8 / UTF-16 conversions, for Win32 adapters only (wchar_t is UTF-16
// there).
#pragma once

#include "util/utf16.h"

#include <string>
#include <string_view>

namespace vorix::util {

inline std::wstring widen(std::string_view text) {
    const std::u16string wide = utf8_to_utf16(text);
    return std::wstring(wide.begin(), wide.end());
}

inline std::string narrow(std::wstring_view text) {
    return utf16_to_utf8_keep_nuls(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace vorix::util
