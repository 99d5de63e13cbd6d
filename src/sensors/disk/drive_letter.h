// Drive letters as the disk health records carry them, and the few operations every reader
// needs: case mapping of ASCII letters, the letter's text, the letter of a mount point.
#pragma once

#include "sensors/disk/records.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorix::sensors::disk {

using DriveLetter = decltype(DiskHealthData::drive_letters)::value_type;

// ASCII letters change case; every other character is its own upper and lower case.
constexpr DriveLetter ascii_upper(DriveLetter c) {
    return c >= DriveLetter('a') && c <= DriveLetter('z') ? DriveLetter(c - DriveLetter('a') + DriveLetter('A')) : c;
}
constexpr DriveLetter ascii_lower(DriveLetter c) {
    return c >= DriveLetter('A') && c <= DriveLetter('Z') ? DriveLetter(c - DriveLetter('A') + DriveLetter('a')) : c;
}

// The letter as UTF-8 text (the letter is one Unicode character; U+FFFD for a value that is none).
std::string drive_letter_text(DriveLetter letter);

// The upper-cased letter of a volume mounted at a drive root: the mount point is exactly an
// ASCII letter and ':', with or without one '\' (C:\ or c: give C). A volume mounted in a
// folder (C:\mnt\) or known only by its volume path has none: it is not drive C.
std::optional<DriveLetter> mount_point_letter(std::string_view mount_point);

// The system's drive filter (enumeration::is_excluded_drive) for any letter: a letter outside
// ASCII names no Windows volume and is excluded.
bool is_excluded_drive_letter(DriveLetter letter);

}  // namespace vorix::sensors::disk
