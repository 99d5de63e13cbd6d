#include "state/state.h"

#include <gtest/gtest.h>

// The values every panel shows before the first snapshot arrives.
TEST(AppState, StartsWithLoadingReadingsAndEmptyHistories) {
    vorix::app::AppState state{.config = {}, .config_store = vorix::config::persistence::ConfigStore(
                                                 vorix::config::persistence::Environment{})};
    EXPECT_EQ(state.cpu.brand, "CPU");
    EXPECT_EQ(state.cpu.temperature.text(), "...");
    EXPECT_EQ(state.cpu.cpu_power.text(), "N/A");
    EXPECT_EQ(state.cpu_usage_history.max_len(), 60u);
    EXPECT_TRUE(state.cpu_usage_history.empty());
    EXPECT_EQ(state.process_sort, vorix::app::ProcessSort::Cpu);
    EXPECT_FALSE(state.kill_target.name.has_value());
    EXPECT_FLOAT_EQ(state.character_alpha, 1.0f);
}
