#include "sensors/disk/collect.h"

#include "sensors/disk/elevation.h"
#include "sensors/disk/enumeration/enumeration.h"

namespace vorix::sensors::disk {

DiskSensorReport collect_disk_report() {
    CollectionSources sources;
    sources.is_elevated = [] { return elevation::is_elevated(); };
    sources.enumerate = [] { return enumeration::enumerate_physical_disks(); };
    sources.make_providers = [] { return report_providers(); };
    return collect_disk_report(sources);
}

}  // namespace vorix::sensors::disk
