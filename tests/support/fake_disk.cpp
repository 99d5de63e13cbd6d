#include "support/fake_disk.h"

#include "sensors/disk/storage_layout.h"

#include <algorithm>
#include <cstring>

namespace vorix::test {

namespace device = sensors::disk::device;
namespace layout = sensors::disk::layout;

std::vector<uint8_t> le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
std::vector<uint8_t> le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

FakeReply FakeReply::failure(uint32_t error) {
    FakeReply r;
    r.ok = false;
    r.last_error = error;
    r.bytes_returned = 0;
    return r;
}

FakeReply FakeReply::bytes(std::vector<uint8_t> out, std::optional<uint32_t> returned) {
    FakeReply r;
    r.patches.emplace_back(0, std::move(out));
    r.bytes_returned = returned;
    return r;
}

FakeReply& FakeReply::patch(std::size_t offset, std::vector<uint8_t> data) {
    patches.emplace_back(offset, std::move(data));
    return *this;
}

FakeReply& FakeReply::returned(uint32_t count) {
    bytes_returned = count;
    return *this;
}

FakeReply& FakeReply::error_after_success(uint32_t error) {
    last_error = error;
    return *this;
}

FakeDisk& FakeDisk::refuse_open(uint32_t access, uint32_t error) {
    refused_[access] = error;
    return *this;
}

FakeDisk& FakeDisk::on(uint32_t code, std::vector<InputMatch> match, FakeReply reply) {
    rules_.push_back({code, std::move(match), std::move(reply)});
    return *this;
}

FakeDisk& FakeDisk::otherwise(FakeReply reply) {
    default_ = std::move(reply);
    return *this;
}

std::size_t FakeDisk::calls_with(uint32_t code) const {
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [code](const Call& c) { return c.code == code; }));
}

device::IoResult FakeDisk::answer(uint32_t access, uint32_t code, std::span<const uint8_t> in,
                                  std::span<uint8_t> out) {
    // The input is copied first: callers may pass one buffer as input and output.
    std::vector<uint8_t> input(in.begin(), in.end());
    calls_.push_back({code, input, out.size(), access});

    const FakeReply* reply = &default_;
    for (const auto& rule : rules_) {
        if (rule.code != code) continue;
        const bool matches = std::all_of(rule.match.begin(), rule.match.end(), [&](const InputMatch& m) {
            return m.offset + m.bytes.size() <= input.size() &&
                   std::equal(m.bytes.begin(), m.bytes.end(), input.begin() + static_cast<std::ptrdiff_t>(m.offset));
        });
        if (matches) {
            reply = &rule.reply;
            break;
        }
    }

    if (reply->ok) {
        for (const auto& [offset, data] : reply->patches) {
            if (offset >= out.size()) continue;
            const std::size_t n = std::min(data.size(), out.size() - offset);
            std::memcpy(out.data() + offset, data.data(), n);
        }
        if (code == layout::kIoctlScsiPassThroughDirect && !reply->direct_data.empty() &&
            input.size() >= sizeof(layout::ScsiPassThroughDirect)) {
            uint64_t address = 0;
            uint32_t length = 0;
            std::memcpy(&address, input.data() + offsetof(layout::ScsiPassThroughDirect, data_buffer), 8);
            std::memcpy(&length, input.data() + offsetof(layout::ScsiPassThroughDirect, data_transfer_length), 4);
            if (address != 0)
                std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), reply->direct_data.data(),
                            std::min<std::size_t>(length, reply->direct_data.size()));
        }
    }
    device::IoResult r;
    r.ok = reply->ok;
    r.last_error = reply->last_error;
    r.bytes_returned = reply->bytes_returned.value_or(reply->ok ? static_cast<uint32_t>(out.size()) : 0);
    return r;
}

namespace {

class FakeHandle final : public device::Device {
public:
    FakeHandle(FakeDisk& disk, uint32_t access, int& open_handles)
        : disk_(disk), access_(access), open_handles_(open_handles) {
        ++open_handles_;
    }
    ~FakeHandle() override { --open_handles_; }

    device::IoResult io_control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) override {
        return disk_.answer(access_, code, in, out);
    }

private:
    FakeDisk& disk_;
    uint32_t access_;
    int& open_handles_;
};

}  // namespace

FakeDisk& FakeDisks::add(const std::string& path) { return disks_[path]; }

device::OpenResult FakeDisks::open(std::string_view path, uint32_t desired_access) {
    const auto it = disks_.find(path);
    if (it == disks_.end()) return {nullptr, device::kErrorFileNotFound};
    FakeDisk& disk = it->second;
    disk.open_attempts_.push_back(desired_access);
    if (const auto r = disk.refused_.find(desired_access); r != disk.refused_.end()) return {nullptr, r->second};
    return {std::make_unique<FakeHandle>(disk, desired_access, disk.open_handles_), 0};
}

std::vector<InputMatch> property_is(uint32_t property_id) { return {{0, le32(property_id)}}; }

FakeReply temperature_reply(int16_t celsius, uint16_t info_count, uint16_t index, uint32_t returned) {
    FakeReply r;
    r.patch(0, le32(1)).patch(4, le32(40));
    r.patch(offsetof(layout::StorageTemperatureDataDescriptor, info_count), le16(info_count));
    r.patch(offsetof(layout::StorageTemperatureDataDescriptor, temperature_info), le16(index));
    r.patch(offsetof(layout::StorageTemperatureDataDescriptor, temperature_info) + 2,
            le16(static_cast<uint16_t>(celsius)));
    r.bytes_returned = returned;
    return r;
}

