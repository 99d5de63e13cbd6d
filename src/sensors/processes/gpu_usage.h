// The two per-process GPU sources: NVML's process lists and utilisation samples, and the
// Windows GPU engine counters of the first Intel adapter read through a hidden PowerShell run.
#pragma once

#include "util/powershell.h"
#include "util/process_runner.h"
#include "sensors/gpu/adapters.h"
#include "sensors/gpu/nvidia.h"
#include "sensors/processes/rankings.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::sensors::processes {

// NVML is opened and shut down within the call; any failure gives an empty or partial map.
NvidiaProcessMap query_nvidia_process_usage(const gpu::nvidia::NvmlLibraryLoader& loader);
NvidiaProcessMap query_nvidia_process_usage();

// The PowerShell script that prints "pid:percent" for every positive GPU engine counter of the
// adapter with that LUID text.
std::string intel_gpu_counter_script(std::string_view luid_text);

// Folds the script's output into pid -> highest engine percent. Lines without a colon or with
// a pid that is not an unsigned 32-bit number are skipped; a percent that does not parse
// counts as 0.
IntelProcessMap parse_intel_gpu_counter_output(std::string_view output);

// The Intel per-process query with its 5-second cache. One process-wide instance serves the
// collector (system()); tests build their own.
class IntelProcessGpuQuery {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kCacheLifetime{5};

    IntelProcessGpuQuery(gpu::AdapterLister& adapters, util::ProcessRunner& runner,
                         std::string powershell_exe, Clock clock,
                         std::chrono::milliseconds time_limit = util::kPowerShellTimeLimit);

    // The cached map while it is younger than 5 whole seconds, else a fresh query (cached
    // too, empty or not). The lock is not held while DXGI and PowerShell run.
    IntelProcessMap query();

    static IntelProcessGpuQuery& system();

private:
    IntelProcessMap fetch();

    gpu::AdapterLister& adapters_;
    util::ProcessRunner& runner_;
    std::string powershell_exe_;
    Clock clock_;
    std::chrono::milliseconds time_limit_;
    std::mutex mutex_;
    std::optional<std::pair<std::chrono::steady_clock::time_point, IntelProcessMap>> cache_;
};

IntelProcessMap query_intel_process_gpu_usage();

}  // namespace vorix::sensors::processes
