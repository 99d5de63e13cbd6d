// The disk-sensor program, the report pipe and the SMART probe against the real system
// (under Wine: \\.\PhysicalDrive0 answers only the device descriptor, there is no PowerShell,
// and every process counts as elevated).
#include "sensors/disk/collect.h"
#include "sensors/disk/enumeration/enumeration.h"
#include "sensors/disk/probe_service.h"
#include "sensors/disk/report.h"
#include "sensors/disk/report_pipe.h"
#include "sensors/disk/report_pipe_win32.h"
#include "sensors/disk/sensor_program.h"
#include "support/module_path_win32.h"
#include "util/handle_win32.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace disk = vorix::sensors::disk;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using vorix::util::KernelHandle;
using Clock = std::chrono::steady_clock;

namespace {

fs::path beside_test(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path() / name;
}

fs::path temp_folder() {
    wchar_t path[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, path);
    return fs::path(path);
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// Starts the program with the arguments (in `folder` when given); its process handle.
KernelHandle start_sensor_program(const std::wstring& arguments, const fs::path* folder = nullptr,
                                  const wchar_t* executable = L"ZephWidgetDiskSensor.exe") {
    const fs::path program = beside_test(executable);
    std::wstring command = L"\"" + program.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder ? folder->wstring().c_str() : nullptr, &startup, &info))
        return {};
    CloseHandle(info.hThread);
    return KernelHandle(info.hProcess);
}

DWORD exit_code_of(const KernelHandle& process) {
    if (!process) return 0xFFFFFFFF;
    WaitForSingleObject(process.get(), 60000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

// The program's report, received over a new pipe.
disk::report_pipe::Received run_into_pipe(const fs::path* folder = nullptr, DWORD* exit_code = nullptr) {
    auto server = disk::report_pipe::ReportPipeServer::create();
    if (!server) return {false, {}, server.error()};
    const KernelHandle process = start_sensor_program(L"--ipc \"" + wide(server->name()) + L"\"", folder);
    auto received = server->receive(process.get(), Clock::now() + std::chrono::seconds(60), disk::report::kMaxReportBytes);
    const DWORD code = exit_code_of(process);
    if (exit_code) *exit_code = code;
    return received;
}

// The providers a disk's trace names, in the order it names them.
std::vector<std::string> providers_in_trace(const std::vector<std::string>& trace) {
    std::vector<std::string> names;
    for (const auto& line : trace) {
        if (line.rfind("Provider [", 0) != 0) continue;
        const std::string name = line.substr(10, line.find("]: ") - 10);
        if (names.empty() || names.back() != name) names.push_back(name);
    }
    return names;
}

void expect_one_record_per_disk(const disk::DiskSensorReport& report) {
    const auto disks = disk::enumeration::enumerate_physical_disks();
    ASSERT_FALSE(disks.empty());
    ASSERT_EQ(report.disks.size(), disks.size());
    ASSERT_EQ(report.logs.size(), disks.size() + 2);
    for (std::size_t i = 0; i < disks.size(); ++i) {
        EXPECT_EQ(report.disks[i].physical_drive, disks[i].disk_number);
        ASSERT_FALSE(report.disks[i].diagnostic_log.empty());
        EXPECT_THAT(report.disks[i].diagnostic_log.front(), StartsWith("Starting acquisition for Drive #"));
        // Wine's drive gives no temperature, so the chain asks (or skips) every provider in turn.
        EXPECT_THAT(providers_in_trace(report.disks[i].diagnostic_log),
                    ElementsAre("Windows Storage Temperature (Device/Adapter)", "NVMe Multi-Provider",
                                "ATA SMART Provider", "USB SAT / Bridge Provider", "USB NVMe Bridge Provider"));
    }
}

std::set<fs::path> entries_of(const fs::path& folder) {
    std::set<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename());
    return out;
}

// Points TMP and TEMP elsewhere for the programs this test starts; restores them after.
class ScopedTemp {
public:
    explicit ScopedTemp(const fs::path& folder) {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t old[MAX_PATH + 1] = {};
            const DWORD length = GetEnvironmentVariableW(name, old, MAX_PATH + 1);
            saved_.push_back({name, length > 0 && length <= MAX_PATH ? std::wstring(old, length) : std::wstring()});
            SetEnvironmentVariableW(name, folder.wstring().c_str());
        }
    }
    ~ScopedTemp() {
        for (const auto& [name, value] : saved_) SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
    }

private:
    std::vector<std::pair<const wchar_t*, std::wstring>> saved_;
};

}  // namespace

