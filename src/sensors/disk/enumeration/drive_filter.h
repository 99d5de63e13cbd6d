// Whether a drive letter is a local disk volume whose health the system reports.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorix::sensors::disk::enumeration {

// The three Windows queries the filter needs.
class VolumeQueries {
public:
    virtual ~VolumeQueries() = default;
    // GetDriveTypeW of "L:\".
    virtual uint32_t drive_type(char letter) = 0;
    // GetVolumeInformationW of "L:\" with a zero-filled 260-unit label buffer; false when the
    // call fails.
    virtual bool volume_label(char letter, std::span<char16_t, 260> label) = 0;
    // QueryDosDeviceW of "L:" into a 1024-unit buffer; the count of units it reports, 0 on failure.
    virtual uint32_t dos_device(char letter, std::span<char16_t, 1024> target) = 0;
};

// True for a letter without a volume, a network, optical or RAM drive, a volume whose label
// names a cloud or virtual volume, or a DOS device that is not a disk volume.
bool is_excluded_drive(char letter, VolumeQueries& queries);

// The system's queries; off Windows every letter has no root.
VolumeQueries& system_volume_queries();
// is_excluded_drive over the system's queries.
bool is_excluded_drive(char letter);

}  // namespace vorix::sensors::disk::enumeration
