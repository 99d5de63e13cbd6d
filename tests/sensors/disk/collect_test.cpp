#include "sensors/disk/collect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vorix::sensors::disk;

namespace {

// Returns a fixed result for every disk it supports.
class ScriptedProvider final : public provider::DiskProvider {
public:
    explicit ScriptedProvider(DiskHealthData result) : result_(std::move(result)) {}
    std::string_view name() const override { return "Scripted"; }
    bool supports(const PhysicalDiskInfo& disk) const override { return disk.bus_type == "USB"; }
    provider::ReadResult read(const PhysicalDiskInfo& disk) const override {
        DiskHealthData r = DiskHealthData::with_identity(disk);
        r.provider_name = result_.provider_name;
        r.health_status = result_.health_status;
        r.temperature_celsius = result_.temperature_celsius;
        r.provider_diagnostics = result_.provider_diagnostics;
        return r;
    }

private:
    DiskHealthData result_;
};

PhysicalDiskInfo usb_disk() {
    PhysicalDiskInfo d;
    d.device_path = "\\\\.\\PhysicalDrive1";
    d.disk_number = 1;
    d.drive_letters = {'D', 'E'};
    d.model = "Cypress Disk";
    d.serial_number = "SN1";
    d.firmware_revision = "0100";
    d.bus_type = "USB";
    d.bus_type_code = 7;
    d.vendor_id = "Cypress";
    d.product_id = "Disk";
    d.bridge_vendor = "Cypress";
    d.bridge_model = "Cypress USB to ATA/SATA Bridge";
    d.internal_protocol = "SATA";
    d.vid = 0x04B4;
    d.pid = 0x0A;
    return d;
}

PhysicalDiskInfo blank_disk() {
    PhysicalDiskInfo d;
    d.device_path = "\\\\.\\PhysicalDrive0";
    d.model = "PhysicalDrive0";
    d.bus_type = "SCSI";
    d.bus_type_code = 1;
    return d;
}

DiskHealthData scripted_result() {
    DiskHealthData r;
    r.provider_name = "SAT16";
    r.health_status = HealthStatus::Caution;
    r.temperature_celsius = 36.5f;
    ProviderDiagnostic bare;
    bare.provider_name = "SAT12";
    bare.result = "FAILED";
    bare.win32_error = 1117;
    ProviderDiagnostic full;
    full.provider_name = "SAT16";
    full.result = "SUCCESS";
    full.scsi_op_code = 0x85;
    full.ata_command = 0xB0;
    full.feature = 0xD0;
    full.data_transfer_length = 512;
    full.scsi_status = 0;
    full.sense_key = 0x0B;
    full.asc = 0x0;
    full.ascq = 0x1D;
    full.info_count = 1;
    full.attribute_id = 194;
    full.raw_value = 36;
    full.temperature_c = 36.5f;
    full.detail = "SMART READ DATA";
    r.provider_diagnostics = {bare, full};
    return r;
}

CollectionSources sources_for(std::vector<PhysicalDiskInfo> disks, bool elevated, int* provider_builds = nullptr) {
    CollectionSources s;
    s.is_elevated = [elevated] { return elevated; };
    s.enumerate = [disks] { return disks; };
    s.make_providers = [provider_builds] {
        if (provider_builds) ++*provider_builds;
        provider::ProviderList list;
        list.push_back(std::make_unique<ScriptedProvider>(scripted_result()));
        return list;
    };
    s.timestamp = [] { return std::string("08:15:00"); };
    return s;
}

}  // namespace

TEST(DiskReportCollection, NoDiskGivesTheTwoOpeningLines) {
    const auto report = collect_disk_report(sources_for({}, false));
    EXPECT_EQ(report.timestamp, "08:15:00");
    EXPECT_FALSE(report.is_elevated);
    EXPECT_TRUE(report.disks.empty());
    EXPECT_EQ(report.logs, (std::vector<std::string>{"DiskSensor collection executed at 08:15:00 (Elevated: false)",
                                                     "Enumerated 0 physical disk(s)"}));
}

