// The physical disks that the provider chain examines: every \\.\PhysicalDrive0 to 15 that
// opens and answers the device descriptor query, with its identity, bus, drive letters and USB
// bridge. Devices, volumes, the device tree and PowerShell are reached through injected
// sources, so the whole walk runs against fakes in tests.
#pragma once

#include "sensors/disk/device_io.h"
#include "sensors/disk/enumeration/drive_filter.h"
#include "sensors/disk/enumeration/usb_bridge.h"
#include "sensors/disk/records.h"
#include "util/process_runner.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorix::sensors::disk::enumeration {

inline constexpr const char* kLogTarget = "vorix_system_monitor::sensors::disk::enumeration";
inline constexpr uint32_t kMaxDiskNumber = 15;
inline constexpr std::size_t kDescriptorBufferSize = 1024;

// Disk number to the drive letters of its volumes.
using LetterMap = std::map<uint32_t, std::vector<char>>;

// Runs a fixed PowerShell script hidden and bounded in time; its standard output when it ended
// with exit code 0, nothing otherwise.
using PowerShellRun = std::function<std::optional<std::string>(std::string_view script)>;

// Windows PowerShell at `powershell_exe` through `runner` (which must outlive the result),
// stopped after `time_limit`; gives nothing when the path is empty.
PowerShellRun powershell_through(util::ProcessRunner& runner, std::string powershell_exe,
                                 std::chrono::milliseconds time_limit);

struct EnumerationSources {
    device::DeviceOpener* devices = nullptr;
    VolumeQueries* volumes = nullptr;
    DeviceTree* tree = nullptr;
    PowerShellRun powershell;
};

// The fallback's script: one "<disk>:<LETTER>" line per lettered partition.
extern const std::string_view kLetterScript;

// A text of the device descriptor at `offset`: empty for 0 or an offset beyond the buffer,
// else the bytes up to the first NUL, decoded as UTF-8 (bad sequences become U+FFFD) and
// trimmed of white space.
std::string descriptor_string(std::span<const uint8_t> buffer, uint32_t offset);

// "SCSI", "ATAPI", "USB", "RAID", "SATA", "NVMe", or "Storage" for every other code.
std::string bus_type_text(uint32_t code);

// The protocol behind the disk when no bridge names one: NVMe and SATA buses say so, a USB
// disk is NVMe when its model says NVME, else SATA; empty otherwise.
std::string derived_protocol(uint32_t bus_type_code, std::string_view model);

// The fallback's output: "<number>:<letter>" lines; lines that do not parse are skipped, and
// letters are upper-cased and kept in output order, repeats included.
LetterMap parse_letter_lines(std::string_view output);

// Letters A to Z mapped through their volumes' first disk extent; the PowerShell fallback when
// none maps.
LetterMap map_drive_letters_to_disks(const EnumerationSources& sources);

// Disks 0 to 15 in ascending order; never fails (a problem drops a letter or a disk).
std::vector<PhysicalDiskInfo> enumerate_physical_disks(const EnumerationSources& sources);

#if defined(_WIN32)
// Windows PowerShell from the system folder, -NoProfile -NonInteractive, bounded in time.
PowerShellRun system_powershell();
// The system's devices, volumes, device tree and PowerShell.
EnumerationSources system_enumeration_sources();
std::vector<PhysicalDiskInfo> enumerate_physical_disks();
#endif

}  // namespace vorix::sensors::disk::enumeration
