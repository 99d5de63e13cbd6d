// Byte layouts of the Windows storage structures that the disk providers send and receive,
// as on 64-bit Windows. Declared here because the mingw headers lack several of them, and so
// that the providers build and read these buffers in portable code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorix::sensors::disk::layout {

// I/O control codes.
inline constexpr uint32_t kIoctlStorageQueryProperty = 0x002D1400;
inline constexpr uint32_t kIoctlAtaPassThrough = 0x0004D02C;
inline constexpr uint32_t kIoctlScsiPassThrough = 0x0004D004;
inline constexpr uint32_t kIoctlScsiPassThroughDirect = 0x0004D014;
inline constexpr uint32_t kIoctlVolumeGetVolumeDiskExtents = 0x00560000;

// STORAGE_PROPERTY_ID values and query types.
inline constexpr uint32_t kStorageDeviceProperty = 0;
inline constexpr uint32_t kStorageAdapterProtocolSpecificProperty = 49;
inline constexpr uint32_t kStorageDeviceProtocolSpecificProperty = 50;
inline constexpr uint32_t kStorageAdapterTemperatureProperty = 51;
inline constexpr uint32_t kStorageDeviceTemperatureProperty = 52;
inline constexpr uint32_t kPropertyStandardQuery = 0;

// STORAGE_PROTOCOL_TYPE / STORAGE_PROTOCOL_NVME_DATA_TYPE.
inline constexpr uint32_t kProtocolTypeNvme = 3;
inline constexpr uint32_t kNvmeDataTypeLogPage = 2;
inline constexpr uint32_t kNvmeLogPageHealthInfo = 2;

// STORAGE_BUS_TYPE values the providers test.
inline constexpr uint32_t kBusTypeScsi = 1;
inline constexpr uint32_t kBusTypeUsb = 7;
inline constexpr uint32_t kBusTypeRaid = 8;
inline constexpr uint32_t kBusTypeSata = 11;
inline constexpr uint32_t kBusTypeNvme = 17;

// ATA_PASS_THROUGH_EX flags, SCSI_IOCTL_DATA_IN.
inline constexpr uint16_t kAtaFlagsDrdyRequired = 0x01;
inline constexpr uint16_t kAtaFlagsDataIn = 0x02;
inline constexpr uint8_t kScsiIoctlDataIn = 1;

// STORAGE_PROPERTY_QUERY (AdditionalParameters is a one-byte array padded to 12 bytes).
struct StoragePropertyQuery {
    uint32_t property_id;
    uint32_t query_type;
    uint8_t additional_parameters[4];
};
static_assert(sizeof(StoragePropertyQuery) == 12);
// Where AdditionalParameters begins: the protocol-specific data follows the first 8 bytes.
inline constexpr std::size_t kPropertyQueryHeaderSize = offsetof(StoragePropertyQuery, additional_parameters);
static_assert(kPropertyQueryHeaderSize == 8);

// STORAGE_TEMPERATURE_INFO.
struct StorageTemperatureInfo {
    uint16_t index;
    int16_t temperature;  // °C
    int16_t over_threshold;
    int16_t under_threshold;
    uint8_t over_threshold_changable;
    uint8_t under_threshold_changable;
    uint8_t event_generated;
    uint8_t reserved0;
    uint32_t reserved1;
};
static_assert(sizeof(StorageTemperatureInfo) == 16);
static_assert(offsetof(StorageTemperatureInfo, temperature) == 2);
static_assert(offsetof(StorageTemperatureInfo, reserved1) == 12);

// STORAGE_TEMPERATURE_DATA_DESCRIPTOR with its first TemperatureInfo entry.
struct StorageTemperatureDataDescriptor {
    uint32_t version;
    uint32_t size;
    int16_t critical_temperature;
    int16_t warning_temperature;
    uint16_t info_count;
    uint8_t reserved0[2];
    uint32_t reserved1[2];
    StorageTemperatureInfo temperature_info[1];
};
static_assert(offsetof(StorageTemperatureDataDescriptor, critical_temperature) == 8);
static_assert(offsetof(StorageTemperatureDataDescriptor, info_count) == 12);
static_assert(offsetof(StorageTemperatureDataDescriptor, temperature_info) == 24);
static_assert(sizeof(StorageTemperatureDataDescriptor) == 40);
// The reply sizes from which InfoCount and the first temperature may be read.
inline constexpr std::size_t kTemperatureInfoCountEnd = 24;
inline constexpr std::size_t kFirstTemperatureEnd = 40;
inline constexpr std::size_t kTemperatureReplySize = 512;

