#include <windows.h>

#include <memory>

#include "platform/windows/auto_start.h"
#include "util/handle_win32.h"

namespace vorix::platform::windows::auto_start {
namespace {

std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

RunKeyApi system_run_key_api() {
    // The open key is shared by the operations of one call.
    auto key = std::make_shared<util::RegistryKey>();
    RunKeyApi api;
    api.open = [key] {
        return static_cast<std::uint32_t>(
            RegOpenKeyExW(HKEY_CURRENT_USER, wide(kRunKey).c_str(), 0, KEY_SET_VALUE, key->put()));
    };
    api.exe_path = [](std::string& error) -> std::optional<std::u16string> {
        std::uint32_t code = 0;
        auto path = util::current_exe_path(&code);
        if (!path) error = util::system_error_text(code);
        return path;
    };
    api.set_value = [key](std::u16string_view data) {
        // The wide text goes in unchanged, with its terminating NUL.
        const std::wstring text = wide(data);
        const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        return static_cast<std::uint32_t>(RegSetValueExW(key->get(), wide(kValueName).c_str(), 0, REG_SZ,
                                                         reinterpret_cast<const BYTE*>(text.c_str()), bytes));
    };
    api.delete_value = [key] {
        return static_cast<std::uint32_t>(RegDeleteValueW(key->get(), wide(kValueName).c_str()));
    };
    api.close = [key] { key->reset(); };
    return api;
}

AutoStartResult set_auto_start(bool enable) { return set_auto_start_with(enable, system_run_key_api()); }

}  // namespace vorix::platform::windows::auto_start
