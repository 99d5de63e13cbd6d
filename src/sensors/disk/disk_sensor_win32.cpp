#include "sensors/disk/disk_sensor.h"

#include "sensors/disk/collect.h"
#include "sensors/disk/elevation.h"
#include "util/handle_win32.h"
#include "util/utf16_win32.h"

#include <windows.h>

#include <string>

namespace vorix::sensors::disk {
namespace {

// The system's mounted volumes: every fixed or removable volume at each of its mount points,
// with its label and space figures.
class Win32VolumeLister final : public VolumeLister {
public:
    std::vector<MountedVolume> list() override {
        std::vector<MountedVolume> out;
        wchar_t volume[MAX_PATH + 1] = {};
        const util::VolumeFindHandle find(FindFirstVolumeW(volume, MAX_PATH + 1));
        if (find) {
            do {
                add_mount_points(volume, out);
            } while (FindNextVolumeW(find.get(), volume, MAX_PATH + 1));
        }
        if (out.empty()) add_logical_drives(out);
        return out;
    }

private:
    static void add_mount_points(const wchar_t* volume, std::vector<MountedVolume>& out) {
        std::wstring names(MAX_PATH + 1, L'\0');
        DWORD length = 0;
        if (!GetVolumePathNamesForVolumeNameW(volume, names.data(), static_cast<DWORD>(names.size()), &length)) {
            if (GetLastError() != ERROR_MORE_DATA) return;
            names.assign(length, L'\0');
            if (!GetVolumePathNamesForVolumeNameW(volume, names.data(), static_cast<DWORD>(names.size()), &length))
                return;
        }
        for (const wchar_t* p = names.c_str(); *p; p += wcslen(p) + 1) add(p, out);
    }

    static void add_logical_drives(std::vector<MountedVolume>& out) {
        wchar_t roots[27 * 4 + 1] = {};
        const DWORD length = GetLogicalDriveStringsW(27 * 4, roots);
        if (length == 0 || length > 27 * 4) return;
        for (const wchar_t* p = roots; *p; p += wcslen(p) + 1) add(p, out);
    }

    static void add(const wchar_t* root, std::vector<MountedVolume>& out) {
        const UINT type = GetDriveTypeW(root);
        if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) return;
        ULARGE_INTEGER available{}, total{};
        if (!GetDiskFreeSpaceExW(root, &available, &total, nullptr)) return;
        wchar_t label[MAX_PATH + 1] = {};
        if (!GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)) label[0] = 0;
        MountedVolume v;
        v.name = util::narrow(label);
        v.mount_point = util::narrow(root);
        v.total_bytes = total.QuadPart;
        v.available_bytes = available.QuadPart;
        out.push_back(std::move(v));
    }
};

}  // namespace

VolumeLister& system_volume_lister() {
    static Win32VolumeLister lister;
    return lister;
}

DiskSensorSources system_disk_sensor_sources() {
    DiskSensorSources s;
    s.volumes = &system_volume_lister();
    s.powershell = enumeration::system_powershell();
    s.temperatures.is_elevated = [] { return elevation::is_elevated(); };
    s.temperatures.enumerate = [] { return enumeration::enumerate_physical_disks(); };
    s.temperatures.make_providers = [] { return startup_providers(); };
    s.temperatures.is_excluded = [](char letter) { return enumeration::is_excluded_drive(letter); };
    return s;
}

DiskSensor create_system_disk_sensor() { return DiskSensor::create(system_disk_sensor_sources()); }

}  // namespace vorix::sensors::disk