FakeReply nvme_log_reply(const std::vector<uint8_t>& page, uint32_t data_offset) {
    // STORAGE_PROTOCOL_DATA_DESCRIPTOR: Version and Size, then the protocol data naming where
    // the page lies (counted from byte 8) and its length; the reply ends with the page.
    const std::size_t page_at = 8 + data_offset;
    FakeReply r;
    r.patch(0, le32(48)).patch(4, le32(48));
    r.patch(24, le32(data_offset)).patch(28, le32(static_cast<uint32_t>(page.size())));
    r.patch(page_at, page);
    r.returned(static_cast<uint32_t>(page_at + page.size()));
    return r;
}

FakeReply descriptor_reply(const DescriptorFields& f, uint32_t returned) {
    std::vector<uint8_t> out(1024, 0);
    auto put32 = [&out](std::size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    put32(0, 1);
    put32(4, 1024);
    out[10] = f.removable ? 1 : 0;
    std::size_t next = 64;
    auto text = [&](std::size_t field, const std::string& value) {
        if (value.empty()) return;
        put32(field, static_cast<uint32_t>(next));
        std::memcpy(out.data() + next, value.data(), value.size());
        next += value.size() + 1;
    };
    text(12, f.vendor);
    text(16, f.product);
    text(20, f.revision);
    text(24, f.serial);
    put32(28, f.bus_type);
    return FakeReply::bytes(std::move(out), returned);
}

FakeReply extents_reply(uint32_t first_disk, uint32_t count, uint32_t returned) {
    std::vector<uint8_t> out = le32(count);
    out.resize(8, 0);
    const auto disk = le32(first_disk);
    out.insert(out.end(), disk.begin(), disk.end());
    return FakeReply::bytes(std::move(out), returned);
}

FakeVolumes& FakeVolumes::add(char letter, std::u16string label, uint32_t type, std::u16string device) {
    volumes_[letter] = Volume{std::move(label), type, std::move(device)};
    return *this;
}

uint32_t FakeVolumes::drive_type(char letter) {
    const auto it = volumes_.find(letter);
    return it == volumes_.end() ? 1 : it->second.type;
}

bool FakeVolumes::volume_label(char letter, std::span<char16_t, 260> label) {
    const auto it = volumes_.find(letter);
    if (it == volumes_.end()) return false;
    std::copy_n(it->second.label.begin(), std::min<std::size_t>(it->second.label.size(), label.size()), label.begin());
    return true;
}

uint32_t FakeVolumes::dos_device(char letter, std::span<char16_t, 1024> target) {
    const auto it = volumes_.find(letter);
    if (it == volumes_.end()) return 0;
    const auto& d = it->second.device;
    std::copy_n(d.begin(), std::min<std::size_t>(d.size(), target.size()), target.begin());
    return static_cast<uint32_t>(d.size() + 2);
}

void FakeDeviceTree::chain(uint32_t disk_number, const std::vector<std::u16string>& ancestor_ids) {
    Node node = 100 * (disk_number + 1);
    disk_nodes[disk_number] = node;
    for (std::size_t i = 0; i < ancestor_ids.size(); ++i) {
        const Node up = node + 1;
        parents[node] = up;
        if (!ancestor_ids[i].empty()) ids[up] = ancestor_ids[i];
        node = up;
    }
}

std::optional<FakeDeviceTree::Node> FakeDeviceTree::disk_node(uint32_t disk_number) {
    const auto it = disk_nodes.find(disk_number);
    if (it == disk_nodes.end()) return std::nullopt;
    return it->second;
}

std::optional<FakeDeviceTree::Node> FakeDeviceTree::parent(Node node) {
    const auto it = parents.find(node);
    if (it == parents.end()) return std::nullopt;
    return it->second;
}

bool FakeDeviceTree::device_id(Node node, std::span<char16_t, 512> buffer) {
    const auto it = ids.find(node);
    if (it == ids.end()) return false;
    std::copy_n(it->second.begin(), std::min<std::size_t>(it->second.size(), buffer.size()), buffer.begin());
    return true;
}

FakeReply direct_pass_through_reply(uint8_t status, std::vector<uint8_t> data, std::vector<uint8_t> sense) {
    FakeReply r;
    r.patch(offsetof(layout::ScsiPassThroughDirect, scsi_status), {status}).patch(layout::kSenseOffset, std::move(sense));
    r.direct_data = std::move(data);
    return r;
}

FakeReply buffered_pass_through_reply(uint8_t status, std::vector<uint8_t> data, std::vector<uint8_t> sense) {
    FakeReply r;
    r.patch(offsetof(layout::ScsiPassThrough, scsi_status), {status})
        .patch(layout::kSenseOffset, std::move(sense))
        .patch(layout::kScsiBufferedDataOffset, std::move(data));
    return r;
}

std::vector<uint8_t> fixed_sense(uint8_t key, uint8_t asc, uint8_t ascq) {
    std::vector<uint8_t> s(18, 0);
    s[0] = 0x70;
    s[2] = key;
    s[7] = 10;  // additional sense length
    s[12] = asc;
    s[13] = ascq;
    return s;
}

std::vector<uint8_t> descriptor_sense(uint8_t key, uint8_t asc, uint8_t ascq) { return {0x72, key, asc, ascq, 0, 0, 0, 0}; }

}  // namespace vorix::test