TEST(DiskEnumerationUnderWine, ListsTheFirstPhysicalDrive) {
    const auto disks = disk::enumeration::enumerate_physical_disks();
    ASSERT_FALSE(disks.empty());
    EXPECT_EQ(disks[0].disk_number, 0u);
    EXPECT_EQ(disks[0].device_path, "\\\\.\\PhysicalDrive0");
    EXPECT_FALSE(disks[0].bus_type.empty());
    // Wine's disk is no USB device: the device-number walk finds no bridge above it.
    EXPECT_EQ(disk::enumeration::identify_usb_bridge(0).vendor, std::nullopt);
}

TEST(DiskSensorProgram, SendsTheReportOverThePipeInDeclaredOrderAndExitsZero) {
    DWORD code = 0xFFFFFFFF;
    const auto received = run_into_pipe(nullptr, &code);
    EXPECT_EQ(code, 0u);
    ASSERT_TRUE(received.connected);
    ASSERT_EQ(received.error, std::nullopt);
    auto report = disk::DiskSensorReport::deserialize(received.bytes);
    ASSERT_TRUE(report.ok()) << report.error();
    // The writer is byte-exact, so writing the report again reproduces what arrived: keys in order.
    EXPECT_EQ(report.value().serialize(), received.bytes);
    EXPECT_THAT(received.bytes, StartsWith("{\n  \"timestamp\": \""));
    expect_one_record_per_disk(report.value());
}

// A standard user picks the command line and the environment of the elevated program: neither
// may make it write, replace or delete a file.
TEST(DiskSensorProgram, WritesAndDeletesNothingWhateverTheCommandLineOrTemporaryFolder) {
    const fs::path folder = temp_folder() / L"vorix_wintest_hostile";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path victim = folder / L"victim.txt";
    const fs::path old_report = folder / L"zeph_disk_health.json";
    write_all(victim, "precious");
    write_all(old_report, "precious");
    const fs::path hard_link = folder / L"hard_link.json";
    const bool have_hard_link = CreateHardLinkW(hard_link.wstring().c_str(), victim.wstring().c_str(), nullptr);
    const fs::path symlink = folder / L"symlink.json";
    const bool have_symlink = CreateSymbolicLinkW(symlink.wstring().c_str(), victim.wstring().c_str(), 0);
    const auto before = entries_of(folder);
    const ScopedTemp hostile(folder);

    struct Case {
        std::wstring arguments;
        DWORD exit_code;
    };
    std::vector<Case> cases = {
        {L"", disk::sensor_program::kExitFatal},  // no pipe: the temporary folder is never a fallback
        {L"--ipc", disk::sensor_program::kExitFatal},
        {L"--ipc \"" + victim.wstring() + L"\"", disk::sensor_program::kExitFatal},
        {L"--ipc \"" + old_report.wstring() + L"\"", disk::sensor_program::kExitFatal},
        {L"--ipc victim.txt", disk::sensor_program::kExitFatal},  // relative to the working folder
        {L"--ipc \"\\\\?\\" + victim.wstring() + L"\"", disk::sensor_program::kExitFatal},
        {L"--ipc \"\\\\.\\pipe\\..\\" + victim.wstring() + L"\"", disk::sensor_program::kExitFatal},
        {L"--ipc \"\\\\.\\" + victim.wstring() + L"\"", disk::sensor_program::kExitFatal},
        // Another pipe than the form the main program makes.
        {L"--ipc \\\\.\\pipe\\vorix-wintest-nobody-listens", disk::sensor_program::kExitFatal},
        // The main program's form that nobody serves: the program collects, finds no pipe, says so.
        {L"--ipc \\\\.\\pipe\\vorix-disk-report-00000000000000000000000000000000",
         disk::sensor_program::kExitNotWritten},
    };
    if (have_hard_link) cases.push_back({L"--ipc \"" + hard_link.wstring() + L"\"", disk::sensor_program::kExitFatal});
    if (have_symlink) cases.push_back({L"--ipc \"" + symlink.wstring() + L"\"", disk::sensor_program::kExitFatal});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.arguments.begin(), c.arguments.end())));
        EXPECT_EQ(exit_code_of(start_sensor_program(c.arguments, &folder)), c.exit_code);
        EXPECT_EQ(read_all(victim), "precious");
        EXPECT_EQ(read_all(old_report), "precious");
        EXPECT_EQ(entries_of(folder), before);
    }

    // With a pipe to write to, the hostile TMP changes nothing either.
    DWORD code = 0xFFFFFFFF;
    const auto received = run_into_pipe(&folder, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(disk::DiskSensorReport::deserialize(received.bytes).ok());
    EXPECT_EQ(read_all(victim), "precious");
    EXPECT_EQ(read_all(old_report), "precious");
    EXPECT_EQ(entries_of(folder), before);

    fs::remove_all(folder);
}

