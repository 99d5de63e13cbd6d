// The GPU sources on a machine without NVIDIA's library (Wine).
#include <windows.h>

#include "sensors/gpu/adapters.h"
#include "sensors/gpu/nvidia.h"
#include "sensors/processes/gpu_usage.h"
#include "support/log_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorix::sensors::gpu {
namespace {

TEST(NvmlOnWine, LoaderReportsTheLibraryAbsent) {
    vorix::testing::LogLines log;
    EXPECT_FALSE(nvidia::init_nvml().has_value());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0].message, ::testing::HasSubstr("NVML initialization failed"));
    EXPECT_THAT(lines[0].message, ::testing::HasSubstr("could not be loaded"));

    std::optional<nvidia::NvmlHandle> handle;
    EXPECT_EQ(nvidia::sample_nvidia_gpu(handle), NvidiaGpuInfo::absent());
    EXPECT_TRUE(processes::query_nvidia_process_usage().empty());
}

TEST(DxgiOnWine, AdapterListAnswersAndTheIntelRecordIsConsistent) {
    auto lister = make_system_adapter_lister();
    const auto adapters = lister->list_adapters();
    ASSERT_TRUE(adapters.has_value());
    const IntelGpuInfo info = query_intel_gpu_info();
    bool has_intel = false;
    for (const auto& adapter : *adapters) has_intel = has_intel || adapter.vendor_id == kIntelVendorId;
    EXPECT_EQ(info.found, has_intel);
}

}  // namespace
}  // namespace vorix::sensors::gpu