// STORAGE_PROTOCOL_SPECIFIC_DATA.
struct StorageProtocolSpecificData {
    uint32_t protocol_type;
    uint32_t data_type;
    uint32_t protocol_data_request_value;
    uint32_t protocol_data_request_sub_value;
    uint32_t protocol_data_offset;  // counted from the start of this structure
    uint32_t protocol_data_length;
    uint32_t fixed_protocol_return_data;
    uint32_t protocol_data_request_sub_value2;
    uint32_t protocol_data_request_sub_value3;
    uint32_t protocol_data_request_sub_value4;
};
static_assert(sizeof(StorageProtocolSpecificData) == 40);
static_assert(offsetof(StorageProtocolSpecificData, protocol_data_offset) == 16);
static_assert(offsetof(StorageProtocolSpecificData, fixed_protocol_return_data) == 24);
// The NVMe log query buffer: query header, protocol data, then the 4096-byte page area.
inline constexpr std::size_t kNvmeQueryPageOffset = kPropertyQueryHeaderSize + sizeof(StorageProtocolSpecificData);
inline constexpr std::size_t kNvmeQueryPageLength = 4096;
inline constexpr std::size_t kNvmeQueryBufferSize = kNvmeQueryPageOffset + kNvmeQueryPageLength;
static_assert(kNvmeQueryPageOffset == 48 && kNvmeQueryBufferSize == 4144);

// ATA_PASS_THROUGH_EX, 64-bit.
struct AtaPassThroughEx {
    uint16_t length;
    uint16_t ata_flags;
    uint8_t path_id;
    uint8_t target_id;
    uint8_t lun;
    uint8_t reserved_as_uchar;
    uint32_t data_transfer_length;
    uint32_t time_out_value;
    uint32_t reserved_as_ulong;
    uint64_t data_buffer_offset;  // ULONG_PTR
    uint8_t previous_task_file[8];
    uint8_t current_task_file[8];
};
static_assert(sizeof(AtaPassThroughEx) == 48);
static_assert(offsetof(AtaPassThroughEx, data_transfer_length) == 8);
static_assert(offsetof(AtaPassThroughEx, data_buffer_offset) == 24);
static_assert(offsetof(AtaPassThroughEx, previous_task_file) == 32);
static_assert(offsetof(AtaPassThroughEx, current_task_file) == 40);

// SCSI_PASS_THROUGH, 64-bit: the data lies in the same buffer at data_buffer_offset.
struct ScsiPassThrough {
    uint16_t length;
    uint8_t scsi_status;
    uint8_t path_id;
    uint8_t target_id;
    uint8_t lun;
    uint8_t cdb_length;
    uint8_t sense_info_length;
    uint8_t data_in;
    uint32_t data_transfer_length;
    uint32_t time_out_value;
    uint64_t data_buffer_offset;  // ULONG_PTR
    uint32_t sense_info_offset;
    uint8_t cdb[16];
};
static_assert(sizeof(ScsiPassThrough) == 56);
static_assert(offsetof(ScsiPassThrough, scsi_status) == 2);
static_assert(offsetof(ScsiPassThrough, data_in) == 8);
static_assert(offsetof(ScsiPassThrough, data_transfer_length) == 12);
static_assert(offsetof(ScsiPassThrough, time_out_value) == 16);
static_assert(offsetof(ScsiPassThrough, data_buffer_offset) == 24);
static_assert(offsetof(ScsiPassThrough, sense_info_offset) == 32);
static_assert(offsetof(ScsiPassThrough, cdb) == 36);

// SCSI_PASS_THROUGH_DIRECT, 64-bit: the data goes to the address in data_buffer.
struct ScsiPassThroughDirect {
    uint16_t length;
    uint8_t scsi_status;
    uint8_t path_id;
    uint8_t target_id;
    uint8_t lun;
    uint8_t cdb_length;
    uint8_t sense_info_length;
    uint8_t data_in;
    uint32_t data_transfer_length;
    uint32_t time_out_value;
    uint64_t data_buffer;  // PVOID
    uint32_t sense_info_offset;
    uint8_t cdb[16];
};
static_assert(sizeof(ScsiPassThroughDirect) == 56);
static_assert(offsetof(ScsiPassThroughDirect, data_buffer) == 24);
static_assert(offsetof(ScsiPassThroughDirect, cdb) == 36);

inline constexpr std::size_t kSenseAreaSize = 32;
inline constexpr std::size_t kSenseOffset = sizeof(ScsiPassThrough);                  // 56
inline constexpr std::size_t kScsiDirectRequestSize = kSenseOffset + kSenseAreaSize;  // 88
inline constexpr std::size_t kScsiBufferedDataOffset = kScsiDirectRequestSize;        // 88
inline constexpr std::size_t kScsiBufferedRequestSize = kScsiBufferedDataOffset + 512;  // 600
inline constexpr std::size_t kAtaRequestSize = sizeof(AtaPassThroughEx) + 512;          // 560

}  // namespace vorix::sensors::disk::layout
