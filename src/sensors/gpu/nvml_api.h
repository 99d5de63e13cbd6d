// The few NVIDIA management library entry points and structures this program uses, declared
// from the library's public documentation. The library is loaded at run time, so nothing here
// links against it.
#pragma once

#include <cstdint>

namespace vorix::sensors::gpu::nvml {

using Return = int;
inline constexpr Return kSuccess = 0;
inline constexpr Return kErrorUninitialized = 1;
inline constexpr Return kErrorInvalidArgument = 2;
inline constexpr Return kErrorNotSupported = 3;
inline constexpr Return kErrorNoPermission = 4;
inline constexpr Return kErrorNotFound = 6;
inline constexpr Return kErrorInsufficientSize = 7;
inline constexpr Return kErrorDriverNotLoaded = 9;
inline constexpr Return kErrorLibraryNotFound = 12;
inline constexpr Return kErrorFunctionNotFound = 13;
inline constexpr Return kErrorGpuIsLost = 15;
inline constexpr Return kErrorUnknown = 999;

struct DeviceOpaque;
using Device = DeviceOpaque*;

struct Utilization {
    unsigned int gpu;
    unsigned int memory;
};

struct Memory {
    unsigned long long total;
    unsigned long long free;
    unsigned long long used;
};

// Filled by the *_v3 running-process queries.
struct ProcessInfo {
    unsigned int pid;
    unsigned long long used_gpu_memory;  // kValueNotAvailable under WDDM
    unsigned int gpu_instance_id;
    unsigned int compute_instance_id;
};
static_assert(sizeof(ProcessInfo) == 24);

struct ProcessUtilizationSample {
    unsigned int pid;
    unsigned long long time_stamp;  // CPU time stamp, microseconds
    unsigned int sm_util;
    unsigned int mem_util;
    unsigned int enc_util;
    unsigned int dec_util;
};
static_assert(sizeof(ProcessUtilizationSample) == 32);

inline constexpr unsigned long long kValueNotAvailable = ~0ull;
inline constexpr unsigned int kTemperatureGpu = 0;
inline constexpr unsigned int kClockGraphics = 0;
inline constexpr unsigned int kClockMem = 2;
inline constexpr unsigned int kDeviceNameBufferSize = 96;

using InitFn = Return (*)();
using ShutdownFn = Return (*)();
using DeviceGetHandleByIndexFn = Return (*)(unsigned int index, Device* device);
using DeviceGetNameFn = Return (*)(Device device, char* name, unsigned int length);
using DeviceGetUtilizationRatesFn = Return (*)(Device device, Utilization* utilization);
using DeviceGetTemperatureFn = Return (*)(Device device, unsigned int sensor, unsigned int* temperature);
using DeviceGetClockInfoFn = Return (*)(Device device, unsigned int clock_type, unsigned int* clock_mhz);
using DeviceGetMemoryInfoFn = Return (*)(Device device, Memory* memory);
using DeviceGetPowerUsageFn = Return (*)(Device device, unsigned int* milliwatts);
using DeviceGetRunningProcessesFn = Return (*)(Device device, unsigned int* count, ProcessInfo* infos);
using DeviceGetProcessUtilizationFn = Return (*)(Device device, ProcessUtilizationSample* samples,
                                                 unsigned int* count, unsigned long long last_seen);

// Exported names of the functions above.
inline constexpr const char* kInitName = "nvmlInit_v2";
inline constexpr const char* kShutdownName = "nvmlShutdown";
inline constexpr const char* kGetHandleByIndexName = "nvmlDeviceGetHandleByIndex_v2";
inline constexpr const char* kGetNameName = "nvmlDeviceGetName";
inline constexpr const char* kGetUtilizationRatesName = "nvmlDeviceGetUtilizationRates";
inline constexpr const char* kGetTemperatureName = "nvmlDeviceGetTemperature";
inline constexpr const char* kGetClockInfoName = "nvmlDeviceGetClockInfo";
inline constexpr const char* kGetMemoryInfoName = "nvmlDeviceGetMemoryInfo";
inline constexpr const char* kGetPowerUsageName = "nvmlDeviceGetPowerUsage";
inline constexpr const char* kGetComputeProcessesName = "nvmlDeviceGetComputeRunningProcesses_v3";
inline constexpr const char* kGetGraphicsProcessesName = "nvmlDeviceGetGraphicsRunningProcesses_v3";
inline constexpr const char* kGetProcessUtilizationName = "nvmlDeviceGetProcessUtilization";

}  // namespace vorix::sensors::gpu::nvml
