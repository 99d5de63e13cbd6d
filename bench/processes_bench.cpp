// Cost of one process refresh as the collector runs it: re-read the process table, then build
// the three rankings. With the GPU sources the NVML path runs against a stand-in library
// (opened and shut down twice per refresh, as on a real machine) and the Intel counter query
// parses a recorded PowerShell output on every refresh (its cache expired), so the figures show
// our own cost without the child process, whose run is bounded by its time limit.
#include "util/process_runner.h"
#include "sensors/gpu/adapters.h"
#include "sensors/gpu/nvidia.h"
#include "sensors/processes/gpu_usage.h"
#include "sensors/processes/rankings.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

using namespace vorix::sensors;
namespace nvml = gpu::nvml;

// ---------------------------------------------------------------- process listings
class SyntheticSampler final : public processes::ProcessSampler {
public:
    explicit SyntheticSampler(std::size_t count) : count_(count) {}
    std::optional<processes::ProcessListing> sample() override {
        ++round_;
        processes::ProcessListing listing;
        listing.taken_at = std::chrono::steady_clock::time_point(std::chrono::milliseconds(1500 * round_));
        listing.processes.reserve(count_);
        for (std::size_t i = 0; i < count_; ++i) {
            processes::ProcessSample p;
            p.pid = static_cast<std::uint32_t>(4 + 4 * i);
            p.create_time = i;
            p.name = "process_" + std::to_string(i) + ".exe";
            p.cpu_time_100ns = round_ * ((i * 7919) % 20000);
            p.memory = (i + 1) * 4096 * 256;
            listing.processes.push_back(std::move(p));
        }
        return listing;
    }

private:
    std::size_t count_;
    std::uint64_t round_ = 0;
};

// ---------------------------------------------------------------- stand-in NVML
std::vector<nvml::ProcessInfo> g_nv_processes;
std::vector<nvml::ProcessUtilizationSample> g_nv_samples;
nvml::DeviceOpaque* const kDevice = reinterpret_cast<nvml::DeviceOpaque*>(1);

nvml::Return nv_ok() { return nvml::kSuccess; }
nvml::Return nv_handle(unsigned int, nvml::Device* device) {
    *device = kDevice;
    return nvml::kSuccess;
}
nvml::Return nv_processes(nvml::Device, unsigned int* count, nvml::ProcessInfo* infos) {
    if (*count < g_nv_processes.size()) {
        *count = static_cast<unsigned int>(g_nv_processes.size());
        return nvml::kErrorInsufficientSize;
    }
    std::memcpy(infos, g_nv_processes.data(), g_nv_processes.size() * sizeof(nvml::ProcessInfo));
    *count = static_cast<unsigned int>(g_nv_processes.size());
    return nvml::kSuccess;
}
nvml::Return nv_no_processes(nvml::Device, unsigned int* count, nvml::ProcessInfo*) {
    *count = 0;
    return nvml::kSuccess;
}
nvml::Return nv_samples(nvml::Device, nvml::ProcessUtilizationSample* samples, unsigned int* count,
                        unsigned long long) {
    if (samples == nullptr || *count < g_nv_samples.size()) {
        *count = static_cast<unsigned int>(g_nv_samples.size());
        return nvml::kErrorInsufficientSize;
    }
    std::memcpy(samples, g_nv_samples.data(), g_nv_samples.size() * sizeof(nvml::ProcessUtilizationSample));
    *count = static_cast<unsigned int>(g_nv_samples.size());
    return nvml::kSuccess;
}

class StandInNvml final : public gpu::nvidia::NvmlLibrary {
public:
    void* symbol(const char* name) override {
        const std::string n = name;
        if (n == nvml::kInitName || n == nvml::kShutdownName) return reinterpret_cast<void*>(&nv_ok);
        if (n == nvml::kGetHandleByIndexName) return reinterpret_cast<void*>(&nv_handle);
        if (n == nvml::kGetComputeProcessesName) return reinterpret_cast<void*>(&nv_no_processes);
        if (n == nvml::kGetGraphicsProcessesName) return reinterpret_cast<void*>(&nv_processes);
        if (n == nvml::kGetProcessUtilizationName) return reinterpret_cast<void*>(&nv_samples);
        return nullptr;
    }
};

