// The config store's system services on Windows. Paths stay wide from end to end.
#include "config/persistence.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "util/handle_win32.h"

#include <vector>

namespace vorix::config::persistence {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
    util::CoTaskMemory<wchar_t> raw;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, raw.put())) || !raw) return std::nullopt;
    return fs::path(std::wstring(raw.get()));
}

Result<std::string> read_file(const fs::path& path) {
    const util::KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Result<std::string>::failure(util::os_error_text(GetLastError()));
    std::string bytes;
    char buffer[16384];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr))
            return Result<std::string>::failure(util::os_error_text(GetLastError()));
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    return Result<std::string>::success(std::move(bytes));
}

std::optional<std::string> write_file(const fs::path& path, std::string_view bytes) {
    util::KernelHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return util::os_error_text(GetLastError());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD n = 0;
        if (!WriteFile(file.get(), bytes.data() + done, chunk, &n, nullptr)) return util::os_error_text(GetLastError());
        done += n;
    }
    if (!FlushFileBuffers(file.get())) return util::os_error_text(GetLastError());
    if (!file.close()) return util::os_error_text(GetLastError());
    return std::nullopt;
}

std::optional<std::string> replace_file(const fs::path& from, const fs::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return util::os_error_text(GetLastError());
    return std::nullopt;
}

}  // namespace

Environment system_environment() {
    Environment env;
    env.executable_path = []() -> std::optional<fs::path> {
        const auto path = util::current_exe_path(nullptr);
        if (!path) return std::nullopt;
        return fs::path(std::wstring(path->begin(), path->end()));
    };
    env.current_dir = []() -> std::optional<fs::path> {
        std::error_code ec;
        auto p = fs::current_path(ec);
        if (ec) return std::nullopt;
        return p;
    };
    env.roaming_app_data = [] { return known_folder(FOLDERID_RoamingAppData); };
    env.local_app_data = [] { return known_folder(FOLDERID_LocalAppData); };
    env.read_file = read_file;
    env.write_file = write_file;
    env.replace_file = replace_file;
    return env;
}

}  // namespace vorix::config::persistence
