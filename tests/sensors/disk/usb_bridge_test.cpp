#include "sensors/disk/enumeration/usb_bridge.h"

#include <gtest/gtest.h>

#include <map>

using namespace vorix::sensors::disk::enumeration;

namespace {

// A device tree given as nodes with parents and ids.
class FakeTree final : public DeviceTree {
public:
    std::map<uint32_t, Node> disk_nodes;  // disk number -> node
    std::map<Node, Node> parents;
    std::map<Node, std::u16string> ids;  // absent: the id cannot be read
    int parent_calls = 0;

    std::optional<Node> disk_node(uint32_t n) override {
        const auto it = disk_nodes.find(n);
        if (it == disk_nodes.end()) return std::nullopt;
        return it->second;
    }
    std::optional<Node> parent(Node n) override {
        ++parent_calls;
        const auto it = parents.find(n);
        if (it == parents.end()) return std::nullopt;
        return it->second;
    }
    bool device_id(Node n, std::span<char16_t, 512> buffer) override {
        const auto it = ids.find(n);
        if (it == ids.end()) return false;
        std::copy_n(it->second.begin(), std::min<std::size_t>(it->second.size(), buffer.size()), buffer.begin());
        return true;
    }

    // Disk 1 at node 10, then a chain of ancestors 11, 12, ... with the given ids.
    void chain(const std::vector<std::u16string>& ancestor_ids) {
        disk_nodes[1] = 10;
        Node prev = 10;
        for (std::size_t i = 0; i < ancestor_ids.size(); ++i) {
            const Node n = static_cast<Node>(11 + i);
            parents[prev] = n;
            if (!ancestor_ids[i].empty()) ids[n] = ancestor_ids[i];
            prev = n;
        }
    }
};

}  // namespace

TEST(UsbBridge, ParentWithAsmediaIds) {
    FakeTree t;
    t.chain({u"USB\\VID_174C&PID_2362\\MSFT30123456789"});
    const auto info = identify_usb_bridge(1, t);
    EXPECT_EQ(info.vendor, "ASMedia");
    EXPECT_EQ(info.model, "ASM2362 USB 3.1 to NVMe Bridge");
    EXPECT_EQ(info.protocol, "NVMe");
    EXPECT_EQ(info.vid, 0x174C);
    EXPECT_EQ(info.pid, 0x2362);
}

TEST(UsbBridge, WalksUpToFiveAncestorsAndPassesOverUnreadableIds) {
    FakeTree t;
    // A UAS adapter and an unreadable node between the disk and the bridge; lower case is found.
    t.chain({u"SCSI\\ADAPTER", u"", u"USB\\vid_0bda&pid_9210\\012345"});
    auto info = identify_usb_bridge(1, t);
    EXPECT_EQ(info.vendor, "Realtek");
    EXPECT_EQ(info.model, "RTL9210 USB 3.1 Gen2 to PCIe/NVMe Bridge");

    FakeTree five;
    five.chain({u"A", u"B", u"C", u"D", u"USB\\VID_152D&PID_0583\\1"});
    EXPECT_EQ(identify_usb_bridge(1, five).vendor, "JMicron");

    FakeTree six;
    six.chain({u"A", u"B", u"C", u"D", u"E", u"USB\\VID_152D&PID_0583\\1"});
    EXPECT_EQ(identify_usb_bridge(1, six), UsbBridgeInfo{});
    EXPECT_EQ(six.parent_calls, 5);
}

TEST(UsbBridge, MissingPiecesGiveAllAbsent) {
    FakeTree other_disk;  // no disk device answers with number 2
    other_disk.chain({u"USB\\VID_174C&PID_2362\\1"});
    EXPECT_EQ(identify_usb_bridge(2, other_disk), UsbBridgeInfo{});

    FakeTree board;  // a SATA disk on the system board: PCI ancestors only, then the root
    board.chain({u"PCI\\VEN_8086&DEV_A352&SUBSYS_86941043&REV_10\\3&11583659&0&B8", u"ACPI\\PNP0A08\\0"});
    EXPECT_EQ(identify_usb_bridge(1, board), UsbBridgeInfo{});
}

