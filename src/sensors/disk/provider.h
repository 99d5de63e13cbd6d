// The disk provider interface and the chain that runs a list of providers over one disk.
#pragma once

#include "sensors/disk/records.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vorix::sensors::disk::provider {

inline constexpr std::string_view kLogTarget = "vorix_system_monitor::sensors::disk::provider";

using ReadResult = Result<DiskHealthData, ProviderError>;

// One way of reading a disk's temperature and health. Implementations keep no state between
// calls; `read` opens the device itself and closes it before it returns.
class DiskProvider {
public:
    virtual ~DiskProvider() = default;
    // Fixed display text naming the provider in the chain's trace and log.
    virtual std::string_view name() const = 0;
    // Decided from the disk's fields alone, without touching the device.
    virtual bool supports(const PhysicalDiskInfo& disk) const = 0;
    // The provider's own attempts go in the result's `provider_diagnostics`.
    virtual ReadResult read(const PhysicalDiskInfo& disk) const = 0;
};

using ProviderList = std::vector<std::unique_ptr<DiskProvider>>;

// Runs the providers in order and returns exactly one result for the disk: the first result
// with a temperature, else the first result without one whose health is not `Unavailable`,
// else the exhausted result ("None (Exhausted)"). The returned record carries the whole trace
// in `diagnostic_log` and the attempts of every provider that returned a result.
DiskHealthData acquire_disk_health(const ProviderList& providers, const PhysicalDiskInfo& disk);

}  // namespace vorix::sensors::disk::provider
