#include "support/hud_state.h"

namespace vorix::testing {

app::AppState blank_app_state() {
    return app::AppState{.config = {},
                         .config_store = config::persistence::ConfigStore(
                             config::persistence::Environment{})};
}

app::AppState populated_app_state() {
    app::AppState s = blank_app_state();
    s.cpu.brand = "Test CPU 8-Core";
    s.cpu.usage = 23.4f;
    s.cpu.per_core_usage = {10, 20, 30, 40, 15, 25, 35, 12};
    s.cpu.temperature = sensors::SensorF32::of(55.0f);
    s.cpu.frequency_mhz = 3600;
    s.cpu.topology.physical_cores = 4;
    s.cpu.topology.logical_count = 8;
    s.gpu.nvidia.available = true;
    s.gpu.nvidia.name = "Test GPU";
    s.gpu.nvidia.usage = 31.0f;
    s.gpu.nvidia.temperature = sensors::SensorF32::of(48.0f);
    s.gpu.nvidia.vram_total_gb = 8.0f;
    s.gpu.nvidia.vram_used_gb = 2.0f;
    s.gpu.nvidia.vram_usage_percent = 25.0f;
    s.gpu.usage = 31.0f;
    s.gpu.intel.found = true;
    s.gpu.intel.name = "Test iGPU";
    s.gpu.intel.usage = sensors::SensorF32::of(0.0f);
    s.memory.total_gb = 16.0f;
    s.memory.used_gb = 8.0f;
    s.memory.available_gb = 8.0f;
    s.memory.usage_percent = 50.0f;
    s.network.interface = "Ethernet";
    s.network.download_text = "12.0 Mbps";
    s.network.upload_text = "1.5 Mbps";
    s.network.ipv4 = "127.0.0.1";
    s.network.ipv6 = "--";
    s.network.ping = sensors::network::PingResult::reply(12);
    sensors::disk::DriveInfo c;
    c.name = "Windows";
    c.mount_point = "C:\\";
    c.total_gb = 476.0f;
    c.available_gb = 120.0f;
    c.used_gb = 356.0f;
    c.usage_percent = 74.8f;
    c.temperature = sensors::SensorF32::of(38.0f);
    sensors::disk::DriveInfo d = c;
    d.name = "Data";
    d.mount_point = "D:\\";
    d.available_gb = 800.0f;
    s.drives = {c, d};
    s.battery.present = true;
    s.battery.percent = 80.0f;
    s.battery.on_ac = true;
    s.uptime.text = "1h 2m 3s";
    s.uptime.boot_time = "2024-03-03 09:05:07";
    s.power.cpu_power_w = sensors::SensorF32::not_available();
    s.power.gpu_power_w = sensors::SensorF32::of(85.0f);
    s.power.total_power_w = sensors::SensorF32::of(103.0f);
    for (std::uint32_t i = 0; i < 3; ++i) {
        sensors::processes::ProcessEntry e;
        e.pid = 100 + i;
        e.name = "proc" + std::to_string(i) + ".exe";
        e.cpu_usage = 10.0f - float(i);
        e.memory = 1u << 28;
        s.rankings.by_cpu.push_back(e);
    }
    s.monitor_rates = {{"\\\\.\\DISPLAY1", 1920, 1080, 144, true},
                       {"\\\\.\\DISPLAY2", 1280, 1024, 60, false}};
    for (int i = 0; i < 60; ++i) {
        s.cpu_usage_history.push(20.0f + float(i % 7));
        s.cpu_temp_history.push(50.0f + float(i % 5));
        s.gpu_usage_history.push(30.0f + float(i % 9));
        s.gpu_temp_history.push(45.0f + float(i % 3));
    }
    s.config.show_temperature_graphs = true;
    return s;
}

}  // namespace vorix::testing
