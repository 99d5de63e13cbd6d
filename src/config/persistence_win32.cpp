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

constexpr const char* kLinkRefused = "the file is a link, which the elevated program does not follow";

// A link of either kind: a reparse point, or a file with more than one name.
bool is_link(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return !GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
           info.nNumberOfLinks > 1;
}

Result<std::string> read_file(const fs::path& path, bool no_links) {
    const util::KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL | (no_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                                              nullptr));
    if (!file) return Result<std::string>::failure(util::os_error_text(GetLastError()));
    if (no_links && is_link(file.get())) return Result<std::string>::failure(kLinkRefused);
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

std::optional<std::string> write_file(const fs::path& path, std::string_view bytes, bool no_links) {
    // Without links: whatever lies at the path goes (a link is removed, not followed) and the
    // file is created anew; if something comes back in between, the write fails.
    if (no_links && !DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        return util::os_error_text(GetLastError());
    util::KernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, no_links ? CREATE_NEW : CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | (no_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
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

Environment system_environment(bool elevated) {
    Environment env;
    env.elevated = elevated;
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
    env.read_file = [elevated](const fs::path& path) { return read_file(path, elevated); };
    env.write_file = [elevated](const fs::path& path, std::string_view bytes) {
        return write_file(path, bytes, elevated);
    };
    env.replace_file = replace_file;
    return env;
}

}  // namespace vorix::config::persistence
