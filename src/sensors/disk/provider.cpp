#include "sensors/disk/provider.h"

#include "util/log.h"

#include <fmt/format.h>

namespace vorix::sensors::disk::provider {
namespace {

std::string temperature_text(const std::optional<float>& t) {
    return t ? fmt::format("{:.1f}°C", *t) : std::string("N/A");
}

void finish(DiskHealthData& result, std::vector<std::string>& trace,
            std::vector<ProviderDiagnostic>& attempts, const std::string& run_timestamp) {
    result.diagnostic_log = std::move(trace);
    result.provider_diagnostics = std::move(attempts);
    if (result.timestamp.empty()) result.timestamp = run_timestamp;
}

}  // namespace

DiskHealthData acquire_disk_health(const ProviderList& providers, const PhysicalDiskInfo& disk) {
    std::vector<std::string> trace;
    std::vector<ProviderDiagnostic> attempts;
    std::optional<DiskHealthData> candidate;
    const std::string run_timestamp = local_timestamp();

    trace.push_back(fmt::format("Starting acquisition for Drive #{}: {} [Bus: {}]", disk.disk_number,
                                disk.model, disk.bus_type));

    for (const auto& p : providers) {
        const std::string name(p->name());
        if (!p->supports(disk)) {
            trace.push_back(fmt::format("Provider [{}]: SKIPPED (Unsupported)", name));
            continue;
        }
        trace.push_back(fmt::format("Provider [{}]: ATTEMPTING...", name));
        ReadResult r = p->read(disk);
        if (!r.ok()) {
            const std::string err = r.error().text();
            trace.push_back(fmt::format("Provider [{}]: FAILED ({})", name, err));
            log::debug(kLogTarget, "Disk #{}: {} -> Provider [{}] failed: {}", disk.disk_number, disk.model,
                       name, err);
            continue;
        }
        DiskHealthData result = std::move(r).value();
        const std::string temp = temperature_text(result.temperature_celsius);
        trace.push_back(fmt::format("Provider [{}]: SUCCESS (Status: {}, Temp: {})", name,
                                    display_word(result.health_status), temp));
        for (auto& d : result.provider_diagnostics) attempts.push_back(std::move(d));
        result.provider_diagnostics.clear();

        if (result.temperature_celsius) {
            log::info(kLogTarget, "Disk #{}: {} -> Provider [{}] SUCCESS with Temperature {}", disk.disk_number,
                      disk.model, name, temp);
            finish(result, trace, attempts, run_timestamp);
            return result;
        }
        // The first usable verdict without a temperature is kept; later ones never replace it.
        if (!candidate && result.health_status != HealthStatus::Unavailable) candidate = std::move(result);
    }

    if (candidate) {
        log::info(kLogTarget, "Disk #{}: {} -> Using fallback candidate [{}] (Status: {})", disk.disk_number,
                  disk.model, candidate->provider_name, display_word(candidate->health_status));
        finish(*candidate, trace, attempts, run_timestamp);
        return std::move(*candidate);
    }

    log::warn(kLogTarget, "Disk #{}: {} -> All providers exhausted. Returning Unavailable.", disk.disk_number,
              disk.model);
    trace.push_back("All providers failed. SMART/Temperature is Unavailable.");
    DiskHealthData exhausted = DiskHealthData::with_identity(disk);
    exhausted.provider_name = "None (Exhausted)";
    exhausted.health_status = HealthStatus::Unavailable;
    exhausted.diagnostic_log = std::move(trace);
    exhausted.provider_diagnostics = std::move(attempts);
    exhausted.timestamp = run_timestamp;
    return exhausted;
}

}  // namespace vorix::sensors::disk::provider
