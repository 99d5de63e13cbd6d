// What the disk-provider tests share: one fake drive at the test disks' path read through a
// provider, the records of pass-through commands, and the check that a record carries no
// command fields.
#pragma once

#include "sensors/disk/records.h"
#include "support/fake_disk.h"
#include "support/provider_disks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vorix::test {

// One fake drive at the path of provider_disk(), read through `Provider`.
template <class Provider>
struct ProviderRun {
    FakeDisks disks;
    FakeDisk& disk = disks.add(kProviderDiskPath);

    // The read must succeed and leave no handle open.
    sensors::disk::DiskHealthData read(const sensors::disk::PhysicalDiskInfo& d) {
        auto r = Provider(disks).read(d);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(disk.open_handles(), 0);
        return r.ok() ? r.value() : sensors::disk::DiskHealthData{};
    }
};

// The record of a SCSI pass-through command moving 512 bytes.
inline sensors::disk::ProviderDiagnostic pass_through_record(std::string name, std::string result, uint8_t op_code,
                                                             std::optional<uint8_t> status, uint32_t win32,
                                                             std::optional<uint8_t> key, std::optional<uint8_t> asc,
                                                             std::optional<uint8_t> ascq, std::string detail) {
    sensors::disk::ProviderDiagnostic d;
    d.provider_name = std::move(name);
    d.result = std::move(result);
    d.win32_error = win32;
    d.scsi_op_code = op_code;
    d.data_transfer_length = 512;
    d.scsi_status = status;
    d.sense_key = key;
    d.asc = asc;
    d.ascq = ascq;
    d.detail = std::move(detail);
    return d;
}

// A property or log query's record: none of the command fields are set.
inline void expect_no_command_fields(const sensors::disk::ProviderDiagnostic& d) {
    EXPECT_FALSE(d.scsi_op_code || d.ata_command || d.feature || d.data_transfer_length || d.scsi_status ||
                 d.sense_key || d.asc || d.ascq || d.attribute_id);
}

}  // namespace vorix::test
