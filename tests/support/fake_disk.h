// A fake of the system's physical drives for provider tests: each path answers device I/O
// controls from recorded replies chosen by control code and input bytes.
#pragma once

#include "sensors/disk/device_io.h"
#include "sensors/disk/enumeration/drive_filter.h"
#include "sensors/disk/enumeration/usb_bridge.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorix::test {

std::vector<uint8_t> le16(uint16_t v);
std::vector<uint8_t> le32(uint32_t v);

struct FakeReply {
    bool ok = true;
    uint32_t last_error = 0;
    // Reported byte count; by default the output buffer's size.
    std::optional<uint32_t> bytes_returned;
    // Bytes written into the output buffer at their offsets (clipped to it); other bytes keep
    // what the caller put there, as with a real driver.
    std::vector<std::pair<std::size_t, std::vector<uint8_t>>> patches;
    // For IOCTL_SCSI_PASS_THROUGH_DIRECT: bytes copied to the request's DataBuffer address
    // (at most DataTransferLength).
    std::vector<uint8_t> direct_data;

    static FakeReply failure(uint32_t error);
    static FakeReply bytes(std::vector<uint8_t> out, std::optional<uint32_t> returned = std::nullopt);
    FakeReply& patch(std::size_t offset, std::vector<uint8_t> data);
    FakeReply& returned(uint32_t count);
    FakeReply& error_after_success(uint32_t error);
};

// Input bytes a rule requires at an offset.
struct InputMatch {
    std::size_t offset;
    std::vector<uint8_t> bytes;
};

class FakeDisk {
public:
    struct Call {
        uint32_t code;
        std::vector<uint8_t> input;
        std::size_t out_size;
        uint32_t access;  // the access mode of the handle used
    };

    // Opens with this access mode fail with `error` (say kErrorAccessDenied).
    FakeDisk& refuse_open(uint32_t access, uint32_t error);
    // Replies in insertion order: the first rule whose code and input match answers.
    FakeDisk& on(uint32_t code, std::vector<InputMatch> match, FakeReply reply);
    FakeDisk& on(uint32_t code, FakeReply reply) { return on(code, {}, std::move(reply)); }
    // The reply when no rule matches (by default a failure with ERROR_INVALID_FUNCTION).
    FakeDisk& otherwise(FakeReply reply);

    const std::vector<Call>& calls() const { return calls_; }
    std::size_t calls_with(uint32_t code) const;
    const std::vector<uint32_t>& open_attempts() const { return open_attempts_; }
    int open_handles() const { return open_handles_; }

    // What a handle opened with `access` gets for one control call.
    sensors::disk::device::IoResult answer(uint32_t access, uint32_t code, std::span<const uint8_t> in,
                                           std::span<uint8_t> out);

private:
    friend class FakeDisks;
    struct Rule {
        uint32_t code;
        std::vector<InputMatch> match;
        FakeReply reply;
    };
    std::map<uint32_t, uint32_t> refused_;
    std::vector<Rule> rules_;
    FakeReply default_ = FakeReply::failure(sensors::disk::device::kErrorInvalidFunction);
    std::vector<Call> calls_;
    std::vector<uint32_t> open_attempts_;
    int open_handles_ = 0;
};

// The opener the providers get in tests. Paths that were not added fail to open with
// ERROR_FILE_NOT_FOUND.
class FakeDisks final : public sensors::disk::device::DeviceOpener {
public:
    FakeDisk& add(const std::string& path);
    FakeDisk& at(const std::string& path) { return disks_.at(path); }
    sensors::disk::device::OpenResult open(std::string_view path, uint32_t desired_access) override;

private:
    std::map<std::string, FakeDisk, std::less<>> disks_;
};

// ---- recorded replies of the storage queries

// Matches a STORAGE_PROPERTY_QUERY (or the protocol query) by its PropertyId.
std::vector<InputMatch> property_is(uint32_t property_id);
// STORAGE_TEMPERATURE_DATA_DESCRIPTOR with one entry; `returned` defaults to 40 bytes.
FakeReply temperature_reply(int16_t celsius, uint16_t info_count = 1, uint16_t index = 0,
                            uint32_t returned = 40);
// The protocol-specific query's reply as Windows gives it: the page at byte 8 + `data_offset`
// (48 by default) of the 4144-byte buffer, the bytes returned ending with it.
FakeReply nvme_log_reply(const std::vector<uint8_t>& page, uint32_t data_offset = 40);

// ---- enumeration: device descriptors, volume extents, volumes and the device tree

struct DescriptorFields {
    std::string vendor;
    std::string product;
    std::string revision;
    std::string serial;
    uint32_t bus_type = 0;
    bool removable = false;
};
// STORAGE_DEVICE_DESCRIPTOR in the 1024-byte buffer, texts after the fixed part (an empty text
// gets offset 0).
FakeReply descriptor_reply(const DescriptorFields& fields, uint32_t returned = 1024);
// VOLUME_DISK_EXTENTS with `count` extents, the first on `first_disk`.
FakeReply extents_reply(uint32_t first_disk, uint32_t count = 1, uint32_t returned = 32);

// Lettered volumes: a letter not added has no volume (DRIVE_NO_ROOT_DIR).
class FakeVolumes final : public sensors::disk::enumeration::VolumeQueries {
public:
    FakeVolumes& add(char letter, std::u16string label = u"", uint32_t type = 3,
                     std::u16string device = u"\\Device\\HarddiskVolume1");
    uint32_t drive_type(char letter) override;
    bool volume_label(char letter, std::span<char16_t, 260> label) override;
    uint32_t dos_device(char letter, std::span<char16_t, 1024> target) override;

private:
    struct Volume {
        std::u16string label;
        uint32_t type;
        std::u16string device;
    };
    std::map<char, Volume> volumes_;
};

// Disk nodes by disk number, parents and readable ids.
class FakeDeviceTree final : public sensors::disk::enumeration::DeviceTree {
public:
    std::map<uint32_t, Node> disk_nodes;
    std::map<Node, Node> parents;
    std::map<Node, std::u16string> ids;

    // Disk `disk_number` at node 100 * (disk_number + 1) with a chain of ancestors above it.
    void chain(uint32_t disk_number, const std::vector<std::u16string>& ancestor_ids);

    std::optional<Node> disk_node(uint32_t disk_number) override;
    std::optional<Node> parent(Node node) override;
    bool device_id(Node node, std::span<char16_t, 512> buffer) override;
};

// ---- recorded replies of SCSI pass-through (status at byte 2, sense area at byte 56)

// SCSI_PASS_THROUGH_DIRECT: `data` lands in the request's data buffer.
FakeReply direct_pass_through_reply(uint8_t status, std::vector<uint8_t> data = {}, std::vector<uint8_t> sense = {});
// SCSI_PASS_THROUGH: `data` lands in the request's data area at byte 88.
FakeReply buffered_pass_through_reply(uint8_t status, std::vector<uint8_t> data = {},
                                      std::vector<uint8_t> sense = {});
// Sense data in the fixed (70h) and descriptor (72h) formats.
std::vector<uint8_t> fixed_sense(uint8_t key, uint8_t asc, uint8_t ascq);
std::vector<uint8_t> descriptor_sense(uint8_t key, uint8_t asc, uint8_t ascq);

}  // namespace vorix::test
