// Device I/O on Windows: the DeviceOpener and Device of device_io.h over CreateFileW and
// DeviceIoControl.
//
// Implemented:
// [x] open by path (UTF-8, e.g. \\.\PhysicalDriveN) with the access asked for, shared read/write
// [x] synchronous DeviceIoControl with the caller's buffers; the error code of every call
// [ ] overlapped I/O or time limits: a call blocks until the driver answers
// [ ] reads and writes of sectors (only I/O controls)
#include "sensors/disk/device_io.h"

#include "util/handle_win32.h"
#include "util/utf16.h"

#include <windows.h>

#include <string>

namespace vorix::sensors::disk::device {
namespace {

class Win32Device final : public Device {
public:
    explicit Win32Device(util::KernelHandle handle) : handle_(std::move(handle)) {}

    IoResult io_control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) override {
        DWORD returned = 0;
        IoResult r;
        r.ok = DeviceIoControl(handle_.get(), code, const_cast<uint8_t*>(in.data()), static_cast<DWORD>(in.size()),
                               out.data(), static_cast<DWORD>(out.size()), &returned, nullptr) != 0;
        r.last_error = GetLastError();
        r.bytes_returned = returned;
        return r;
    }

private:
    util::KernelHandle handle_;
};

class Win32DeviceOpener final : public DeviceOpener {
public:
    OpenResult open(std::string_view path, uint32_t desired_access) override {
        const std::u16string wide = util::utf8_to_utf16(path);
        const std::wstring wpath(wide.begin(), wide.end());
        util::KernelHandle h(CreateFileW(wpath.c_str(), desired_access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        OpenResult r;
        if (!h) {
            r.last_error = GetLastError();
            return r;
        }
        r.device = std::make_unique<Win32Device>(std::move(h));
        return r;
    }
};

}  // namespace

DeviceOpener& system_device_opener() {
    static Win32DeviceOpener opener;
    return opener;
}

}  // namespace vorix::sensors::disk::device
