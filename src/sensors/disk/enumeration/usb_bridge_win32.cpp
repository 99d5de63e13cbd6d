#include "sensors/disk/enumeration/usb_bridge.h"

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>
#include <winioctl.h>

#include <cstdint>
#include <vector>

#include <string>

#include "util/handle_win32.h"

namespace vorix::sensors::disk::enumeration {
namespace {

// GUID_DEVINTERFACE_DISK, spelled out so no initguid.h dance is needed.
constexpr GUID kDiskInterface = {0x53f56307, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};
static_assert(sizeof(STORAGE_DEVICE_NUMBER) == 12);

class Win32DeviceTree final : public DeviceTree {
public:
    std::optional<Node> disk_node(uint32_t disk_number) override {
        const util::DeviceInfoSet set(
            SetupDiGetClassDevsW(&kDiskInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
        if (!set) return std::nullopt;
        std::optional<Node> found;
        SP_DEVICE_INTERFACE_DATA interface{};
        interface.cbSize = sizeof(interface);
        for (DWORD i = 0; !found && SetupDiEnumDeviceInterfaces(set.get(), nullptr, &kDiskInterface, i, &interface); ++i) {
            DWORD needed = 0;
            SetupDiGetDeviceInterfaceDetailW(set.get(), &interface, nullptr, 0, &needed, nullptr);
            if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
            std::vector<std::uint8_t> storage(needed);
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            SP_DEVINFO_DATA device{};
            device.cbSize = sizeof(device);
            if (!SetupDiGetDeviceInterfaceDetailW(set.get(), &interface, detail, needed, nullptr, &device)) continue;
            const util::KernelHandle h(CreateFileW(detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!h) continue;
            STORAGE_DEVICE_NUMBER number{};
            DWORD returned = 0;
            const BOOL ok = DeviceIoControl(h.get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof(number),
                                            &returned, nullptr);
            if (ok && returned >= sizeof(number) && number.DeviceNumber == disk_number &&
                number.DeviceType == FILE_DEVICE_DISK)
                found = static_cast<Node>(device.DevInst);
        }
        return found;
    }

    std::optional<Node> parent(Node node) override {
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, static_cast<DEVINST>(node), 0) != CR_SUCCESS) return std::nullopt;
        return static_cast<Node>(parent);
    }

    bool device_id(Node node, std::span<char16_t, 512> buffer) override {
        static_assert(sizeof(wchar_t) == sizeof(char16_t));
        return CM_Get_Device_IDW(static_cast<DEVINST>(node), reinterpret_cast<PWSTR>(buffer.data()),
                                 static_cast<ULONG>(buffer.size()), 0) == CR_SUCCESS;
    }
};

}  // namespace

DeviceTree& system_device_tree() {
    static Win32DeviceTree tree;
    return tree;
}

}  // namespace vorix::sensors::disk::enumeration
