#include "sensors/disk/enumeration/drive_filter.h"

#include "sensors/disk/text.h"
#include "util/utf16.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vorix::sensors::disk::enumeration {
namespace {

constexpr uint32_t kDriveNoRootDir = 1;
constexpr uint32_t kDriveRemote = 4;
constexpr uint32_t kDriveCdrom = 5;
constexpr uint32_t kDriveRamdisk = 6;

}  // namespace

bool is_excluded_drive(char letter, VolumeQueries& queries) {
    switch (queries.drive_type(letter)) {
        case kDriveNoRootDir:
        case kDriveRemote:
        case kDriveCdrom:
        case kDriveRamdisk: return true;
        default: break;  // unknown, removable, fixed and anything newer go on
    }

    std::array<char16_t, 260> label{};
    if (queries.volume_label(letter, label)) {
        // The four words are ASCII, and no other character lower-cases to an ASCII sequence
        // that could complete one of them, so ASCII folding decides the same as full folding.
        const std::string lower = text::ascii_lower(
            util::utf16_to_utf8_keep_nuls(text::trim_nuls(std::u16string_view(label.data(), label.size()))));
        for (std::string_view word : {"google drive", "onedrive", "virtual", "dropbox"})
            if (lower.find(word) != std::string::npos) return true;
    }

    std::array<char16_t, 1024> target{};
    const uint32_t units = std::min<uint32_t>(queries.dos_device(letter, target), target.size());
    if (units == 0) return false;
    const std::string device = util::utf16_to_utf8_keep_nuls(std::u16string_view(target.data(), units));
    const bool disk_volume = device.find("HarddiskVolume") != std::string::npos ||
                             device.find("PhysicalDrive") != std::string::npos;
    return !disk_volume;
}

bool is_excluded_drive(char letter) { return is_excluded_drive(letter, system_volume_queries()); }

}  // namespace vorix::sensors::disk::enumeration
