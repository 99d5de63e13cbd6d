#include "sensors/gpu/nvidia.h"

#include "sensors/gpu/gpu_sensors.h"
#include "support/fake_adapters.h"

#include "support/fake_nvml.h"
#include "support/log_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorix::sensors::gpu::nvidia {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vorix::testing::FakeNvml;
using vorix::testing::LogLines;

TEST(NvmlLoader, MissingLibraryMissingFunctionAndInitFailureAllFailWithAReason) {
    struct Case {
        const char* what;
        void (*arrange)(FakeNvml&);
        const char* reason;
    };
    const Case cases[] = {
        {"no library", [](FakeNvml& f) { f.library_present = false; }, "nvml.dll was not found"},
        {"no init", [](FakeNvml& f) { f.missing_functions.insert("nvmlInit_v2"); }, "nvmlInit_v2"},
        {"no shutdown", [](FakeNvml& f) { f.missing_functions.insert("nvmlShutdown"); }, "nvmlShutdown"},
        {"driver not loaded", [](FakeNvml& f) { f.init_rc = nvml::kErrorDriverNotLoaded; }, "driver is not loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeNvml fake;
        c.arrange(fake);
        LogLines log;
        EXPECT_FALSE(init_nvml(fake.loader()).has_value());
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, log::Level::Warn);
        EXPECT_EQ(lines[0].target, "vorix_system_monitor::sensors::gpu::nvidia");
        EXPECT_THAT(lines[0].message,
                    HasSubstr("NVML initialization failed (NVIDIA GPU or driver may not be present): "));
        EXPECT_THAT(lines[0].message, HasSubstr(c.reason));
        // A library that was loaded is released again, and NVML is not left initialized.
        EXPECT_EQ(fake.loads, fake.unloads);
        EXPECT_EQ(fake.shutdowns, 0);
    }
}

TEST(NvmlLoader, HandleShutsDownOnceWhenReleasedAfterMoves) {
    FakeNvml fake;
    LogLines log;
    {
        auto handle = init_nvml(fake.loader());
        ASSERT_TRUE(handle.has_value());
        EXPECT_THAT(log.messages(), ElementsAre("NVML initialized successfully"));
        auto moved = std::move(*handle);
        handle.reset();
        EXPECT_EQ(fake.shutdowns, 0);
    }
    EXPECT_EQ(fake.inits, 1);
    EXPECT_EQ(fake.shutdowns, 1);
    EXPECT_EQ(fake.unloads, 1);
}

TEST(NvidiaSample, ReadsEveryFigureOfDeviceZero) {
    FakeNvml fake;
    std::string error;
    auto handle = NvmlHandle::open(fake.loader(), error);
    const NvidiaGpuInfo info = sample_nvidia_gpu(handle, fake.loader());
    EXPECT_EQ(fake.last_device_index, 0u);
    EXPECT_EQ(info.name, "NVIDIA GeForce RTX 4070");
    EXPECT_EQ(info.usage, 37.0f);
    EXPECT_EQ(info.temperature, SensorValue<float>::of(61.0f));
    EXPECT_EQ(info.graphics_clock_mhz, SensorValue<std::uint32_t>::of(2475));
    EXPECT_EQ(info.memory_clock_mhz, SensorValue<std::uint32_t>::of(10501));
    EXPECT_FLOAT_EQ(info.vram_total_gb, 12.0f);
    EXPECT_FLOAT_EQ(info.vram_used_gb, 3.0f);
    EXPECT_FLOAT_EQ(info.vram_free_gb, 9.0f);
    EXPECT_FLOAT_EQ(info.vram_usage_percent, 25.0f);
    EXPECT_EQ(info.power_w, SensorValue<float>::of(123.456f));
    EXPECT_TRUE(info.available);
    EXPECT_EQ(fake.loads, 1);  // the held handle is reused
}

TEST(NvidiaSample, EachFailingReadingDegradesAlone) {
    FakeNvml fake;
    fake.name_rc = nvml::kErrorUnknown;
    fake.utilization_rc = nvml::kErrorNotSupported;
    fake.temperature_rc = nvml::kErrorGpuIsLost;
    fake.graphics_clock_rc = nvml::kErrorNotSupported;
    fake.memory_rc = nvml::kErrorNoPermission;
    fake.power_rc = nvml::kErrorNotSupported;
    std::optional<NvmlHandle> handle;
    const NvidiaGpuInfo info = sample_nvidia_gpu(handle, fake.loader());
    EXPECT_EQ(info.name, "NVIDIA GeForce");
    EXPECT_EQ(info.usage, 0.0f);
    EXPECT_EQ(info.temperature, SensorValue<float>::error(error_text(nvml::kErrorGpuIsLost)));
    EXPECT_TRUE(info.graphics_clock_mhz.is_error());
    EXPECT_EQ(info.memory_clock_mhz, SensorValue<std::uint32_t>::of(10501));
    EXPECT_EQ(info.vram_total_gb, 0.0f);
    EXPECT_EQ(info.vram_used_gb, 0.0f);
    EXPECT_EQ(info.vram_free_gb, 0.0f);
    EXPECT_EQ(info.vram_usage_percent, 0.0f);
    EXPECT_EQ(info.power_w.error_text(), error_text(nvml::kErrorNotSupported));
    EXPECT_EQ(info.power_w.text(), "--");
    EXPECT_TRUE(info.available);
}