// ---------------------------------------------------------------- stand-in Intel query
class OneIntelAdapter final : public gpu::AdapterLister {
public:
    std::optional<std::vector<gpu::AdapterDesc>> list_adapters() override {
        gpu::AdapterDesc intel;
        intel.vendor_id = gpu::kIntelVendorId;
        intel.description = u"Intel(R) UHD Graphics";
        intel.luid_low = 0xC2B5;
        return std::vector{intel};
    }
};

class RecordedPowerShell final : public vorix::util::ProcessRunner {
public:
    std::string output;
    vorix::util::ProcessResult run(const vorix::util::ProcessRequest&) override {
        vorix::util::ProcessResult result;
        result.outcome = vorix::util::ProcessOutcome::Exited;
        result.standard_output = output;
        return result;
    }
};

class BenchSources final : public processes::GpuProcessSources {
public:
    explicit BenchSources(std::size_t process_count)
        : intel_(adapters_, powershell_, "powershell.exe", [this] { return now_; }) {
        g_nv_processes.clear();
        g_nv_samples.clear();
        for (unsigned int i = 0; i < 24; ++i) {
            const unsigned int pid = static_cast<unsigned int>(4 + 4 * ((i * 37) % process_count));
            g_nv_processes.push_back({pid, (i + 1) * (64ull << 20), 0, 0});
            g_nv_samples.push_back({pid, 1000, i % 50, 0, 0, 0});
        }
        // Four engines per process for 30 processes, as Get-Counter lists them.
        for (unsigned int i = 0; i < 120; ++i) {
            powershell_.output += std::to_string(4 + 4 * ((i * 13) % process_count)) + ":" +
                                  std::to_string(i % 17) + "." + std::to_string(i % 10) + "\r\n";
        }
    }
    processes::NvidiaProcessMap nvidia() override {
        return processes::query_nvidia_process_usage(
            [](std::string&) -> std::unique_ptr<gpu::nvidia::NvmlLibrary> { return std::make_unique<StandInNvml>(); });
    }
    processes::IntelProcessMap intel() override { return intel_.query(); }
    // Each refresh finds the Intel cache expired (the process interval is 1.5 s by default,
    // so this is the worst case); the second ask within the refresh is served from it.
    void next_refresh() { now_ += std::chrono::seconds(5); }

private:
    OneIntelAdapter adapters_;
    RecordedPowerShell powershell_;
    std::chrono::steady_clock::time_point now_{};
    processes::IntelProcessGpuQuery intel_;
};

class NoGpu final : public processes::GpuProcessSources {
public:
    processes::NvidiaProcessMap nvidia() override { return {}; }
    processes::IntelProcessMap intel() override { return {}; }
};

void BM_ProcessRefresh(benchmark::State& state, bool with_gpu) {
    const auto count = static_cast<std::size_t>(state.range(0));
    SyntheticSampler sampler(count);
    processes::ProcessTable table;
    table.refresh(sampler);
    NoGpu no_gpu;
    BenchSources gpu_sources(count);
    processes::GpuProcessSources& sources = with_gpu ? static_cast<processes::GpuProcessSources&>(gpu_sources)
                                                     : static_cast<processes::GpuProcessSources&>(no_gpu);
    for (auto _ : state) {
        if (with_gpu) gpu_sources.next_refresh();
        table.refresh(sampler);
        auto rankings = processes::build_rankings(table, sources);
        benchmark::DoNotOptimize(rankings);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void BM_ProcessRefreshCpuOnly(benchmark::State& state) { BM_ProcessRefresh(state, false); }
void BM_ProcessRefreshWithGpuSources(benchmark::State& state) { BM_ProcessRefresh(state, true); }

void BM_IntelCounterParse(benchmark::State& state) {
    std::string output;
    for (int i = 0; i < 400; ++i) output += std::to_string(1000 + i % 90) + ":" + std::to_string(i % 37) + ".5\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(processes::parse_intel_gpu_counter_output(output));
}

}  // namespace

BENCHMARK(BM_ProcessRefreshCpuOnly)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessRefreshWithGpuSources)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntelCounterParse)->Unit(benchmark::kMicrosecond);
