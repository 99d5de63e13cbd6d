#include "sensors/disk/enumeration/usb_bridge.h"

#include <windows.h>
#include <cfgmgr32.h>

#include <string>

#include "util/handle_win32.h"

namespace vorix::sensors::disk::enumeration {
namespace {

class Win32DeviceTree final : public DeviceTree {
public:
    bool read_disk_enum_value(uint32_t disk_number, std::span<uint8_t, 1024> buffer,
                              uint32_t& returned_bytes) override {
        util::RegistryKey key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\disk\\Enum", 0, KEY_READ,
                          key.put()) != ERROR_SUCCESS)
            return false;
        const std::wstring name = std::to_wstring(disk_number);
        DWORD size = static_cast<DWORD>(buffer.size());
        const LSTATUS status = RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, buffer.data(), &size);
        if (status != ERROR_SUCCESS) return false;
        returned_bytes = size;
        return true;
    }

    std::optional<Node> locate(std::u16string_view instance_id) override {
        std::wstring id(instance_id.begin(), instance_id.end());
        DEVINST node = 0;
        if (CM_Locate_DevNodeW(&node, id.data(), CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS) return std::nullopt;
        return static_cast<Node>(node);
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

UsbBridgeInfo identify_usb_bridge(uint32_t disk_number) { return identify_usb_bridge(disk_number, system_device_tree()); }

}  // namespace vorix::sensors::disk::enumeration
