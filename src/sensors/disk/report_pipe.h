// How the disk health report travels from the elevated disk-sensor program to the main program:
// over a named pipe that the main program creates for one probe, never through a file. So the
// elevated program opens no path that a standard user could choose or redirect (TMP and TEMP
// come from the user's own registry key, for an elevated process too), and no report outlives
// its probe. The Windows ends of the pipe are in report_pipe_win32.h.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorix::sensors::disk::report_pipe {

inline constexpr std::u16string_view kLocalPipePrefix = u"\\\\.\\pipe\\";
// The system's limit for a whole pipe name.
inline constexpr std::size_t kMaxPipeNameLength = 256;

// Whether `name` is \\.\pipe\ followed by one plain name (ASCII letters, digits, '-', '_' and
// '.', no "..", no '.' at either end), at most kMaxPipeNameLength characters in all. A file path,
// a \\?\ path, another machine's pipe or a name that walks out of the pipe namespace is not.
bool is_local_pipe_name(std::u16string_view name);

}  // namespace vorix::sensors::disk::report_pipe
