// Runs the five disk providers against a device whose every reply comes from the input: call
// outcome, error, claimed byte count (often beyond the buffer) and the bytes written, including
// the data that a direct pass-through writes through its pointer. The reads must stay inside
// their buffers and keep their promises about what they return.
#include "sensors/disk/device_io.h"
#include "sensors/disk/providers/ata_smart.h"
#include "sensors/disk/providers/nvme_multi.h"
#include "sensors/disk/providers/usb_nvme.h"
#include "sensors/disk/providers/usb_sat.h"
#include "sensors/disk/providers/windows_storage.h"
#include "sensors/disk/storage_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

using namespace vorix::sensors::disk;
namespace device = vorix::sensors::disk::device;
namespace layout = vorix::sensors::disk::layout;

namespace {

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    std::span<const uint8_t> take(std::size_t n) {
        n = std::min(n, size_ - pos_);
        std::span<const uint8_t> s(data_ + pos_, n);
        pos_ += n;
        return s;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class FuzzDevice final : public device::Device {
public:
    explicit FuzzDevice(Input& in) : in_(in) {}
    device::IoResult io_control(uint32_t code, std::span<const uint8_t> request, std::span<uint8_t> out) override {
        // Requests may share their buffer with the reply: read the data pointer before writing.
        layout::ScsiPassThroughDirect h{};
        const bool direct = code == layout::kIoctlScsiPassThroughDirect && request.size() >= sizeof h;
        if (direct) std::memcpy(&h, request.data(), sizeof h);

        device::IoResult r;
        const uint8_t flags = in_.byte();
        r.ok = (flags & 1) != 0;
        r.last_error = in_.u32();
        r.bytes_returned = (flags & 2) ? in_.u32() : static_cast<uint32_t>(out.size());
        const std::size_t offset = in_.byte() * 4u;
        const auto bytes = in_.take(in_.byte() * 2u);
        if (offset < out.size())
            std::memcpy(out.data() + offset, bytes.data(), std::min(bytes.size(), out.size() - offset));
        if (direct && (flags & 4)) {
            const auto data = in_.take(std::min<std::size_t>(h.data_transfer_length, 512));
            std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(h.data_buffer)), data.data(), data.size());
        }
        return r;
    }

private:
    Input& in_;
};

class FuzzOpener final : public device::DeviceOpener {
public:
    explicit FuzzOpener(Input& in) : in_(in) {}
    device::OpenResult open(std::string_view, uint32_t) override {
        if (in_.byte() == 0xFF) return {nullptr, in_.u32()};
        return {std::make_unique<FuzzDevice>(in_), 0};
    }

private:
    Input& in_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Input in(data, size);
    FuzzOpener opener(in);
    PhysicalDiskInfo disk;
    disk.device_path = R"(\\.\PhysicalDrive1)";
    disk.model = "ST1000DM003";
    disk.bus_type = "USB";
    disk.bus_type_code = 7;
    disk.vid = 0x152D;
    disk.pid = 0x0583;

    const auto storage = providers::WindowsStorageProvider(opener).read(disk);
    if (!storage.ok() || storage->provider_diagnostics.empty() || storage->provider_diagnostics.size() > 2)
        __builtin_trap();
    if (storage->temperature_celsius && (*storage->temperature_celsius < 1 || *storage->temperature_celsius > 149))
        __builtin_trap();

    const auto nvme = providers::NvmeMultiProvider(opener).read(disk);
    if (nvme.ok() && nvme->provider_diagnostics.size() != 3) __builtin_trap();
    // A property reading (1..149 °C) or a plausible composite; never a page's fault.
    if (nvme.ok() && nvme->temperature_celsius && (*nvme->temperature_celsius <= 0 || *nvme->temperature_celsius > 149))
        __builtin_trap();

    const auto ata = providers::AtaSmartProvider(opener).read(disk);
    if (ata.ok() && ata->health_status == HealthStatus::Unavailable) __builtin_trap();

    const auto sat = providers::UsbSatBridgeProvider(opener).read(disk);
    if (!sat.ok() || sat->provider_diagnostics.empty() || sat->provider_diagnostics.size() > 9) __builtin_trap();

    const auto bridge = providers::UsbNvmeBridgeProvider(opener).read(disk);
    if (!bridge.ok() || bridge->provider_diagnostics.empty() || bridge->provider_diagnostics.size() > 3)
        __builtin_trap();
    if (bridge->temperature_celsius && (*bridge->temperature_celsius <= 0 || *bridge->temperature_celsius >= 100))
        __builtin_trap();
    return 0;
}
