// The disk code's own structure layouts against the Windows headers, and the Win32 adapters
// against the system (under Wine: \\.\PhysicalDrive0 answers only the device descriptor).
#include "sensors/disk/device_io.h"
#include "sensors/disk/enumeration/drive_filter.h"
#include "sensors/disk/enumeration/usb_bridge.h"
#include "sensors/disk/storage_layout.h"

#include <windows.h>
#include <winioctl.h>
#include <ntddscsi.h>
#include <nvme.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace layout = vorix::sensors::disk::layout;
namespace device = vorix::sensors::disk::device;
namespace enumeration = vorix::sensors::disk::enumeration;

#define SAME_FIELD(ours, field_ours, theirs, field_theirs)                       \
    static_assert(offsetof(ours, field_ours) == offsetof(theirs, field_theirs)); \
    static_assert(sizeof(ours::field_ours) == sizeof(theirs::field_theirs))

static_assert(sizeof(layout::AtaPassThroughEx) == sizeof(ATA_PASS_THROUGH_EX));
SAME_FIELD(layout::AtaPassThroughEx, ata_flags, ATA_PASS_THROUGH_EX, AtaFlags);
SAME_FIELD(layout::AtaPassThroughEx, data_transfer_length, ATA_PASS_THROUGH_EX, DataTransferLength);
SAME_FIELD(layout::AtaPassThroughEx, time_out_value, ATA_PASS_THROUGH_EX, TimeOutValue);
SAME_FIELD(layout::AtaPassThroughEx, data_buffer_offset, ATA_PASS_THROUGH_EX, DataBufferOffset);
SAME_FIELD(layout::AtaPassThroughEx, previous_task_file, ATA_PASS_THROUGH_EX, PreviousTaskFile);
SAME_FIELD(layout::AtaPassThroughEx, current_task_file, ATA_PASS_THROUGH_EX, CurrentTaskFile);

static_assert(sizeof(layout::ScsiPassThrough) == sizeof(SCSI_PASS_THROUGH));
SAME_FIELD(layout::ScsiPassThrough, scsi_status, SCSI_PASS_THROUGH, ScsiStatus);
SAME_FIELD(layout::ScsiPassThrough, cdb_length, SCSI_PASS_THROUGH, CdbLength);
SAME_FIELD(layout::ScsiPassThrough, sense_info_length, SCSI_PASS_THROUGH, SenseInfoLength);
SAME_FIELD(layout::ScsiPassThrough, data_in, SCSI_PASS_THROUGH, DataIn);
SAME_FIELD(layout::ScsiPassThrough, data_transfer_length, SCSI_PASS_THROUGH, DataTransferLength);
SAME_FIELD(layout::ScsiPassThrough, time_out_value, SCSI_PASS_THROUGH, TimeOutValue);
SAME_FIELD(layout::ScsiPassThrough, data_buffer_offset, SCSI_PASS_THROUGH, DataBufferOffset);
SAME_FIELD(layout::ScsiPassThrough, sense_info_offset, SCSI_PASS_THROUGH, SenseInfoOffset);
SAME_FIELD(layout::ScsiPassThrough, cdb, SCSI_PASS_THROUGH, Cdb);

static_assert(sizeof(layout::ScsiPassThroughDirect) == sizeof(SCSI_PASS_THROUGH_DIRECT));
SAME_FIELD(layout::ScsiPassThroughDirect, data_transfer_length, SCSI_PASS_THROUGH_DIRECT, DataTransferLength);
SAME_FIELD(layout::ScsiPassThroughDirect, data_buffer, SCSI_PASS_THROUGH_DIRECT, DataBuffer);
SAME_FIELD(layout::ScsiPassThroughDirect, sense_info_offset, SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset);
SAME_FIELD(layout::ScsiPassThroughDirect, cdb, SCSI_PASS_THROUGH_DIRECT, Cdb);

static_assert(sizeof(layout::StoragePropertyQuery) == sizeof(STORAGE_PROPERTY_QUERY));
static_assert(layout::kPropertyQueryHeaderSize == offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters));
static_assert(sizeof(layout::StorageProtocolSpecificData) == sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA));
SAME_FIELD(layout::StorageProtocolSpecificData, protocol_data_offset, STORAGE_PROTOCOL_SPECIFIC_DATA,
           ProtocolDataOffset);
SAME_FIELD(layout::StorageProtocolSpecificData, protocol_data_request_sub_value4, STORAGE_PROTOCOL_SPECIFIC_DATA,
           ProtocolDataRequestSubValue4);

static_assert(layout::kIoctlStorageQueryProperty == IOCTL_STORAGE_QUERY_PROPERTY);
static_assert(layout::kIoctlAtaPassThrough == IOCTL_ATA_PASS_THROUGH);
static_assert(layout::kIoctlScsiPassThrough == IOCTL_SCSI_PASS_THROUGH);
static_assert(layout::kIoctlScsiPassThroughDirect == IOCTL_SCSI_PASS_THROUGH_DIRECT);
static_assert(layout::kIoctlVolumeGetVolumeDiskExtents == IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS);
static_assert(layout::kStorageAdapterProtocolSpecificProperty == StorageAdapterProtocolSpecificProperty);
static_assert(layout::kStorageDeviceProtocolSpecificProperty == StorageDeviceProtocolSpecificProperty);
static_assert(layout::kStorageAdapterTemperatureProperty == StorageAdapterTemperatureProperty);
static_assert(layout::kStorageDeviceTemperatureProperty == StorageDeviceTemperatureProperty);
static_assert(layout::kProtocolTypeNvme == ProtocolTypeNvme);
static_assert(layout::kNvmeDataTypeLogPage == NVMeDataTypeLogPage);
static_assert(layout::kBusTypeUsb == BusTypeUsb && layout::kBusTypeSata == BusTypeSata &&
              layout::kBusTypeNvme == BusTypeNvme);
