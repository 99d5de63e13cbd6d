// Access lists and integrity labels from SDDL text, and what this process's token says about
// itself: the one home for both, so the pipes, the driver's device and the elevation test read
// the token and build descriptors the same way.
//
//   std::string error;
//   util::LocalMemory<> sd = util::security_descriptor_from_sddl(L"D:P(A;;GA;;;SY)", error);
//   SECURITY_ATTRIBUTES attributes{sizeof(attributes), sd.get(), FALSE};
//
// Windows only; depends on nothing above util.
#pragma once

#include "util/handle_win32.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorix::util {

// Only SYSTEM and the Administrators group, nothing inherited.
inline constexpr wchar_t kAdministratorsOnlySddl[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";

// The token of this process reports elevation; every failure reads as false. Logs nothing.
bool process_is_elevated();

// The SID of the user this process runs as, in SDDL text ("S-1-5-21-..."); nothing, and the
// failed call's text in `error`, when the token cannot be read.
std::optional<std::wstring> current_user_sid_text(std::string& error);

// A self-relative security descriptor from SDDL text; empty, and the failed call's text in
// `error`, when the text does not convert.
LocalMemory<> security_descriptor_from_sddl(std::wstring_view sddl, std::string& error);

// Replaces the object's access list with the one in the SDDL text (marked protected, so nothing
// is inherited). The handle needs WRITE_DAC. Nothing on success, else the failed call's text.
std::optional<std::string> replace_access_list(HANDLE object, std::wstring_view dacl_sddl);

}  // namespace vorix::util
