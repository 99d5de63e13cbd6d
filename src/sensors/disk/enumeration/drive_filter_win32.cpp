#include "sensors/disk/enumeration/drive_filter.h"

#include <windows.h>

namespace vorix::sensors::disk::enumeration {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

class Win32VolumeQueries final : public VolumeQueries {
public:
    uint32_t drive_type(char letter) override {
        const wchar_t root[] = {static_cast<wchar_t>(static_cast<unsigned char>(letter)), L':', L'\\', 0};
        return GetDriveTypeW(root);
    }

    bool volume_label(char letter, std::span<char16_t, 260> label) override {
        const wchar_t root[] = {static_cast<wchar_t>(static_cast<unsigned char>(letter)), L':', L'\\', 0};
        return GetVolumeInformationW(root, reinterpret_cast<LPWSTR>(label.data()), static_cast<DWORD>(label.size()),
                                     nullptr, nullptr, nullptr, nullptr, 0) != 0;
    }

    uint32_t dos_device(char letter, std::span<char16_t, 1024> target) override {
        const wchar_t name[] = {static_cast<wchar_t>(static_cast<unsigned char>(letter)), L':', 0};
        return QueryDosDeviceW(name, reinterpret_cast<LPWSTR>(target.data()), static_cast<DWORD>(target.size()));
    }
};

}  // namespace

VolumeQueries& system_volume_queries() {
    static Win32VolumeQueries queries;
    return queries;
}

}  // namespace vorix::sensors::disk::enumeration
