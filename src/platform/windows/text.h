// Text helpers for what crosses into Windows APIs. Portable. The UTF-8 / UTF-16 conversions
// live in util/utf16.h.
#pragma once

#include <string>
#include <string_view>

namespace vorix::platform::windows {

// Standard base64 (with '=' padding) of raw bytes.
std::string base64_encode(std::string_view bytes);

}  // namespace vorix::platform::windows
