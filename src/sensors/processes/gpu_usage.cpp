#include "sensors/processes/gpu_usage.h"

#include "util/powershell.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace vorix::sensors::processes {
namespace {

std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

std::optional<std::uint32_t> parse_pid(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A decimal float with an optional sign, "inf", "infinity" or "nan"; anything else is 0.
float parse_percent(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') return 0.0f;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return 0.0f;
    if (ec == std::errc::result_out_of_range) {
        // Beyond float range: the nearest representable result.
        value = std::strtof(std::string(text).c_str(), nullptr);
    } else if (ec != std::errc()) {
        return 0.0f;
    }
    return negative ? -value : value;
}

void collect_processes(const gpu::nvidia::NvmlApi& api, gpu::nvml::DeviceGetRunningProcessesFn fn,
                       gpu::nvml::Device device, std::vector<gpu::nvml::ProcessInfo>& out) {
    if (fn == nullptr) return;
    std::vector<gpu::nvml::ProcessInfo> infos;
    unsigned int count = 0;
    gpu::nvml::Return code = fn(device, &count, nullptr);
    // The list can grow between the calls: retry a few times with room to spare.
    for (int attempt = 0; attempt < 4 && code == gpu::nvml::kErrorInsufficientSize; ++attempt) {
        count += 8;
        infos.resize(count);
        code = fn(device, &count, infos.data());
    }
    if (code != gpu::nvml::kSuccess) return;
    infos.resize(std::min<std::size_t>(count, infos.size()));
    out.insert(out.end(), infos.begin(), infos.end());
}

std::unordered_map<std::uint32_t, unsigned int> sm_samples(const gpu::nvidia::NvmlApi& api,
                                                           gpu::nvml::Device device) {
    std::unordered_map<std::uint32_t, unsigned int> samples;
    if (api.get_process_utilization == nullptr) return samples;
    unsigned int count = 0;
    gpu::nvml::Return code = api.get_process_utilization(device, nullptr, &count, 0);
    if (code != gpu::nvml::kErrorInsufficientSize && code != gpu::nvml::kSuccess) return samples;
    if (count == 0) return samples;
    std::vector<gpu::nvml::ProcessUtilizationSample> buffer(count + 8);
    count = static_cast<unsigned int>(buffer.size());
    code = api.get_process_utilization(device, buffer.data(), &count, 0);
    if (code != gpu::nvml::kSuccess) return samples;
    buffer.resize(std::min<std::size_t>(count, buffer.size()));
    for (const auto& sample : buffer) samples[sample.pid] = sample.sm_util;  // later samples win
    return samples;
}

}  // namespace

NvidiaProcessMap query_nvidia_process_usage(const gpu::nvidia::NvmlLibraryLoader& loader) {
    std::string error;
    auto nvml = gpu::nvidia::NvmlHandle::open(loader, error);
    if (!nvml) return {};
    gpu::nvml::Device device = nullptr;
    if (nvml->first_device(device) != gpu::nvml::kSuccess) return {};

    const auto& api = nvml->api();
    std::vector<gpu::nvml::ProcessInfo> processes;
    collect_processes(api, api.get_compute_processes, device, processes);
    collect_processes(api, api.get_graphics_processes, device, processes);
    const auto sm = sm_samples(api, device);

    NvidiaProcessMap map;
    for (const auto& process : processes) {
        NvidiaProcessUsage usage;
        if (process.used_gpu_memory != gpu::nvml::kValueNotAvailable) usage.gpu_memory = process.used_gpu_memory;
        const auto it = sm.find(process.pid);
        usage.sm_usage = it != sm.end() ? static_cast<float>(it->second) : 0.0f;
        map[process.pid] = usage;  // a graphics entry replaces the compute one
    }
    return map;  // NVML shuts down as the handle goes
}

NvidiaProcessMap query_nvidia_process_usage() {
    return query_nvidia_process_usage(gpu::nvidia::system_nvml_loader());
}

std::string intel_gpu_counter_script(std::string_view luid_text) {
    return fmt::format(
        "$c = (Get-Counter -Counter '\\GPU Engine(*)\\Utilization Percentage' -ErrorAction SilentlyContinue)"
        ".CounterSamples | Where-Object {{ $_.Path -like '*{}*' -and $_.CookedValue -gt 0 }}; "
        "foreach ($s in $c) {{ if ($s.Path -match 'pid_(\\d+)_') {{ $matches[1] + ':' + "
        "[math]::Round($s.CookedValue, 1) }} }}",
        luid_text);
}

IntelProcessMap parse_intel_gpu_counter_output(std::string_view output) {
    IntelProcessMap map;
    while (!output.empty()) {
        const auto newline = output.find('\n');
        std::string_view line = output.substr(0, newline);
        output = newline == std::string_view::npos ? std::string_view{} : output.substr(newline + 1);
        line = trim(line);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto pid = parse_pid(line.substr(0, colon));
        if (!pid) continue;
        const float percent = parse_percent(line.substr(colon + 1));
        float& stored = map[*pid];  // starts at 0
        if (!std::isnan(percent) && percent > stored) stored = percent;
    }
    return map;
}

IntelProcessGpuQuery::IntelProcessGpuQuery(gpu::AdapterLister& adapters, util::ProcessRunner& runner,
                                           std::string powershell_exe, Clock clock,
                                           std::chrono::milliseconds time_limit)
    : adapters_(adapters),
      runner_(runner),
      powershell_exe_(std::move(powershell_exe)),
      clock_(std::move(clock)),
      time_limit_(time_limit) {}

IntelProcessMap IntelProcessGpuQuery::query() {
    {
        std::lock_guard lock(mutex_);
        if (cache_ && std::chrono::duration_cast<std::chrono::seconds>(clock_() - cache_->first) < kCacheLifetime) {
            return cache_->second;
        }
    }
    IntelProcessMap result = fetch();
    std::lock_guard lock(mutex_);
    cache_.emplace(clock_(), result);
    return result;
}

IntelProcessMap IntelProcessGpuQuery::fetch() {
    const auto adapter = gpu::first_intel_adapter(adapters_);
    if (!adapter) return {};
    const std::string script = intel_gpu_counter_script(gpu::luid_text(adapter->luid_high, adapter->luid_low));
    const auto run = runner_.run(util::powershell_request(powershell_exe_, script, time_limit_));
    if (!run.succeeded()) return {};
    return parse_intel_gpu_counter_output(run.standard_output);
}

IntelProcessGpuQuery& IntelProcessGpuQuery::system() {
    static auto adapters = gpu::make_system_adapter_lister();
    static auto runner = util::make_system_process_runner();
    static IntelProcessGpuQuery query(*adapters, *runner, util::system_powershell_path(),
                                      [] { return std::chrono::steady_clock::now(); });
    return query;
}

IntelProcessMap query_intel_process_gpu_usage() { return IntelProcessGpuQuery::system().query(); }

namespace {
class SystemSources final : public GpuProcessSources {
public:
    NvidiaProcessMap nvidia() override { return query_nvidia_process_usage(); }
    IntelProcessMap intel() override { return query_intel_process_gpu_usage(); }
};
}  // namespace

GpuProcessSources& system_gpu_process_sources() {
    static SystemSources sources;
    return sources;
}

}  // namespace vorix::sensors::processes
