// How the disk health report travels from the elevated disk-sensor program to the main program:
// over a named pipe that the main program creates for one probe, never through a file. So the
// elevated program opens no path that a standard user could choose or redirect (TMP and TEMP
// come from the user's own registry key, for an elevated process too), and no report outlives
// its probe. The Windows ends of the pipe are in report_pipe_win32.h.
//
// The pipe's name is no secret (every user can list \\.\pipe\ and read command lines): the main
// program takes a report only from the process it started, and keeps the name until that
// process has ended.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorix::sensors::disk::report_pipe {

inline constexpr std::u16string_view kLocalPipePrefix = u"\\\\.\\pipe\\";
// The name the main program makes: this, '-' and 32 lower-case hexadecimal digits.
inline constexpr std::u16string_view kReportPipeStem = u"vorix-disk-report";
inline constexpr std::size_t kRandomHexDigits = 32;

// Whether `name` is exactly the form the main program makes for a report:
// \\.\pipe\vorix-disk-report-<32 lower-case hexadecimal digits>. A file path, a \\?\ path,
// another machine's pipe or any other pipe is not.
bool is_report_pipe_name(std::u16string_view name);

}  // namespace vorix::sensors::disk::report_pipe
