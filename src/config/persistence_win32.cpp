// The config store's system services on Windows. Paths stay wide from end to end.
#include "config/persistence.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "util/handle_win32.h"
#include "util/log.h"
#include "util/path_trust_win32.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vorix::config::persistence {
namespace fs = std::filesystem;

namespace {

// Asks the shell for a known folder's path. A failed call or a null result gives nothing, and
// legacy_config_file then gives nothing too.
std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
    util::CoTaskMemory<wchar_t> raw;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, raw.put())) || !raw) return std::nullopt;
    return fs::path(std::wstring(raw.get()));
}

constexpr const char* kLinkRefused = "the file is a link, which the elevated program does not follow";

// A link of either kind: a reparse point, or a file with more than one name.
bool is_link(HANDLE file) {
    // A handle whose information cannot be read is refused as if it were a link, just like a
    // reparse point or a file with a second name.
    BY_HANDLE_FILE_INFORMATION info{};
    return !GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
           info.nNumberOfLinks > 1;
}

Result<std::string> read_file(const fs::path& path, bool no_links) {
    // The sharing flags let others keep reading, writing or deleting the file while it is read.
    // With no_links the reparse point itself is opened instead of its target, so is_link can see
    // it and refuse it.
    const util::KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL | (no_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                                              nullptr));
    if (!file) return Result<std::string>::failure(util::os_error_text(GetLastError()));
    if (no_links && is_link(file.get())) return Result<std::string>::failure(kLinkRefused);
    std::string bytes;
    char buffer[16384];
    // One byte past the limit is enough to know the file is too large.
    while (bytes.size() <= kMaxConfigBytes) {
        // Same cap as the POSIX reader: never more than kMaxConfigBytes + 1 bytes in all, and each
        // request is bounded by the buffer.
        const auto want = static_cast<DWORD>(std::min(sizeof buffer, kMaxConfigBytes + 1 - bytes.size()));
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, want, &n, nullptr))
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
    // Share mode 0 keeps every other opener out during the write. CREATE_NEW fails if anything
    // reappeared at the path after the delete; CREATE_ALWAYS replaces whatever is there.
    util::KernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, no_links ? CREATE_NEW : CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | (no_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
    if (!file) return util::os_error_text(GetLastError());
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Each WriteFile call takes at most 1 MiB, which keeps the byte count inside a DWORD
        // whatever the string's size.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD n = 0;
        if (!WriteFile(file.get(), bytes.data() + done, chunk, &n, nullptr)) return util::os_error_text(GetLastError());
        done += n;
    }
    // Flushing and closing are both checked, so a late write error is reported before the caller
    // moves this file over the target.
    if (!FlushFileBuffers(file.get())) return util::os_error_text(GetLastError());
    if (!file.close()) return util::os_error_text(GetLastError());
    return std::nullopt;
}

std::optional<std::string> replace_file(const fs::path& from, const fs::path& to) {
    // MOVEFILE_REPLACE_EXISTING lets the temporary file take the target's place;
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has reached the disk.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return util::os_error_text(GetLastError());
    return std::nullopt;
}

std::optional<std::string> move_file_new(const fs::path& from, const fs::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target name is taken, so an
    // invalid file kept earlier is never replaced.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return util::os_error_text(GetLastError());
    return std::nullopt;
}

// The elevated program's folder, held open without delete sharing so that it can be neither
// renamed nor deleted, nor a link put in its place, while the program runs.
struct HeldFolder {
    // Stays open for as long as any copy of the environment still refers to this folder.
    util::KernelHandle handle;
    fs::path path;  // final path, every link resolved
};

std::shared_ptr<const HeldFolder> hold_folder(const fs::path& folder) {
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all. Leaving out FILE_SHARE_DELETE
    // is what stops the folder from being renamed or deleted while this handle lives.
    util::KernelHandle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) {
        log::warn(kLogTarget, "The program folder {} could not be opened: {}. Settings are neither read nor saved.",
                  path_text(folder), util::os_error_text(GetLastError()));
        // With nothing held, executable_path and current_dir both give nothing, so config_dir
        // gives nothing: load_config returns the defaults and save_config returns without writing.
        return nullptr;
    }
    const auto final = util::final_path(handle.get());
    if (!final) {
        log::warn(kLogTarget, "The program folder {} could not be resolved: {}. Settings are neither read nor saved.",
                  path_text(folder), util::os_error_text(GetLastError()));
        return nullptr;
    }
    // Shared, so every copy of the environment whose lambda captures it uses the same one handle.
    auto held = std::make_shared<HeldFolder>();
    held->handle = std::move(handle);
    held->path = fs::path(*final);
    log::info(kLogTarget, "Elevated: settings are kept in {}", path_text(held->path));
    return held;
}

std::optional<fs::path> module_path() {
    const auto path = util::current_exe_path(nullptr);
    if (!path) return std::nullopt;
    return fs::path(std::wstring(path->begin(), path->end()));
}

Environment common_environment(bool elevated) {
    Environment env;
    env.elevated = elevated;
    env.roaming_app_data = [] { return known_folder(FOLDERID_RoamingAppData); };
    env.local_app_data = [] { return known_folder(FOLDERID_LocalAppData); };
    // elevated is captured by value, so every read and write through an elevated environment opens
    // links as themselves and refuses them.
    env.read_file = [elevated](const fs::path& path) { return read_file(path, elevated); };
    env.write_file = [elevated](const fs::path& path, std::string_view bytes) {
        return write_file(path, bytes, elevated);
    };
    env.replace_file = replace_file;
    env.move_file_new = move_file_new;
    return env;
}

}  // namespace

Environment elevated_environment(const fs::path& executable) {
    Environment env = common_environment(true);
    // Resolved once: a junction on the way that is re-pointed later changes nothing.
    std::shared_ptr<const HeldFolder> held = hold_folder(executable.parent_path());
    // The executable's path is rebuilt from the folder's resolved path and the file name, so
    // config_dir always gives the held folder.
    env.executable_path = [held, name = executable.filename()]() -> std::optional<fs::path> {
        if (!held) return std::nullopt;
        return held->path / name;
    };
    // Whoever started the program chose the working folder.
    env.current_dir = []() -> std::optional<fs::path> { return std::nullopt; };
    return env;
}

Environment system_environment(bool elevated) {
    if (elevated) {
        const auto exe = module_path();
        if (exe && exe->has_parent_path()) return elevated_environment(*exe);
        Environment env = common_environment(true);
        // An elevated process without a module path has no configuration folder: nothing is read
        // and nothing is saved.
        env.executable_path = []() -> std::optional<fs::path> { return std::nullopt; };
        env.current_dir = []() -> std::optional<fs::path> { return std::nullopt; };
        return env;
    }
    Environment env = common_environment(false);
    env.executable_path = module_path;
    env.current_dir = []() -> std::optional<fs::path> {
        std::error_code ec;
        auto p = fs::current_path(ec);
        if (ec) return std::nullopt;
        return p;
    };
    return env;
}

}  // namespace vorix::config::persistence
