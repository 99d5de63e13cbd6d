#include "sensors/disk/enumeration/enumeration.h"

#include "util/powershell.h"
#include "util/process_runner.h"

#include <chrono>

namespace vorix::sensors::disk::enumeration {

namespace {
// Get-CimInstance can take a while on a cold WMI service; a hung run must not hold start-up.
constexpr std::chrono::seconds kPowerShellLimit{20};
}  // namespace

PowerShellRun system_powershell() {
    static const auto runner = util::make_system_process_runner();  // holds no state: one serves every thread
    return powershell_through(*runner, util::system_powershell_path(), kPowerShellLimit);
}

EnumerationSources system_enumeration_sources() {
    EnumerationSources sources;
    sources.devices = &device::system_device_opener();
    sources.volumes = &system_volume_queries();
    sources.tree = &system_device_tree();
    sources.powershell = system_powershell();
    return sources;
}

std::vector<PhysicalDiskInfo> enumerate_physical_disks() { return enumerate_physical_disks(system_enumeration_sources()); }

}  // namespace vorix::sensors::disk::enumeration
