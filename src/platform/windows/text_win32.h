// wchar_t forms of the UTF-8 / UTF-16 helpers, for Win32 adapters only.
#pragma once

#include "util/utf16_win32.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace vorix::platform::windows {

using util::narrow;
using util::widen;

}  // namespace vorix::platform::windows