static_assert(device::kGenericRead == GENERIC_READ && device::kGenericWrite == GENERIC_WRITE);
static_assert(layout::kAtaFlagsDrdyRequired == ATA_FLAGS_DRDY_REQUIRED && layout::kAtaFlagsDataIn == ATA_FLAGS_DATA_IN);
static_assert(layout::kScsiIoctlDataIn == SCSI_IOCTL_DATA_IN);
static_assert(layout::kPropertyStandardQuery == PropertyStandardQuery);
static_assert(layout::kNvmeLogPageHealthInfo == NVME_LOG_PAGE_HEALTH_INFO);
SAME_FIELD(layout::AtaPassThroughEx, length, ATA_PASS_THROUGH_EX, Length);
SAME_FIELD(layout::ScsiPassThrough, length, SCSI_PASS_THROUGH, Length);
SAME_FIELD(layout::ScsiPassThrough, path_id, SCSI_PASS_THROUGH, PathId);
SAME_FIELD(layout::ScsiPassThroughDirect, scsi_status, SCSI_PASS_THROUGH_DIRECT, ScsiStatus);
SAME_FIELD(layout::ScsiPassThroughDirect, cdb_length, SCSI_PASS_THROUGH_DIRECT, CdbLength);
SAME_FIELD(layout::ScsiPassThroughDirect, sense_info_length, SCSI_PASS_THROUGH_DIRECT, SenseInfoLength);
SAME_FIELD(layout::ScsiPassThroughDirect, data_in, SCSI_PASS_THROUGH_DIRECT, DataIn);
SAME_FIELD(layout::ScsiPassThroughDirect, time_out_value, SCSI_PASS_THROUGH_DIRECT, TimeOutValue);
SAME_FIELD(layout::StoragePropertyQuery, property_id, STORAGE_PROPERTY_QUERY, PropertyId);
SAME_FIELD(layout::StoragePropertyQuery, query_type, STORAGE_PROPERTY_QUERY, QueryType);
SAME_FIELD(layout::StorageProtocolSpecificData, protocol_type, STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolType);
SAME_FIELD(layout::StorageProtocolSpecificData, data_type, STORAGE_PROTOCOL_SPECIFIC_DATA, DataType);
SAME_FIELD(layout::StorageProtocolSpecificData, protocol_data_request_value, STORAGE_PROTOCOL_SPECIFIC_DATA,
           ProtocolDataRequestValue);
SAME_FIELD(layout::StorageProtocolSpecificData, protocol_data_request_sub_value, STORAGE_PROTOCOL_SPECIFIC_DATA,
           ProtocolDataRequestSubValue);
SAME_FIELD(layout::StorageProtocolSpecificData, protocol_data_length, STORAGE_PROTOCOL_SPECIFIC_DATA,
           ProtocolDataLength);

TEST(DiskWin32, PhysicalDriveOpensAndAnswersTheDescriptorQuery) {
    auto opened = device::open_with_fallback(device::system_device_opener(), R"(\\.\PhysicalDrive0)");
    ASSERT_NE(opened.device, nullptr) << opened.last_error;

    layout::StoragePropertyQuery q{layout::kStorageDeviceProperty, layout::kPropertyStandardQuery, {}};
    std::vector<uint8_t> out(1024, 0);
    const auto desc = opened.device->io_control(layout::kIoctlStorageQueryProperty,
                                                {reinterpret_cast<const uint8_t*>(&q), sizeof q}, out);
    ASSERT_TRUE(desc.ok) << desc.last_error;
    EXPECT_GE(device::clamp_returned(desc, out.size()), 8u);

    q.property_id = layout::kStorageDeviceTemperatureProperty;
    std::vector<uint8_t> temp(layout::kTemperatureReplySize, 0);
    const auto t = opened.device->io_control(layout::kIoctlStorageQueryProperty,
                                             {reinterpret_cast<const uint8_t*>(&q), sizeof q}, temp);
    if (!t.ok) {
        EXPECT_NE(t.last_error, 0u);
    }
}

TEST(DiskWin32, MissingDriveFailsWithItsError) {
    const auto r = device::open_with_fallback(device::system_device_opener(), R"(\\.\PhysicalDrive15)");
    EXPECT_EQ(r.device, nullptr);
    EXPECT_NE(r.last_error, 0u);
}

TEST(DiskWin32, BridgeWalkAndDriveFilterRunAgainstTheSystem) {
    // No USB bridge stands in front of the emulated drive.
    EXPECT_EQ(enumeration::identify_usb_bridge(0).vendor, std::nullopt);
    EXPECT_EQ(enumeration::identify_usb_bridge(15), enumeration::UsbBridgeInfo{});

    bool found_empty_letter = false;
    for (char l = 'A'; l <= 'Z'; ++l) {
        const wchar_t root[] = {static_cast<wchar_t>(l), L':', L'\\', 0};
        if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) {
            EXPECT_TRUE(enumeration::is_excluded_drive(l)) << l;
            found_empty_letter = true;
        }
    }
    EXPECT_TRUE(found_empty_letter);
    (void)enumeration::is_excluded_drive('C');  // every call path runs on a real volume
}
