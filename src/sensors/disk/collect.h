// One collection of the disk health report: elevation, the disk list, one chain run per disk
// and one diagnostic block per disk in the report's log. The sources are injected so that the
// collection runs against fake disks in tests.
#pragma once

#include "sensors/disk/device_io.h"
#include "sensors/disk/drive_letter.h"
#include "sensors/disk/provider.h"
#include "sensors/disk/records.h"

#include <functional>
#include <string>
#include <vector>

namespace vorix::sensors::disk {

// "C:" for 'C', one text per letter in the same order.
std::vector<std::string> format_drive_letters(const std::vector<DriveLetter>& letters);

// The multi-line block the report's log holds for one disk: identity from the chain's result,
// bus and bridge from the enumeration record, then every attempt of the chain.
std::string diagnostic_block(const DiskHealthData& result, const PhysicalDiskInfo& disk, bool elevated);

struct CollectionSources {
    std::function<bool()> is_elevated;
    std::function<std::vector<PhysicalDiskInfo>()> enumerate;
    // Built once per collection and used for every disk.
    std::function<provider::ProviderList()> make_providers;
    std::function<std::string()> timestamp = local_timestamp;
};

// Never fails: every problem of a disk or a provider ends up inside the report.
DiskSensorReport collect_disk_report(const CollectionSources& sources);

// The five providers in chain order: Windows storage temperature, NVMe multi, ATA SMART, USB SAT
// bridge, USB NVMe bridge.
provider::ProviderList report_providers(device::DeviceOpener& opener = device::system_device_opener());
// The first two of them, for the start-up temperature pass.
provider::ProviderList startup_providers(device::DeviceOpener& opener = device::system_device_opener());

#if defined(_WIN32)
// Over the system: is_elevated, enumerate_physical_disks and report_providers.
DiskSensorReport collect_disk_report();
#endif

}  // namespace vorix::sensors::disk
