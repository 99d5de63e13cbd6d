// The GPU sources on a machine without NVIDIA's library (Wine).
#include <windows.h>

#include "renderer/dxgi_factory_win32.h"
#include "renderer/adapter.h"
#include "sensors/gpu/adapters.h"
#include "sensors/gpu/nvidia.h"
#include "sensors/processes/gpu_usage.h"
#include "support/log_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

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

TEST(DxgiOnWine, AdapterLookupsShareOneFactory) {
    const std::uint64_t before = renderer::dxgi_factories_made();
    auto first = make_system_adapter_lister();
    auto second = make_system_adapter_lister();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(first->list_adapters().has_value());
        ASSERT_TRUE(second->list_adapters().has_value());
    }
    (void)query_intel_gpu_info();
    EXPECT_FALSE(renderer::adapter::read_dxgi_adapters().factory_error.has_value());
    // Made at most once: the adapter set does not change during the test.
    EXPECT_EQ(renderer::dxgi_factories_made(), std::max<std::uint64_t>(before, 1));
}

}  // namespace
}  // namespace vorix::sensors::gpu
