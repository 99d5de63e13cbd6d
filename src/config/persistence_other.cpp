// The config store's system services on POSIX systems (native builds and their tests).
#include "config/persistence.h"
#include "util/system_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vorix::config::persistence {
namespace fs = std::filesystem;

namespace {

std::string os_error(int code) { return util::format_os_error(static_cast<std::uint32_t>(code), std::strerror(code)); }

// Reads at most kMaxConfigBytes + 1 bytes in all, because each read asks only for what is left up
// to that count. For example, with 1048576 bytes already held it asks for 1 byte, and a longer
// file ends the loop at 1048577 bytes, which the caller refuses as too large.
Result<std::string> read_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result<std::string>::failure(os_error(errno));
    std::string bytes;
    char buffer[16384];
    // One byte past the limit is enough to know the file is too large.
    while (bytes.size() <= kMaxConfigBytes) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, kMaxConfigBytes + 1 - bytes.size()));
        if (n < 0) {
            // A read interrupted by a signal is tried again; any other error closes the descriptor
            // and is returned with its text.
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return Result<std::string>::failure(os_error(code));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Result<std::string>::success(std::move(bytes));
}

std::optional<std::string> write_file(const fs::path& path, std::string_view bytes) {
    // Truncation means a temporary file left over from an earlier failed save is overwritten
    // rather than appended to; a new file gets mode 0644.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return os_error(errno);
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop carries on from where the last call
    // stopped.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return os_error(code);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the caller renames this file over the target, or a crash
    // could leave an empty file in its place.
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return os_error(code);
    }
    if (::close(fd) != 0) return os_error(errno);
    return std::nullopt;
}

std::optional<std::string> replace_file(const fs::path& from, const fs::path& to) {
    // rename replaces an existing target in one step when both names are on the same file system.
    if (::rename(from.c_str(), to.c_str()) != 0) return os_error(errno);
    return std::nullopt;
}

std::optional<std::string> move_file_new(const fs::path& from, const fs::path& to) {
    // RENAME_NOREPLACE makes the move fail when anything already has the target name, so a file
    // kept earlier is never replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return os_error(errno);
    return std::nullopt;
}

}  // namespace

// The elevated argument is ignored here, so the returned environment's elevated member stays
// false.
Environment system_environment(bool) {
    Environment env;
    env.executable_path = []() -> std::optional<fs::path> {
        std::error_code ec;
        // The executable's path is read from the /proc/self/exe link; when that fails, config_dir
        // falls back to the working folder.
        auto p = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return std::nullopt;
        return p;
    };
    env.current_dir = []() -> std::optional<fs::path> {
        std::error_code ec;
        auto p = fs::current_path(ec);
        if (ec) return std::nullopt;
        return p;
    };
    // No older release ever ran here.
    env.roaming_app_data = []() -> std::optional<fs::path> { return std::nullopt; };
    env.local_app_data = []() -> std::optional<fs::path> { return std::nullopt; };
    env.read_file = read_file;
    env.write_file = write_file;
    env.replace_file = replace_file;
    env.move_file_new = move_file_new;
    return env;
}

}  // namespace vorix::config::persistence