TEST(NvidiaSample, MissingReadingFunctionsGiveErrorsNotACrash) {
    FakeNvml fake;
    fake.missing_functions = {"nvmlDeviceGetPowerUsage", "nvmlDeviceGetTemperature", "nvmlDeviceGetName",
                              "nvmlDeviceGetClockInfo", "nvmlDeviceGetMemoryInfo",
                              "nvmlDeviceGetUtilizationRates"};
    std::optional<NvmlHandle> handle;
    const NvidiaGpuInfo info = sample_nvidia_gpu(handle, fake.loader());
    EXPECT_TRUE(info.available);
    EXPECT_EQ(info.name, "NVIDIA GeForce");
    EXPECT_EQ(info.power_w.error_text(), error_text(nvml::kErrorFunctionNotFound));
    EXPECT_TRUE(info.temperature.is_error());
    EXPECT_TRUE(info.graphics_clock_mhz.is_error());
}

TEST(NvidiaSample, ZeroTotalMemoryGivesZeroPercent) {
    FakeNvml fake;
    fake.memory = nvml::Memory{0, 0, 0};
    std::optional<NvmlHandle> handle;
    EXPECT_EQ(sample_nvidia_gpu(handle, fake.loader()).vram_usage_percent, 0.0f);
}

TEST(NvidiaSample, AbsentLibraryIsRetriedEverySnapshotWithoutLogging) {
    FakeNvml fake;
    fake.library_present = false;
    LogLines log;
    std::optional<NvmlHandle> handle;
    EXPECT_EQ(sample_nvidia_gpu(handle, fake.loader()), NvidiaGpuInfo::absent());
    EXPECT_EQ(sample_nvidia_gpu(handle, fake.loader()), NvidiaGpuInfo::absent());
    EXPECT_TRUE(log.lines().empty());

    // The driver arrives: the next snapshot opens it and says so once.
    fake.library_present = true;
    EXPECT_TRUE(sample_nvidia_gpu(handle, fake.loader()).available);
    EXPECT_TRUE(handle.has_value());
    EXPECT_TRUE(sample_nvidia_gpu(handle, fake.loader()).available);
    EXPECT_THAT(log.messages(), ElementsAre("NVML re-initialized successfully"));
    EXPECT_EQ(fake.loads, 1);
}

TEST(NvmlLoader, AFailedLoadIsAnsweredFromMemoryUntilThePausePassed) {
    FakeNvml fake;
    fake.library_present = false;
    std::chrono::steady_clock::time_point now{};
    int asked = 0;
    const NvmlLibraryLoader inner = [&](std::string& error) {
        ++asked;
        return fake.loader()(error);
    };
    const NvmlLibraryLoader loader = pausing_after_failure(inner, std::chrono::seconds(60), [&] { return now; });
    const NvmlLibraryLoader copy = loader;  // the collector's reader and the process rankings share it

    std::string first, remembered;
    EXPECT_EQ(loader(first), nullptr);
    now += std::chrono::seconds(59);
    EXPECT_EQ(copy(remembered), nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(remembered, first);  // the same reason, for the start-up warning and the snapshots
    EXPECT_FALSE(first.empty());

    // Once the pause passed the library is looked for again, and found once it is there.
    fake.library_present = true;
    now += std::chrono::seconds(1);
    std::string error;
    EXPECT_NE(loader(error), nullptr);
    EXPECT_NE(copy(error), nullptr);  // a success is not remembered: every call loads
    EXPECT_EQ(asked, 3);
}

TEST(NvidiaSample, NoDeviceZeroWarnsEverySnapshotAndKeepsTheHandle) {
    FakeNvml fake;
    fake.device_rc = nvml::kErrorNotFound;
    std::optional<NvmlHandle> handle;
    LogLines log;
    EXPECT_EQ(sample_nvidia_gpu(handle, fake.loader()), NvidiaGpuInfo::absent());
    EXPECT_EQ(sample_nvidia_gpu(handle, fake.loader()), NvidiaGpuInfo::absent());
    EXPECT_TRUE(handle.has_value());
    const std::string warning = "Failed to query NVIDIA device at index 0: " + error_text(nvml::kErrorNotFound);
    EXPECT_THAT(log.messages(), ElementsAre("NVML re-initialized successfully", warning, warning));
    EXPECT_EQ(fake.inits, 1);
}

TEST(SystemGpuSensors, HoldsOneLibraryHandleForTheCollectorsLife) {
    FakeNvml fake;
    auto adapters = std::make_unique<vorix::testing::FakeAdapterLister>();
    adapters->adapters = std::vector{vorix::testing::adapter(0x8086, u"Intel(R) Iris(R) Xe Graphics")};
    {
        SystemGpuSensors gpu(fake.loader(), std::move(adapters));
        gpu.init_nvml();
        EXPECT_TRUE(gpu.nvml_open());
        EXPECT_EQ(gpu.query_intel_gpu_info().name, "Intel(R) Iris(R) Xe Graphics");
        EXPECT_TRUE(gpu.sample_nvidia_gpu().available);
        EXPECT_TRUE(gpu.sample_nvidia_gpu().available);
        EXPECT_EQ(fake.loads, 1);
        EXPECT_EQ(fake.shutdowns, 0);
    }
    EXPECT_EQ(fake.shutdowns, 1);  // released with the collector
}

}  // namespace
}  // namespace vorix::sensors::gpu::nvidia
