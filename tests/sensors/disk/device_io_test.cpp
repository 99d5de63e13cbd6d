#include "sensors/disk/device_io.h"
#include "sensors/disk/storage_layout.h"
#include "support/fake_disk.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::device;
using vorix::test::FakeDisks;
using vorix::test::FakeReply;

namespace {
constexpr const char* kPath = R"(\\.\PhysicalDrive0)";
}

TEST(DeviceIo, OpenFallsBackThroughTheAccessModes) {
    FakeDisks disks;
    auto& d = disks.add(kPath);
    d.refuse_open(kGenericRead | kGenericWrite, kErrorAccessDenied);
    {
        const auto r = open_with_fallback(disks, kPath);
        ASSERT_NE(r.device, nullptr);
        EXPECT_EQ(d.open_attempts(), (std::vector<uint32_t>{0xC0000000u, 0x80000000u}));
        EXPECT_EQ(d.open_handles(), 1);
    }
    EXPECT_EQ(d.open_handles(), 0);  // destroying the device closes it

    d.refuse_open(kGenericRead, kErrorAccessDenied).refuse_open(0, 32);
    const auto none = open_with_fallback(disks, kPath);
    EXPECT_EQ(none.device, nullptr);
    EXPECT_EQ(none.last_error, 32u);  // the third try's error
    EXPECT_EQ(open_with_fallback(disks, R"(\\.\PhysicalDrive9)").last_error, kErrorFileNotFound);
}

TEST(DeviceIo, FakeAnswersByControlCodeAndInput) {
    FakeDisks disks;
    disks.add(kPath)
        .on(layout::kIoctlStorageQueryProperty, vorix::test::property_is(layout::kStorageDeviceTemperatureProperty),
            vorix::test::temperature_reply(45))
        .on(layout::kIoctlStorageQueryProperty, FakeReply::failure(kErrorNotSupported));
    auto dev = disks.open(kPath, 0).device;

    layout::StoragePropertyQuery q{layout::kStorageDeviceTemperatureProperty, layout::kPropertyStandardQuery, {}};
    std::vector<uint8_t> out(layout::kTemperatureReplySize, 0);
    const auto r = dev->io_control(layout::kIoctlStorageQueryProperty,
                                   {reinterpret_cast<const uint8_t*>(&q), sizeof q}, out);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(clamp_returned(r, out.size()), 40u);
    layout::StorageTemperatureDataDescriptor desc{};
    std::memcpy(&desc, out.data(), sizeof desc);
    EXPECT_EQ(desc.info_count, 1);
    EXPECT_EQ(desc.temperature_info[0].temperature, 45);

    q.property_id = layout::kStorageAdapterTemperatureProperty;
    const auto adapter = dev->io_control(layout::kIoctlStorageQueryProperty,
                                         {reinterpret_cast<const uint8_t*>(&q), sizeof q}, out);
    EXPECT_FALSE(adapter.ok);
    EXPECT_EQ(adapter.last_error, kErrorNotSupported);
    EXPECT_EQ(disks.at(kPath).calls_with(layout::kIoctlStorageQueryProperty), 2u);
    EXPECT_EQ(clamp_returned(IoResult{true, 9999, 0}, 512), 512u);
}

TEST(DeviceIo, FakeWritesDirectPassThroughDataThroughTheRequestPointer) {
    FakeDisks disks;
    FakeReply reply;
    reply.patch(offsetof(layout::ScsiPassThroughDirect, scsi_status), {0});
    reply.direct_data.assign(600, 0x5A);  // more than requested: only DataTransferLength lands
    disks.add(kPath).on(layout::kIoctlScsiPassThroughDirect, reply);
    auto dev = disks.open(kPath, kGenericRead).device;

    std::vector<uint8_t> data(520, 0);
    std::vector<uint8_t> request(layout::kScsiDirectRequestSize, 0);
    layout::ScsiPassThroughDirect sptd{};
    sptd.length = sizeof sptd;
    sptd.data_transfer_length = 512;
    sptd.data_buffer = reinterpret_cast<uintptr_t>(data.data());
    std::memcpy(request.data(), &sptd, sizeof sptd);
    const auto r = dev->io_control(layout::kIoctlScsiPassThroughDirect, request, request);  // one buffer both ways
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(data[0], 0x5A);
    EXPECT_EQ(data[511], 0x5A);
    EXPECT_EQ(data[512], 0);
    EXPECT_EQ(disks.at(kPath).calls().back().input.size(), layout::kScsiDirectRequestSize);
}