TEST(UsbBridge, IdParsing) {
    EXPECT_EQ(parse_usb_id("USB\\VID_174C&PID_2362\\X", "VID_"), 0x174C);
    EXPECT_EQ(parse_usb_id("USB\\VID_174C&PID_2362\\X", "PID_"), 0x2362);
    EXPECT_EQ(parse_usb_id("USB\\VID_17", "VID_"), std::nullopt);       // fewer than four characters
    EXPECT_EQ(parse_usb_id("USB\\VID_17G4&PID_1", "VID_"), std::nullopt);  // not hexadecimal
    EXPECT_EQ(parse_usb_id("USB\\VID_+ABC", "VID_"), 0x0ABC);           // leading plus accepted
    EXPECT_EQ(parse_usb_id("USB\\VID_-ABC", "VID_"), std::nullopt);
    EXPECT_EQ(parse_usb_id("USB\\VID_ 174", "VID_"), std::nullopt);
    EXPECT_EQ(parse_usb_id("NOTHING", "VID_"), std::nullopt);
    EXPECT_EQ(parse_usb_id("VID_1234VID_5678", "VID_"), 0x1234);  // the first marker

    // An id whose PID cannot be read keeps its VID and gets the vendor's generic row.
    FakeTree t;
    t.chain({u"USB\\VID_174C&PID_23\\"});
    const auto info = identify_usb_bridge(1, t);
    EXPECT_EQ(info.vid, 0x174C);
    EXPECT_EQ(info.pid, std::nullopt);
    EXPECT_EQ(info.model, "ASMedia USB Storage Controller");
}

TEST(UsbBridge, DeviceIdDecoding) {
    const std::u16string padded = std::u16string(3, u'\0') + u"usb\\vid_174c" + std::u16string(20, u'\0');
    EXPECT_EQ(normalize_device_id(padded), "USB\\VID_174C");
}

TEST(UsbBridge, TableLookup) {
    struct Case {
        std::optional<uint16_t> vid, pid;
        std::optional<BridgeModel> expected;
    };
    const Case cases[] = {
        {0x174C, 0x1153, BridgeModel{"ASMedia", "ASM1153 USB 3.0 to SATA Bridge", "SATA"}},
        {0x174C, 0x55AA, BridgeModel{"ASMedia", "ASM1153E/1053E USB 3.0 to SATA Bridge", "SATA"}},
        {0x174C, 0x9999, BridgeModel{"ASMedia", "ASMedia USB Storage Controller", "SATA"}},
        {0x174C, std::nullopt, BridgeModel{"ASMedia", "ASMedia USB Storage Controller", "SATA"}},
        {0x152D, 0x0586, BridgeModel{"JMicron", "JMS586 USB 3.2 Gen2x2 to PCIe/NVMe Bridge", "NVMe"}},
        {0x152D, 0x0001, BridgeModel{"JMicron", "JMicron USB Storage Controller", "SATA"}},
        {0x0BDA, 0x9220, BridgeModel{"Realtek", "RTL9220DP USB 3.2 to PCIe/NVMe & SATA Dual Bridge", "NVMe"}},
        {0x0BDA, 0x0001, BridgeModel{"Realtek", "Realtek USB Storage Controller", "NVMe"}},
        {0x0411, 0x037F, BridgeModel{"Buffalo", "Buffalo SSD-PUT/N USB to SATA SSD", "SATA"}},
        {0x0411, std::nullopt, BridgeModel{"Buffalo", "Buffalo USB Storage Device", "SATA"}},
        {0x04FC, 0x0C25, BridgeModel{"Sunplus", "Sunplus USB to SATA Bridge", "SATA"}},
        {0x067B, std::nullopt, BridgeModel{"Prolific", "Prolific USB to SATA Bridge", "SATA"}},
        {0x04B4, 0x6830, BridgeModel{"Cypress", "Cypress USB to ATA/SATA Bridge", "SATA"}},
        {0x0781, 0x5581, std::nullopt},
        {std::nullopt, 0x2362, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(lookup_usb_bridge(c.vid, c.pid), c.expected);

    FakeTree unknown;
    unknown.chain({u"USB\\VID_0781&PID_5581\\4C530001"});
    const auto info = identify_usb_bridge(1, unknown);
    EXPECT_EQ(info.vid, 0x0781);
    EXPECT_EQ(info.pid, 0x5581);
    EXPECT_EQ(info.vendor, std::nullopt);
    EXPECT_EQ(info.protocol, std::nullopt);
}