TEST(DiskReportCollection, OneResultAndOneBlockPerDiskInEnumerationOrder) {
    int builds = 0;
    const auto report = collect_disk_report(sources_for({blank_disk(), usb_disk()}, true, &builds));
    EXPECT_EQ(builds, 1);  // one provider list serves every disk
    ASSERT_EQ(report.disks.size(), 2u);
    ASSERT_EQ(report.logs.size(), 4u);
    EXPECT_EQ(report.logs[0], "DiskSensor collection executed at 08:15:00 (Elevated: true)");
    EXPECT_EQ(report.logs[1], "Enumerated 2 physical disk(s)");
    EXPECT_EQ(report.disks[0].provider_name, "None (Exhausted)");
    EXPECT_EQ(report.disks[1].provider_name, "SAT16");
    EXPECT_EQ(report.disks[1].diagnostic_log.front(), "Starting acquisition for Drive #1: Cypress Disk [Bus: USB]");

    EXPECT_EQ(report.logs[2],
              "\n"
              "================ DISK SENSOR DIAGNOSTIC ================\n"
              "PhysicalDrive: PhysicalDrive0\n"
              "Model: PhysicalDrive0\n"
              "Serial: \n"
              "Firmware: \n"
              "BusType: SCSI\n"
              "VendorId: N/A\n"
              "ProductId: N/A\n"
              "VID: N/A\n"
              "PID: N/A\n"
              "BridgeVendor: N/A\n"
              "BridgeModel: N/A\n"
              "InternalProtocol: Unknown\n"
              "Volumes: N/A\n"
              "CurrentProvider: None (Exhausted)\n"
              "Elevation: true\n"
              "IsAdministrator: true\n"
              "--- Provider Diagnostics (Fallback History) ---\n"
              "FinalHealth: N/A\n"
              "FinalTemperature: N/A\n"
              "========================================================\n");
    EXPECT_EQ(report.logs[3],
              "\n"
              "================ DISK SENSOR DIAGNOSTIC ================\n"
              "PhysicalDrive: PhysicalDrive1\n"
              "Model: Cypress Disk\n"
              "Serial: SN1\n"
              "Firmware: 0100\n"
              "BusType: USB\n"
              "VendorId: Cypress\n"
              "ProductId: Disk\n"
              "VID: 04B4\n"
              "PID: 000A\n"
              "BridgeVendor: Cypress\n"
              "BridgeModel: Cypress USB to ATA/SATA Bridge\n"
              "InternalProtocol: SATA\n"
              "Volumes: D:, E:\n"
              "CurrentProvider: SAT16\n"
              "Elevation: true\n"
              "IsAdministrator: true\n"
              "--- Provider Diagnostics (Fallback History) ---\n"
              "[Provider #1: SAT12]\n"
              "  Result: FAILED\n"
              "  Win32Error: 1117\n"
              "[Provider #2: SAT16]\n"
              "  Result: SUCCESS\n"
              "  Win32Error: 0\n"
              "  SCSIOpCode: 0x85\n"
              "  ATACommand: 0xB0\n"
              "  Feature: 0xD0\n"
              "  DataTransferLength: 512\n"
              "  ScsiStatus: 0x00\n"
              "  SenseKey: 0x0B\n"
              "  ASC: 0x00\n"
              "  ASCQ: 0x1D\n"
              "  InfoCount: 1\n"
              "  AttributeID: 194\n"
              "  RawValue: 36\n"
              "  Temperature: 36.5°C\n"
              "  Detail: SMART READ DATA\n"
              "FinalHealth: 注意\n"
              "FinalTemperature: 36°C\n"
              "========================================================\n");
}

TEST(DiskReportCollection, DriveLetterTexts) {
    EXPECT_EQ(format_drive_letters({'C', 'D'}), (std::vector<std::string>{"C:", "D:"}));
    EXPECT_TRUE(format_drive_letters({}).empty());
}