TEST(ReportPipeServer, ReceivesWhatTheWriterSentWithinItsBounds) {
    namespace pipe = disk::report_pipe;
    const auto until = [](int ms) { return Clock::now() + std::chrono::milliseconds(ms); };
    // GetCurrentProcess() never ends while the test runs: only the pipe and the deadline count.
    const HANDLE running = GetCurrentProcess();

    {  // the whole text, then the end of the stream
        auto server = pipe::ReportPipeServer::create();
        ASSERT_TRUE(server.ok()) << server.error();
        EXPECT_TRUE(pipe::is_report_pipe_name(server->name()));
        std::optional<std::string> sent = "unset";
        std::thread writer([&] { sent = pipe::send_report(server->name(), std::string(200000, 'r')); });
        const auto received = server->receive(running, until(20000), 1000000);
        writer.join();
        EXPECT_EQ(sent, std::nullopt);
        EXPECT_TRUE(received.connected);
        EXPECT_EQ(received.error, std::nullopt);
        EXPECT_EQ(received.bytes, std::string(200000, 'r'));
    }
    {  // past the limit the reading stops, and the writer fails instead of blocking
        auto server = pipe::ReportPipeServer::create();
        ASSERT_TRUE(server.ok());
        std::optional<std::string> sent;
        std::thread writer([&] { sent = pipe::send_report(server->name(), std::string(300000, 'x')); });
        const auto received = server->receive(running, until(20000), 1000);
        server->stop();
        writer.join();
        EXPECT_EQ(received.bytes.size(), 1001u);
        EXPECT_NE(sent, std::nullopt);
    }
    {  // nobody connects: the deadline ends the wait
        auto server = pipe::ReportPipeServer::create();
        ASSERT_TRUE(server.ok());
        const auto received = server->receive(running, until(200), 1000);
        EXPECT_FALSE(received.connected);
        EXPECT_TRUE(received.bytes.empty());
    }
    {  // a name somebody created first is never served
        const std::u16string name = u"\\\\.\\pipe\\vorix-wintest-squatted";
        const KernelHandle squatter(CreateNamedPipeW(wide(name).c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0,
                                                     4096, 0, nullptr));
        ASSERT_TRUE(squatter);
        const auto server = pipe::ReportPipeServer::create(name);
        ASSERT_FALSE(server.ok());
        EXPECT_FALSE(server.error().empty());
    }
    {  // handed on at the deadline, the name stays taken until the program waited for has ended
        auto server = pipe::ReportPipeServer::create();
        ASSERT_TRUE(server.ok());
        const std::u16string name = server->name();
        const std::wstring child = vorix::testing::test_child_path();
        std::wstring command = L"\"" + child + L"\" sleep 60000";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessW(child.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &info));
        CloseHandle(info.hThread);
        const KernelHandle program(info.hProcess);
        server->stop();
        server->hold_until_exit(program.get());
        EXPECT_FALSE(pipe::ReportPipeServer::create(name).ok());
        TerminateProcess(program.get(), 0);
        WaitForSingleObject(program.get(), 20000);
        bool free_again = false;
        for (int i = 0; i < 500 && !free_again; ++i) {
            free_again = pipe::ReportPipeServer::create(name).ok();
            if (!free_again) Sleep(10);
        }
        EXPECT_TRUE(free_again);
    }
    // The writer refuses any other name than the main program's form before opening it.
    EXPECT_EQ(pipe::send_report(u"NUL", "x"), "not a report pipe name");
    EXPECT_EQ(pipe::send_report(u"\\\\.\\pipe\\vorix-wintest-squatted", "x"), "not a report pipe name");
}

