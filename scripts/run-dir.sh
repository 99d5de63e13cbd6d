# Sourced by the scripts that start the main program: prepares build/run, the folder it runs
# from, with the executables, the assets and a config.toml whose ping target is loopback.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
run_dir=${VORIX_RUN_DIR:-$root/build/run}

prepare_run_dir() {
  mkdir -p "$run_dir"
  cp "$root/build/windows/vorix_system_monitor.exe" "$root/build/windows/ZephWidgetDiskSensor.exe" "$run_dir/"
  [ -d "$root/assets" ] && cp -r "$root/assets" "$run_dir/"
  [ -f "$run_dir/config.toml" ] || write_loopback_config "$run_dir/config.toml"
}

# A complete config.toml for runs here. Nothing may contact an outside address: ping loopback.
write_loopback_config() {
    cat > "$1" <<'TOML'
monitored_disks = []
ping_target = "127.0.0.1"
auto_start = false
show_temperature_graphs = false

[window]
width = 1280.0
height = 800.0
opacity = 0.7
always_on_top = true
click_through = false
compact_mode = false
fullscreen = true
selected_monitor_index = 0

[refresh_intervals]
clock_ms = 100
cpu_gpu_ms = 1000
network_ms = 1000
memory_ms = 1000
disk_ms = 300000
smart_ms = 300000
process_ms = 1500

[alert_thresholds]
enabled = true
cpu_temp_warning = 80.0
cpu_temp_critical = 90.0
gpu_temp_warning = 75.0
gpu_temp_critical = 85.0
cpu_usage_warning = 85.0
gpu_usage_warning = 85.0
ram_usage_warning = 90.0
vram_usage_warning = 90.0
disk_free_gb_warning = 10.0
battery_low_pct = 20.0

[visible_modules]
clock = true
calendar = true
cpu = true
gpu = true
memory = true
power = true
network = true
disk = true
processes = true
fps = true
battery = true
uptime = true

[smart]
enabled = false
interval_minutes = 5
TOML
}
