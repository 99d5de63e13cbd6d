// The adapter log against Wine's DXGI.
#include <windows.h>

#include <gtest/gtest.h>

#include "renderer/adapter.h"
#include "support/log_lines.h"

using namespace vorix::renderer::adapter;

TEST(AdapterLogWin32, OneLinePerAdapterOrOneWarning) {
    vorix::testing::LogLines log;
    const auto adapters = log_dxgi_adapters();
    if (adapters.empty()) {
        // Wine's DXGI may refuse a factory when no graphics back end comes up.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, vorix::log::Level::Warn);
        EXPECT_EQ(log.lines()[0].message.rfind("Failed to create DXGIFactory1 for adapter inspection: ", 0), 0u);
        EXPECT_NE(log.lines()[0].message.find("(0x"), std::string::npos);
        return;
    }
    ASSERT_EQ(log.lines().size(), adapters.size());
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        EXPECT_EQ(log.lines()[i].level, vorix::log::Level::Info);
        EXPECT_EQ(log.lines()[i].message, adapter_log_line(adapters[i]));
        EXPECT_FALSE(adapters[i].name.empty());
        if (i > 0) {
            EXPECT_GT(adapters[i].index, adapters[i - 1].index);
        }
    }
    EXPECT_EQ(adapters[0].index, 0u);
}
