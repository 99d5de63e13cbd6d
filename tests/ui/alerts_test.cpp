#include "support/hud_state.h"
#include "ui/hud/alerts.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace hud = vorix::ui::hud;
using vorix::app::AppState;
using vorix::sensors::SensorF32;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

vorix::sensors::disk::DriveInfo drive(const char* mount, float free_gb) {
    vorix::sensors::disk::DriveInfo d;
    d.mount_point = mount;
    d.available_gb = free_gb;
    return d;
}

// A calm state: nothing crosses the default levels.
AppState calm() {
    AppState s = vorix::testing::blank_app_state();
    s.cpu.usage = 10.0f;
    s.cpu.temperature = SensorF32::of(40.0f);
    s.gpu.usage = 10.0f;
    s.gpu.nvidia.temperature = SensorF32::of(40.0f);
    s.memory.usage_percent = 30.0f;
    s.drives = {drive("C:\\", 100.0f)};
    return s;
}

hud::AlertFlags only(bool hud::AlertFlags::*flag) {
    hud::AlertFlags f;
    f.*flag = true;
    return f;
}

TEST(EvaluateAlerts, EachLevelAndReadingVariant) {
    using F = hud::AlertFlags;
    struct Case {
        const char* name;
        std::function<void(AppState&)> change;
        F expected;
    } cases[] = {
        {"calm", [](AppState&) {}, F{}},
        {"cpu temp at level", [](AppState& s) { s.cpu.temperature = SensorF32::of(80.0f); }, only(&F::cpu_temp)},
        {"cpu temp below", [](AppState& s) { s.cpu.temperature = SensorF32::of(79.9f); }, F{}},
        {"cpu temp not available", [](AppState& s) { s.cpu.temperature = SensorF32::not_available(); }, F{}},
        {"cpu temp error", [](AppState& s) { s.cpu.temperature = SensorF32::error("温度非表示"); }, F{}},
        {"cpu temp admin", [](AppState& s) { s.cpu.temperature = SensorF32::admin_required(); }, F{}},
        {"cpu temp loading", [](AppState& s) { s.cpu.temperature = SensorF32::loading(); }, F{}},
        {"cpu temp NaN", [](AppState& s) { s.cpu.temperature = SensorF32::of(kNaN); }, F{}},
        {"gpu temp at level", [](AppState& s) { s.gpu.nvidia.temperature = SensorF32::of(75.0f); }, only(&F::gpu_temp)},
        {"intel temp ignored",
         [](AppState& s) {
             s.gpu.nvidia.temperature = SensorF32::not_available();
             s.gpu.intel.temperature = SensorF32::of(99.0f);
         },
         F{}},
        {"cpu usage at level", [](AppState& s) { s.cpu.usage = 85.0f; }, only(&F::cpu_usage)},
        {"gpu usage at level", [](AppState& s) { s.gpu.usage = 85.0f; }, only(&F::gpu_usage)},
        {"gpu usage NaN", [](AppState& s) { s.gpu.usage = kNaN; }, F{}},
        {"ram at level", [](AppState& s) { s.memory.usage_percent = 90.0f; }, only(&F::ram_usage)},
        {"vram at level", [](AppState& s) { s.gpu.nvidia.vram_usage_percent = 90.0f; }, only(&F::vram_usage)},
        {"vram level 0 with no NVIDIA", [](AppState& s) { s.config.alert_thresholds.vram_usage_warning = 0.0f; }, only(&F::vram_usage)},
        {"usage level 0", [](AppState& s) { s.config.alert_thresholds.cpu_usage_warning = 0.0f; s.cpu.usage = 0.0f; }, only(&F::cpu_usage)},
        {"disk exactly at level", [](AppState& s) { s.drives = {drive("C:\\", 10.0f)}; }, F{}},
        {"disk below level", [](AppState& s) { s.drives = {drive("C:\\", 9.9f)}; }, only(&F::disk_free)},
        {"no drives", [](AppState& s) { s.drives.clear(); }, F{}},
        {"monitored drive low",
         [](AppState& s) {
             s.drives = {drive("C:\\", 100.0f), drive("D:\\", 1.0f)};
             s.config.monitored_disks = {"D:\\"};
         },
         only(&F::disk_free)},
        {"unmonitored drive low",
         [](AppState& s) {
             s.drives = {drive("C:\\", 100.0f), drive("D:\\", 1.0f)};
             s.config.monitored_disks = {"C:\\"};
         },
         F{}},
        {"monitored entry differs in case or slash",
         [](AppState& s) {
             s.drives = {drive("C:\\", 1.0f)};
             s.config.monitored_disks = {"c:\\", "C:", "E:\\"};
         },
         F{}},
        {"battery at level discharging",
         [](AppState& s) {
             s.battery.present = true;
             s.battery.percent = 20.0f;
         },
         only(&F::battery_low)},
        {"battery low charging",
         [](AppState& s) {
             s.battery.present = true;
             s.battery.percent = 5.0f;
             s.battery.charging = true;
         },
         F{}},
        {"battery low on AC",
         [](AppState& s) {
             s.battery.present = true;
             s.battery.percent = 5.0f;
             s.battery.on_ac = true;
         },
         F{}},
        {"no battery", [](AppState& s) { s.battery.percent = 0.0f; }, F{}},
    };
    for (const Case& c : cases) {
        AppState s = calm();
        c.change(s);
        EXPECT_EQ(hud::evaluate_alerts(s), c.expected) << c.name;
    }
}

TEST(EvaluateAlerts, SeveralFlagsAtOnceAndNoneWhileSwitchedOff) {
    AppState s = calm();
    s.cpu.usage = 99.0f;
    s.cpu.temperature = SensorF32::of(95.0f);
    s.memory.usage_percent = 99.0f;
    s.battery.present = true;
    s.battery.percent = 3.0f;
    hud::AlertFlags f = hud::evaluate_alerts(s);
    EXPECT_TRUE(f.cpu_usage && f.cpu_temp && f.ram_usage && f.battery_low);
    EXPECT_TRUE(f.cpu());
    EXPECT_FALSE(f.gpu());

    s.config.alert_thresholds.enabled = false;
    EXPECT_EQ(hud::evaluate_alerts(s), hud::AlertFlags{});
}

}  // namespace
