// The disk-sensor program, the report file writer and the SMART probe against the real system
// (under Wine: \\.\PhysicalDrive0 answers only the device descriptor, there is no PowerShell).
#include "sensors/disk/collect.h"
#include "sensors/disk/enumeration/enumeration.h"
#include "sensors/disk/probe_service.h"
#include "sensors/disk/report.h"
#include "sensors/disk/report_file.h"
#include "sensors/disk/sensor_program.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace disk = vorix::sensors::disk;
namespace fs = std::filesystem;
using ::testing::StartsWith;

namespace {

fs::path beside_test(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path() / name;
}

fs::path temp_file(const wchar_t* name) { return *disk::report_file::temp_folder() / name; }

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Runs the program with the arguments and returns its exit code.
DWORD run_sensor_program(const std::wstring& arguments) {
    const fs::path program = beside_test(L"ZephWidgetDiskSensor.exe");
    std::wstring command = L"\"" + program.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return 0xFFFFFFFF;
    WaitForSingleObject(info.hProcess, 60000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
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
    }
}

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

TEST(DiskSensorProgram, WritesTheReportInDeclaredOrderAndExitsZero) {
    const fs::path report_path = temp_file(L"vorix_wintest_sensor_report.json");
    write_all(report_path, "an old report that must be replaced whole, never appended to");
    ASSERT_EQ(run_sensor_program(L"--ipc \"" + report_path.wstring() + L"\""), 0u);
    const std::string text = read_all(report_path);
    auto report = disk::DiskSensorReport::deserialize(text);
    ASSERT_TRUE(report.ok()) << report.error();
    // The writer is byte-exact, so writing the report again reproduces the file: keys in order.
    EXPECT_EQ(report.value().serialize(), text);
    EXPECT_THAT(text, StartsWith("{\n  \"timestamp\": \""));
    expect_one_record_per_disk(report.value());
    fs::remove(report_path);
}

TEST(DiskSensorProgram, WritesNothingOutsideTheTemporaryFolder) {
    const fs::path outside = beside_test(L"vorix_wintest_outside.json");
    fs::remove(outside);
    EXPECT_EQ(run_sensor_program(L"--ipc \"" + outside.wstring() + L"\""),
              static_cast<DWORD>(disk::sensor_program::kExitNotWritten));
    EXPECT_FALSE(fs::exists(outside));
}

TEST(ReportFileWriter, CreatesAnewAndRefusesLinksAndOtherFolders) {
    const fs::path target = temp_file(L"vorix_wintest_writer.json");
    fs::remove(target);
    EXPECT_EQ(disk::report_file::write_report_file(target, "first, longer text"), std::nullopt);
    EXPECT_EQ(disk::report_file::write_report_file(target, "second"), std::nullopt);
    EXPECT_EQ(read_all(target), "second");

    // The same folder named in its 8.3 short form, as TMP often gives it.
    wchar_t short_folder[MAX_PATH] = {};
    if (GetShortPathNameW(disk::report_file::temp_folder()->wstring().c_str(), short_folder, MAX_PATH) > 0) {
        EXPECT_EQ(disk::report_file::write_report_file(fs::path(short_folder) / L"vorix_wintest_writer.json", "third"),
                  std::nullopt);
        EXPECT_EQ(read_all(target), "third");
    }

    // A second name for another file: writing through it would change that file.
    const fs::path victim = temp_file(L"vorix_wintest_victim.txt");
    const fs::path linked = temp_file(L"vorix_wintest_linked.json");
    fs::remove(linked);
    write_all(victim, "precious");
    if (CreateHardLinkW(linked.wstring().c_str(), victim.wstring().c_str(), nullptr)) {
        EXPECT_NE(disk::report_file::write_report_file(linked, "overwritten"), std::nullopt);
        EXPECT_EQ(read_all(victim), "precious");
    }

    const fs::path folder = temp_file(L"vorix_wintest_folder");
    fs::create_directories(folder);
    EXPECT_NE(disk::report_file::write_report_file(folder, "x"), std::nullopt);
    EXPECT_NE(disk::report_file::write_report_file(folder / L"deeper.json", "x"), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / L"deeper.json"));
    EXPECT_NE(disk::report_file::write_report_file(beside_test(L"vorix_wintest_beside.json"), "x"), std::nullopt);
    EXPECT_FALSE(fs::exists(beside_test(L"vorix_wintest_beside.json")));

    for (const auto& p : {target, victim, linked, folder}) fs::remove_all(p);
}

TEST(SmartProbeUnderWine, LaunchesTheProgramAndReadsItsReport) {
    auto ops = disk::probe::system_probe_ops();
    ops.is_elevated = [] { return false; };  // Wine reports every process as elevated
    const fs::path report_path = temp_file(L"vorix_wintest_probe_report.json");
    ops.report_path = [report_path] { return std::optional<fs::path>(report_path); };
    write_all(report_path, "stale");
    const auto result = disk::probe::run_elevated_probe_with(ops);
    ASSERT_TRUE(result.ok()) << result.error();
    expect_one_record_per_disk(result.value());
    fs::remove(report_path);

    // In process when elevated: the same report, and the file is written as well.
    ops.is_elevated = [] { return true; };
    const auto direct = disk::probe::run_elevated_probe_with(ops);
    ASSERT_TRUE(direct.ok());
    expect_one_record_per_disk(direct.value());
    EXPECT_TRUE(fs::exists(report_path));
    fs::remove(report_path);
}
