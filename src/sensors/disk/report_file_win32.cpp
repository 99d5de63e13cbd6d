#include "sensors/disk/report_file.h"

#include "util/handle_win32.h"
#include "util/path_trust_win32.h"

#include <windows.h>

#include <fmt/format.h>

namespace vorix::sensors::disk::report_file {
namespace {

using ScopedHandle = util::KernelHandle;
using util::final_path;

std::u16string to_u16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

std::optional<std::wstring> full_path(const std::wstring& path) {
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::nullopt;
    std::wstring out(size, L'\0');
    size = GetFullPathNameW(path.c_str(), size, out.data(), nullptr);
    if (size == 0 || size >= out.size()) return std::nullopt;
    out.resize(size);
    return out;
}

// TMP often holds 8.3 short names (C:\Users\ADMINI~1\...): compare long forms.
std::wstring long_form(const std::wstring& existing) {
    const DWORD size = GetLongPathNameW(existing.c_str(), nullptr, 0);
    if (size == 0) return existing;
    std::wstring out(size, L'\0');
    const DWORD length = GetLongPathNameW(existing.c_str(), out.data(), size);
    if (length == 0 || length >= size) return existing;
    out.resize(length);
    return out;
}

// The full path with its folder part in long form; the last name is kept as given.
std::optional<std::wstring> comparable_path(const std::wstring& path) {
    const auto full = full_path(path);
    if (!full) return std::nullopt;
    const auto sep = full->find_last_of(L"\\/");
    if (sep == std::wstring::npos || sep + 1 >= full->size()) return full;
    std::wstring parent = full->substr(0, sep);
    if (!parent.empty() && parent.back() == L':') parent.push_back(L'\\');
    std::wstring out = long_form(parent);
    if (out.back() != L'\\') out.push_back(L'\\');
    return out + full->substr(sep + 1);
}

std::string last_error_text() { return util::system_error_text(GetLastError()); }

// Marks the file for deletion when its handle closes.
void discard(HANDLE h) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof(info));
}

}  // namespace

std::optional<std::filesystem::path> temp_folder() {
    using GetTempPath2Fn = DWORD(WINAPI*)(DWORD, LPWSTR);
    static const auto get_temp_path2 = reinterpret_cast<GetTempPath2Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = get_temp_path2 ? get_temp_path2(MAX_PATH + 1, buffer) : GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    std::wstring folder(buffer, length);
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return std::filesystem::path(folder);
}

std::optional<std::filesystem::path> default_report_path() {
    auto folder = temp_folder();
    if (!folder) return std::nullopt;
    return *folder / std::filesystem::path(std::u8string(kReportFileName.begin(), kReportFileName.end()));
}

std::optional<std::string> write_report_file(const std::filesystem::path& path, std::string_view text) {
    const auto folder = temp_folder();
    if (!folder) return "the temporary folder is unknown";
    auto folder_full = full_path(folder->wstring());
    if (folder_full) folder_full = long_form(*folder_full);
    const auto target = comparable_path(path.wstring());
    if (!folder_full || !target) return "the path cannot be resolved";
    if (!is_directly_inside(to_u16(*folder_full), to_u16(*target)))
        return "the report path is not directly inside the temporary folder";

    const DWORD attributes = GetFileAttributesW(target->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
            return "the report path is a link or a folder";
        {
            ScopedHandle old(CreateFileW(target->c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            BY_HANDLE_FILE_INFORMATION info{};
            if (!old || !GetFileInformationByHandle(old.get(), &info))
                return fmt::format("the old report cannot be examined: {}", last_error_text());
            if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "the report path is a link";
            if (info.nNumberOfLinks > 1) return "the old report has further hard links";
        }
        if (!DeleteFileW(target->c_str()))
            return fmt::format("the old report cannot be deleted: {}", last_error_text());
    }

    // CREATE_NEW fails on anything at the name, a link planted since the check included.
    ScopedHandle file(CreateFileW(target->c_str(), GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return fmt::format("the report cannot be created: {}", last_error_text());

    // The folder itself may have been swapped for a link: check where the file really is.
    ScopedHandle dir(CreateFileW(folder_full->c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const auto real_dir = dir ? final_path(dir.get()) : std::nullopt;
    const auto real_file = final_path(file.get());
    if (!real_dir || !real_file || !is_directly_inside(to_u16(*real_dir), to_u16(*real_file))) {
        discard(file.get());
        return "the report would land outside the temporary folder";
    }

    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file.get(), text.data() + done, chunk, &written, nullptr) || written == 0)
            return fmt::format("writing the report failed: {}", last_error_text());
        done += written;
    }
    return std::nullopt;
}

}  // namespace vorix::sensors::disk::report_file
