// What the Win32 system readers cost per call, and the collector's own load at the default
// periods. Prints figures only: Wine's are not Windows'.
//   vorix_win_bench.exe                  cost of each reader per call
//   vorix_win_bench.exe --load SECONDS   process CPU time of the collector over SECONDS, on
//                                        the readers the program runs (every one of them,
//                                        processes, GPU and drives included);
//                                        VORIX_COLLECTOR_LOAD_WITHOUT lists readers to leave out
//                                        (processor, memory, interfaces, echo, ticks, power,
//                                        displays, temperature, gpu, processes, drives)
#include "sensors/cpu/cpu.h"
#include "sensors/manager.h"
#include "sensors/system_readers_win32.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace vorix::sensors;
using namespace std::chrono_literals;

namespace {

std::uint64_t as_u64(FILETIME f) { return (std::uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime; }

std::uint64_t thread_cpu_100ns() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return as_u64(kernel) + as_u64(user);
}

std::uint64_t process_cpu_100ns() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return as_u64(kernel) + as_u64(user);
}

struct Cost {
    double wall_us;
    double cpu_us;  // this thread's CPU time; coarse, so only meaningful over many calls
};

template <class F>
Cost cost_per_call(F&& f, int calls = 200) {
    const auto cpu_start = thread_cpu_100ns();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(thread_cpu_100ns() - cpu_start) / 10.0;
    return {wall / calls, cpu / calls};
}

void per_reader_cost() {
    const auto processor = win32::make_processor_reader();
    const auto memory = win32::make_memory_reader();
    const auto interfaces = win32::make_interface_reader();
    const auto table_source = win32::make_interface_table_source();
    const auto known = table_source->read_table().value_or(std::vector<network::KnownInterface>{});
    const auto ticks = win32::make_tick_source();
    const auto power_status = win32::make_power_status_reader();
    const auto displays = win32::make_display_reader();
    const auto echo = win32::make_echo_sender();
    cpu::CpuList cpus(*processor);
    uptime::BootClock boot;
    // The plug-in readers exactly as the program builds them.
    auto program = manager::platform_readers();
    program.gpu->init_nvml();
    const auto drives = program.make_drive_source();
    // The program makes its one DXGI factory at start (the Intel adapter query); so does this, so
    // that no row carries it.
    program.gpu->query_intel_gpu_info();

    struct Row {
        const char* name;
        Cost cost;
    };
    const Row rows[] = {
        {"processor times", cost_per_call([&] { processor->read_times(); }, 2000)},
        {"processor clocks", cost_per_call([&] { processor->read_mhz(); }, 2000)},
        {"CPU list refresh (times + clocks)", cost_per_call([&] { cpus.refresh(); }, 2000)},
        {"topology records (once per run)", cost_per_call([&] { processor->read_core_records(); }, 200)},
        {"memory status", cost_per_call([&] { memory->read(); }, 2000)},
        {"interface table + addresses (whole)", cost_per_call([&] { table_source->read_table(); }, 100)},
        {"interface totals (each known one)", cost_per_call([&] {
             for (const auto& k : known) {
                 if (!k.row.filter_layer) table_source->read_totals(k.key);
             }
         }, 500)},
        {"interface reader (between changes)", cost_per_call([&] { interfaces->read(); }, 500)},
        {"tick count + uptime text", cost_per_call([&] { uptime::read_uptime(*ticks, boot); }, 2000)},
        {"power status", cost_per_call([&] { power_status->read(); }, 2000)},
        {"display modes", cost_per_call([&] { displays->read(); }, 500)},
        {"process table refresh", cost_per_call([&] { program.processes->refresh(); }, 100)},
        {"three rankings of that table", cost_per_call([&] {
             program.processes->build_rankings(manager::kRankingCount);
         }, 100)},
        {"NVIDIA sample", cost_per_call([&] { program.gpu->sample_nvidia_gpu(); }, 200)},
        {"CPU temperature", cost_per_call([&] { program.cpu_temperature->read(); }, 200)},
        {"drive list (every 5 minutes)", cost_per_call([&] { drives->collect_drives(); }, 5)},
        {"ICMP echo 127.0.0.1", cost_per_call([&] { network::ping_host(*echo, "127.0.0.1"); }, 100)},
        {"50 ms sleep (one idle tick)", cost_per_call([] { std::this_thread::sleep_for(50ms); }, 20)},
    };
    std::printf("[ cost ] %-38s %12s %12s\n", "reader", "wall us/call", "CPU us/call");
    for (const auto& row : rows) {
        std::printf("[ cost ] %-38s %12.1f %12.1f\n", row.name, row.cost.wall_us, row.cost.cpu_us);
    }
}

int collector_load(int seconds) {
    auto readers = manager::platform_readers();
    const char* without_env = std::getenv("VORIX_COLLECTOR_LOAD_WITHOUT");
    const std::string without = without_env ? without_env : "";
    const auto drop = [&](const char* name, auto& reader) {
        if (without.find(name) != std::string::npos) reader.reset();  // the collector fills in an absent reader
    };
    drop("processor", readers.processor);
    drop("memory", readers.memory);
    drop("interfaces", readers.interfaces);
    drop("echo", readers.echo);
    drop("ticks", readers.ticks);
    drop("power", readers.power_status);
    drop("displays", readers.displays);
    drop("temperature", readers.cpu_temperature);
    drop("gpu", readers.gpu);
    drop("processes", readers.processes);
    if (without.find("drives") != std::string::npos) readers.make_drive_source = nullptr;
    auto handle = manager::start_sensor_collector("127.0.0.1", manager::CollectorIntervals{}, std::move(readers));
    if (!handle.snapshot_receiver.recv_for(10s)) {  // set-up done, first snapshot out
        std::fprintf(stderr, "no first snapshot within 10 s\n");
        return 1;
    }
    const auto cpu_start = process_cpu_100ns();
    const auto wall_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));  // one wait: this thread adds nothing
    int snapshots = 0;
    while (handle.snapshot_receiver.try_recv()) ++snapshots;
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double cpu_s = static_cast<double>(process_cpu_100ns() - cpu_start) / 1e7;
    std::printf("[ load ] %d snapshots in %.1f s; process CPU %.3f s = %.3f %% of one core\n", snapshots, wall_s,
                cpu_s, 100.0 * cpu_s / wall_s);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        const int seconds = std::atoi(argv[2]);
        if (seconds <= 0) {
            std::fprintf(stderr, "--load needs a number of seconds\n");
            return 2;
        }
        return collector_load(seconds);
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: vorix_win_bench [--load SECONDS]\n");
        return 2;
    }
    per_reader_cost();
    return 0;
}