TEST(SmartProbeUnderWine, LaunchesTheProgramAndReadsItsReportOverThePipe) {
    auto ops = disk::probe::system_probe_ops();
    ops.is_elevated = [] { return false; };  // Wine reports every process as elevated
    const auto result = disk::probe::run_elevated_probe_with(ops);
    ASSERT_TRUE(result.ok()) << result.error();
    expect_one_record_per_disk(result.value());

    // In process when elevated: the same report, no program started.
    ops.is_elevated = [] { return true; };
    ops.sensor_program = [] { return std::optional<fs::path>(); };
    const auto direct = disk::probe::run_elevated_probe_with(ops);
    ASSERT_TRUE(direct.ok());
    expect_one_record_per_disk(direct.value());
}

TEST(SmartProbeUnderWine, AProgramThatEndsWithoutConnectingEndsTheWaitAtOnce) {
    auto ops = disk::probe::system_probe_ops();
    auto session = ops.open_session();
    ASSERT_TRUE(session.ok()) << session.error();
    disk::probe::SensorLaunch launch;
    launch.program = *ops.sensor_program();
    launch.parameters = u"--ipc \"C:\\not-a-pipe.json\"";  // refused at once: exit 101, no connection
    const auto started = Clock::now();
    const auto run = session.value()->launch(launch);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(disk::probe::kSensorWaitMs));
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, static_cast<std::uint32_t>(disk::sensor_program::kExitFatal));
    EXPECT_FALSE(run.connected);
    EXPECT_EQ(run.read_error, std::nullopt);
}

namespace {

// vorix_pipe_intruder.exe (tests/helpers/pipe_intruder.cpp): another program of this user.
class Intruder {
public:
    Intruder(const wchar_t* mode, std::u16string_view pipe_name, const fs::path& forged_file) : mode_(mode) {
        static int serial = 0;
        const std::wstring base = L"vorix_wintest_intruder_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                  std::to_wstring(++serial);
        held_.reset(CreateEventW(nullptr, TRUE, FALSE, (base + L"_held").c_str()));
        release_.reset(CreateEventW(nullptr, TRUE, FALSE, (base + L"_release").c_str()));
        const fs::path program = beside_test(L"vorix_pipe_intruder.exe");
        std::wstring command = L"\"" + program.wstring() + L"\" " + mode + L" \"" + wide(pipe_name) + L"\" " + base +
                               L" \"" + forged_file.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &info)) {
            CloseHandle(info.hThread);
            process_.reset(info.hProcess);
        }
    }
    ~Intruder() {
        if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.get(), 99);
    }

    // True once it has connected first (and, forging, written and closed).
    bool connected_first() const {
        if (!process_) return false;
        if (std::wstring_view(mode_) == L"forge")
            return WaitForSingleObject(process_.get(), 10000) == WAIT_OBJECT_0 && exit_code() == 0;
        const HANDLE waits[] = {held_.get(), process_.get()};
        return WaitForMultipleObjects(2, waits, FALSE, 10000) == WAIT_OBJECT_0;
    }
    // Ends its try and gives its exit code.
    DWORD finish() {
        SetEvent(release_.get());
        WaitForSingleObject(process_.get(), 20000);
        return exit_code();
    }

private:
    DWORD exit_code() const {
        DWORD code = 0xFFFFFFFF;
        GetExitCodeProcess(process_.get(), &code);
        return code;
    }

    const wchar_t* mode_;
    KernelHandle held_;
    KernelHandle release_;
    KernelHandle process_;
};

// The probe's session, with the intruder let in before the disk-sensor program starts and
// stopped only after that program has ended, while the session still holds the pipe.
class SessionWithIntruder final : public disk::probe::SensorSession {
public:
    SessionWithIntruder(std::unique_ptr<disk::probe::SensorSession> inner, Intruder& intruder, DWORD& intruder_exit)
        : inner_(std::move(inner)), intruder_(intruder), intruder_exit_(intruder_exit) {}
    const std::u16string& pipe_name() const override { return inner_->pipe_name(); }
    disk::probe::SensorRun launch(const disk::probe::SensorLaunch& launch) override {
        auto run = inner_->launch(launch);
        intruder_exit_ = intruder_.finish();
        return run;
    }

private:
    std::unique_ptr<disk::probe::SensorSession> inner_;
    Intruder& intruder_;
    DWORD& intruder_exit_;
};

}  // namespace

