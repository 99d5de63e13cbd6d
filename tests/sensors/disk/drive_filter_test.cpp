#include "sensors/disk/enumeration/drive_filter.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorix::sensors::disk::enumeration;

namespace {

struct FakeVolume final : public VolumeQueries {
    uint32_t type = 3;  // DRIVE_FIXED
    std::optional<std::u16string> label;
    std::optional<std::u16string> dos;  // the reported units, NUL separators included
    int label_calls = 0, dos_calls = 0;

    uint32_t drive_type(char) override { return type; }
    bool volume_label(char, std::span<char16_t, 260> buf) override {
        ++label_calls;
        if (!label) return false;
        std::copy_n(label->begin(), std::min<std::size_t>(label->size(), buf.size()), buf.begin());
        return true;
    }
    uint32_t dos_device(char, std::span<char16_t, 1024> buf) override {
        ++dos_calls;
        if (!dos) return 0;
        std::copy_n(dos->begin(), std::min<std::size_t>(dos->size(), buf.size()), buf.begin());
        return static_cast<uint32_t>(dos->size());
    }
};

const std::u16string kVolume = std::u16string(u"\\Device\\HarddiskVolume7") + u'\0' + u'\0';

}  // namespace

TEST(DriveFilter, DriveTypesDecideFirst) {
    for (uint32_t type : {1u, 4u, 5u, 6u}) {
        FakeVolume v;
        v.type = type;
        v.label = u"DATA";
        v.dos = kVolume;
        EXPECT_TRUE(is_excluded_drive('X', v)) << type;
        EXPECT_EQ(v.label_calls + v.dos_calls, 0);
    }
    for (uint32_t type : {0u, 2u, 3u, 7u, 100u}) {
        FakeVolume v;
        v.type = type;
        v.label = u"DATA";
        v.dos = kVolume;
        EXPECT_FALSE(is_excluded_drive('X', v)) << type;
    }
}

TEST(DriveFilter, LabelsOfCloudAndVirtualVolumes) {
    const std::pair<std::u16string, bool> cases[] = {
        {u"Virtual Disk", true},  {u"GOOGLE DRIVE", true}, {u"OneDrive - Contoso", true}, {u"my dropbox", true},
        {u"DATA", false},         {u"Google  Drive", false}, {u"", false},               {u"ＯｎｅＤｒｉｖｅ", false},
    };
    for (const auto& [label, excluded] : cases) {
        FakeVolume v;
        v.label = label;
        v.dos = kVolume;
        EXPECT_EQ(is_excluded_drive('D', v), excluded);
    }
    FakeVolume with_nuls;
    with_nuls.label = std::u16string(2, u'\0') + u"VIRTUAL";
    with_nuls.dos = kVolume;
    EXPECT_TRUE(is_excluded_drive('D', with_nuls));
}

TEST(DriveFilter, DosDeviceTest) {
    FakeVolume stick;  // removable stick labelled DATA
    stick.type = 2;
    stick.label = u"DATA";
    stick.dos = kVolume;
    EXPECT_FALSE(is_excluded_drive('E', stick));

    FakeVolume subst;
    subst.dos = std::u16string(u"\\??\\C:\\folder") + u'\0';
    EXPECT_TRUE(is_excluded_drive('S', subst));

    FakeVolume no_label;  // label unreadable, hard disk volume
    no_label.dos = kVolume;
    EXPECT_FALSE(is_excluded_drive('C', no_label));
    EXPECT_EQ(no_label.label_calls, 1);

    FakeVolume no_dos;  // the DOS device cannot be queried: passes
    no_dos.label = u"DATA";
    EXPECT_FALSE(is_excluded_drive('C', no_dos));

    FakeVolume physical;
    physical.dos = std::u16string(u"\\Device\\PhysicalDrive2");
    EXPECT_FALSE(is_excluded_drive('P', physical));

    FakeVolume wrong_case;  // the markers are case-sensitive
    wrong_case.dos = std::u16string(u"\\Device\\harddiskvolume3");
    EXPECT_TRUE(is_excluded_drive('Q', wrong_case));

    // The marker in a later entry of the NUL-separated list still counts.
    FakeVolume second;
    second.dos = std::u16string(u"\\Device\\Other") + u'\0' + u"\\Device\\HarddiskVolume1" + u'\0';
    EXPECT_FALSE(is_excluded_drive('R', second));
}
