#include "renderer/adapter.h"
#include "renderer/directx.h"

#include <gtest/gtest.h>

#include "support/log_lines.h"

using namespace vorix::renderer;
using adapter::AdapterDescription;

namespace {

AdapterDescription desc(std::u16string_view name, std::uint32_t vendor, std::uint32_t device, std::uint64_t vram,
                        std::uint64_t shared, std::uint32_t flags = 0) {
    AdapterDescription d;
    d.description = std::u16string(name);
    d.description.resize(128, u'\0');
    d.vendor_id = vendor;
    d.device_id = device;
    d.dedicated_video_memory = vram;
    d.shared_system_memory = shared;
    d.flags = flags;
    return d;
}

constexpr std::uint64_t MiB = 1ull << 20;

}  // namespace

TEST(RendererOptions, Direct3D12ThenVulkanOnTheLowPowerAdapter) {
    vorix::testing::LogLines log;
    const auto options = directx::configure_directx_renderer();
    // The very type the window shell takes.
    const RendererOptions& shell_options = options;
    EXPECT_EQ(shell_options.backends, (std::vector{Backend::Direct3D12, Backend::Vulkan}));
    EXPECT_EQ(shell_options.power_preference, PowerPreference::LowPower);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].target, "vorix_system_monitor::renderer::directx");
    EXPECT_EQ(log.lines()[0].message,
              "Configuring DirectX 12 rendering pipeline with Intel iGPU (LowPower) preference...");
}

TEST(AdapterLog, LineForEachKindOfAdapter) {
    struct Case {
        AdapterDescription d;
        const char* line;
    };
    const Case cases[] = {
        {desc(u"Intel(R) UHD Graphics 770", 0x8086, 0x4680, 128 * MiB, 16307 * MiB + MiB / 2),
         "DXGI Adapter #3: Name='Intel(R) UHD Graphics 770', VendorID=0x8086, DeviceID=0x4680, DedicatedVRAM=128.0MB, "
         "SharedRAM=16307.5MB, Intel_iGPU=true, Software=false"},
        {desc(u"NVIDIA GeForce RTX 4070   ", 0x10de, 0x2786, 4294967296ull, 0),
         "DXGI Adapter #3: Name='NVIDIA GeForce RTX 4070', VendorID=0x10DE, DeviceID=0x2786, DedicatedVRAM=4096.0MB, "
         "SharedRAM=0.0MB, Intel_iGPU=false, Software=false"},
        {desc(u"Microsoft Basic Render Driver", 0x1414, 0x8c, 0, 8 * 1024 * MiB, 2),
         "DXGI Adapter #3: Name='Microsoft Basic Render Driver', VendorID=0x1414, DeviceID=0x008C, DedicatedVRAM=0.0MB, "
         "SharedRAM=8192.0MB, Intel_iGPU=false, Software=true"},
        {desc(u"Intel(R) Arc(TM) A770 Graphics", 0x8086, 0x56a0, 16 * 1024 * MiB, 0),  // discrete, still flagged
         "DXGI Adapter #3: Name='Intel(R) Arc(TM) A770 Graphics', VendorID=0x8086, DeviceID=0x56A0, "
         "DedicatedVRAM=16384.0MB, SharedRAM=0.0MB, Intel_iGPU=true, Software=false"},
        {desc(u" \x3000Odd\xDC00 ", 0x5, 0x123456, 1, 104858, 0x3),  // 104858 B = 0.10000038 MiB
         "DXGI Adapter #3: Name='Odd\xEF\xBF\xBD', VendorID=0x0005, DeviceID=0x123456, DedicatedVRAM=0.0MB, "
         "SharedRAM=0.1MB, Intel_iGPU=false, Software=true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adapter::adapter_log_line(adapter::adapter_info_from_description(3, c.d)), c.line);

    // A description without a NUL is used whole.
    AdapterDescription full = desc(u"", 1, 1, 0, 0);
    full.description = std::u16string(128, u'G');
    EXPECT_EQ(adapter::adapter_info_from_description(0, full).name, std::string(128, 'G'));
}

TEST(AdapterLog, MemoryIsExactMiB) {
    const auto a = adapter::adapter_info_from_description(0, desc(u"x", 1, 1, (1ull << 40) + 1, 3 * MiB / 2));
    EXPECT_EQ(a.dedicated_vram_mb, 1048576.0 + 1.0 / 1048576.0);
    EXPECT_EQ(a.shared_ram_mb, 1.5);
}

TEST(AdapterLog, UnreadableAdapterIsSkippedButCounted) {
    adapter::DxgiEnumeration seen;
    seen.adapters = {desc(u"Intel(R) UHD Graphics", 0x8086, 0x9a49, 128 * MiB, 0), std::nullopt,
                     desc(u"NVIDIA GeForce RTX 3050 Laptop GPU", 0x10de, 0x25a2, 4096 * MiB, 0)};
    vorix::testing::LogLines log;
    const auto list = adapter::log_adapters(seen);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].index, 0u);
    EXPECT_EQ(list[1].index, 2u);
    EXPECT_TRUE(list[0].is_intel_igpu);
    EXPECT_FALSE(list[1].is_intel_igpu);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].target, "vorix_system_monitor::renderer::adapter");
    EXPECT_EQ(log.lines()[0].level, vorix::log::Level::Info);
    EXPECT_EQ(log.lines()[0].message, adapter::adapter_log_line(list[0]));
    EXPECT_EQ(log.lines()[1].message.rfind("DXGI Adapter #2: Name='NVIDIA GeForce RTX 3050 Laptop GPU'", 0), 0u);
}

TEST(AdapterLog, NoFactoryGivesOneWarningAndNoAdapters) {
    adapter::DxgiEnumeration seen;
    seen.factory_error = "Class not registered (0x80040154)";
    vorix::testing::LogLines log;
    EXPECT_TRUE(adapter::log_adapters(seen).empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, vorix::log::Level::Warn);
    EXPECT_EQ(log.lines()[0].message,
              "Failed to create DXGIFactory1 for adapter inspection: Class not registered (0x80040154)");
}