// The pipe's name is public: another program of this user may get at it before the disk-sensor
// program. Nothing it does gives a report, and the program's own report still arrives.
TEST(SmartProbeUnderWine, OnlyTheStartedProgramsReportArrives) {
    const fs::path forged_file = temp_folder() / L"vorix_wintest_forged_report.json";
    disk::DiskSensorReport forged;
    forged.timestamp = "forged";
    forged.disks.resize(1);
    forged.disks[0].model = "FORGED";
    forged.disks[0].drive_letters = {'C'};
    write_all(forged_file, forged.serialize());

    struct Row {
        const wchar_t* mode;
        DWORD intruder_exit;  // see pipe_intruder.cpp
    };
    const Row rows[] = {
        {L"forge", 0},     // connected first, wrote a report and closed
        {L"hold", 0},      // connected first and held on: cut off by the probe
        {L"recreate", 0},  // connected first, then never managed to create the name itself
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.mode, row.mode + wcslen(row.mode))));
        auto ops = disk::probe::system_probe_ops();
        ops.is_elevated = [] { return false; };  // Wine reports every process as elevated
        std::unique_ptr<Intruder> intruder;
        bool first = false;
        DWORD intruder_exit = 0xFFFFFFFF;
        ops.open_session = [&, open = ops.open_session]() -> disk::Result<std::unique_ptr<disk::probe::SensorSession>, std::string> {
            auto inner = open();
            if (!inner) return inner;
            intruder = std::make_unique<Intruder>(row.mode, inner.value()->pipe_name(), forged_file);
            first = intruder->connected_first();
            return std::unique_ptr<disk::probe::SensorSession>(
                std::make_unique<SessionWithIntruder>(std::move(inner).value(), *intruder, intruder_exit));
        };
        const auto result = disk::probe::run_elevated_probe_with(ops);
        EXPECT_TRUE(first) << "the other program did not get at the pipe first";
        EXPECT_EQ(intruder_exit, row.intruder_exit);
        EXPECT_TRUE(result.ok()) << result.error();
        if (!first || !result.ok()) continue;
        EXPECT_NE(result.value().timestamp, "forged");
        for (const auto& d : result.value().disks) EXPECT_NE(d.model, "FORGED");
        expect_one_record_per_disk(result.value());
    }
    fs::remove(forged_file);
}

// Whoever serves the pipe's name may take the connection and never read. A standard user cannot
// end the elevated program, so it gives up at its send limit and says so in its exit code.
TEST(DiskSensorProgram, AServerThatNeverReadsEndsItAtItsSendLimit) {
    std::u16string name = u"\\\\.\\pipe\\vorix-disk-report-";
    for (const std::uint64_t v : {std::uint64_t{GetCurrentProcessId()}, std::uint64_t{GetTickCount64()}})
        for (int shift = 60; shift >= 0; shift -= 4) name.push_back(u"0123456789abcdef"[(v >> shift) & 0xF]);
    ASSERT_TRUE(disk::report_pipe::is_report_pipe_name(name));
    Intruder deaf(L"deaf", name, {});
    ASSERT_TRUE(deaf.connected_first()) << "the other program could not serve the name";

    const auto limit = std::chrono::milliseconds(1500);
    const auto started = Clock::now();
    const KernelHandle program =
        start_sensor_program(L"--send-limit-ms " + std::to_wstring(limit.count()) + L" --ipc \"" + wide(name) + L"\"",
                             nullptr, L"vorix_disk_sensor_short_limit.exe");
    ASSERT_TRUE(program);
    ASSERT_EQ(WaitForSingleObject(program.get(), 30000), WAIT_OBJECT_0) << "still held in its write";
    EXPECT_EQ(exit_code_of(program), static_cast<DWORD>(disk::sensor_program::kExitNotWritten));
    EXPECT_GE(Clock::now() - started, limit);
    EXPECT_EQ(deaf.finish(), 0u);  // it connected, and nothing arrived
}
