#include "sensors/gpu/adapters.h"

#include "support/fake_adapters.h"

#include <gtest/gtest.h>

namespace vorix::sensors::gpu {
namespace {

using vorix::testing::adapter;
using vorix::testing::FakeAdapterLister;

TEST(IntelGpuInfo, TakesTheFirstIntelAdapterWhateverItsPosition) {
    FakeAdapterLister lister;
    auto first_intel = adapter(0x8086, u"Intel(R) UHD Graphics 770");
    first_intel.description.resize(128, u'\0');  // DXGI pads the fixed array with NULs
    first_intel.dedicated_video_memory = 128ull << 20;
    first_intel.shared_system_memory = 16ull << 30;
    lister.adapters = std::vector{adapter(0x10DE, u"NVIDIA GeForce RTX 4070"), first_intel,
                                  adapter(0x8086, u"Intel(R) Arc(TM) A380")};

    const IntelGpuInfo info = query_intel_gpu_info(lister);
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.name, "Intel(R) UHD Graphics 770");
    EXPECT_EQ(info.usage, SensorValue<float>::of(0.0f));
    EXPECT_TRUE(info.temperature.is_not_available());
    EXPECT_FLOAT_EQ(info.dedicated_memory_gb, 0.125f);
    EXPECT_FLOAT_EQ(info.shared_memory_gb, 16.0f);
}

TEST(IntelGpuInfo, NoFactoryOrNoIntelAdapterGivesTheNotFoundRecord) {
    FakeAdapterLister no_factory;
    EXPECT_EQ(query_intel_gpu_info(no_factory), IntelGpuInfo::not_found());

    FakeAdapterLister others;
    others.adapters = std::vector{adapter(0x10DE, u"NVIDIA"), adapter(0x1414, u"Microsoft Basic Render Driver")};
    const IntelGpuInfo info = query_intel_gpu_info(others);
    EXPECT_FALSE(info.found);
    EXPECT_TRUE(info.name.empty());
    EXPECT_TRUE(info.usage.is_loading());
    EXPECT_TRUE(info.temperature.is_loading());
}

TEST(AdapterName, StopsAtNulAndReplacesUnpairedSurrogates) {
    EXPECT_EQ(adapter_name(adapter(0x8086, std::u16string(u"Iris\0garbage", 12))), "Iris");
    EXPECT_EQ(adapter_name(adapter(0x8086, u"GPU \U0001F680")), "GPU \xF0\x9F\x9A\x80");
    std::u16string broken = u"A";
    broken.push_back(0xD800);  // high surrogate without its pair
    broken += u"B";
    broken.push_back(0xDC00);  // low surrogate alone
    EXPECT_EQ(adapter_name(adapter(0x8086, broken)), "A\xEF\xBF\xBD" "B\xEF\xBF\xBD");
    // At most the 128 code units of the fixed array.
    EXPECT_EQ(adapter_name(adapter(0x8086, std::u16string(130, u'x'))).size(), 128u);
}

TEST(LuidText, EightLowerCaseHexDigitsEach) {
    EXPECT_EQ(luid_text(0, 0x0001A2B3), "0x00000000_0x0001a2b3");
    EXPECT_EQ(luid_text(-1, 0xDEADBEEF), "0xffffffff_0xdeadbeef");
}

}  // namespace
}  // namespace vorix::sensors::gpu
