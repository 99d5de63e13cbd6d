// The config store's system services on Windows. Paths stay wide from end to end.
#include "config/persistence.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <fmt/format.h>

#include <vector>

namespace vorix::config::persistence {
namespace fs = std::filesystem;

namespace {

std::string utf8(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// The system's message for the error, as "Access is denied. (os error 5)".
std::string os_error(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = buffer != nullptr ? utf8(buffer, static_cast<int>(length)) : std::string();
    if (buffer != nullptr) LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) return fmt::format("os error {}", code);
    return fmt::format("{} (os error {})", message, code);
}

std::optional<fs::path> module_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) return fs::path(std::wstring(buffer.data(), n));
        if (buffer.size() >= 32768) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &raw);
    std::optional<fs::path> result;
    if (SUCCEEDED(hr) && raw != nullptr) result = fs::path(std::wstring(raw));
    CoTaskMemFree(raw);
    return result;
}

Result<std::string> read_file(const fs::path& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Result<std::string>::failure(os_error(GetLastError()));
    std::string bytes;
    char buffer[16384];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
            const DWORD code = GetLastError();
            CloseHandle(h);
            return Result<std::string>::failure(os_error(code));
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    CloseHandle(h);
    return Result<std::string>::success(std::move(bytes));
}

std::optional<std::string> write_file(const fs::path& path, std::string_view bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return os_error(GetLastError());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD n = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &n, nullptr)) {
            const DWORD code = GetLastError();
            CloseHandle(h);
            return os_error(code);
        }
        done += n;
    }
    if (!FlushFileBuffers(h)) {
        const DWORD code = GetLastError();
        CloseHandle(h);
        return os_error(code);
    }
    if (!CloseHandle(h)) return os_error(GetLastError());
    return std::nullopt;
}

std::optional<std::string> replace_file(const fs::path& from, const fs::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return os_error(GetLastError());
    return std::nullopt;
}

}  // namespace

Environment system_environment() {
    Environment env;
    env.executable_path = module_path;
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
