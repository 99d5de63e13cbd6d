// Where the disk health report file lives and how it is written. The program that writes it
// may run elevated while the folder belongs to a standard user, so the writer trusts nothing
// found at the target: it accepts only a file directly inside this user's temporary folder,
// refuses links, and always creates the file anew.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::sensors::disk::report_file {

inline constexpr std::string_view kReportFileName = "zeph_disk_health.json";

// Whether `path` names an entry directly inside `folder` (not the folder itself, not deeper).
// Both are full paths; letters compare without regard to ASCII case, '/' equals '\'.
bool is_directly_inside(std::u16string_view folder, std::u16string_view path);

#if defined(_WIN32)
// This user's temporary folder (GetTempPath2W where the system has it, else GetTempPathW).
std::optional<std::filesystem::path> temp_folder();
// zeph_disk_health.json in temp_folder().
std::optional<std::filesystem::path> default_report_path();

// Writes `text` as a new file at `path`, which must lie directly inside temp_folder(). An old
// file there is removed first, unless it is a link or has further hard links: then nothing is
// written. Nothing on success, else the reason.
std::optional<std::string> write_report_file(const std::filesystem::path& path, std::string_view text);
#endif

}  // namespace vorix::sensors::disk::report_file
