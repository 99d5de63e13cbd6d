// Windows side of the temperature driver: the driver file in the system's drivers folder, the
// service control manager, the WinRing0 device's I/O controls and access list, the shared PCI
// mutex and CPUID.
#include "sensors/cpu/temperature_win32.h"

#include "util/utf16_win32.h"
#include "util/handle_win32.h"
#include "util/path_trust_win32.h"
#include "util/security_win32.h"

#include <windows.h>

#include <cpuid.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace vorix::sensors::cpu::temperature {
namespace {

using util::narrow;
using util::os_error_text;
using util::widen;

// The file must be a plain file with one name: no link planted in its place.
bool is_plain_file(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nNumberOfLinks == 1;
}

// Read-only, shared for reading only: while it is held nobody can write, rename or delete the
// file, and the kernel's loader (which only reads) can still open it.
util::KernelHandle open_held(const std::wstring& path) {
    return util::KernelHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

std::optional<std::vector<std::uint8_t>> read_all(HANDLE file) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file, chunk, sizeof(chunk), &count, nullptr)) return std::nullopt;
        if (count == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + count);
        if (bytes.size() > (64u << 20)) return std::nullopt;  // no driver is this large
    }
    return bytes;
}

// The path the handle's file really has, without the "\\?\" prefix.
std::optional<std::wstring> final_path(HANDLE file) {
    auto path = util::final_path(file);
    if (path && path->rfind(L"\\\\?\\", 0) == 0) path->erase(0, 4);
    return path;
}

bool same_path(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

class Win32HeldDriverFile final : public HeldDriverFile {
public:
    Win32HeldDriverFile(util::KernelHandle handle, std::string path) : handle_(std::move(handle)), path_(std::move(path)) {}
    const std::string& path() const override { return path_; }
    std::optional<std::vector<std::uint8_t>> read_back() override { return read_all(handle_.get()); }

private:
    util::KernelHandle handle_;
    std::string path_;
};

class Win32DriverFileStore final : public DriverFileStore {
public:
    explicit Win32DriverFileStore(std::string folder) : folder_(std::move(folder)) {}

    std::unique_ptr<HeldDriverFile> hold(std::span<const std::uint8_t> image, FileStoreError& error) override {
        error.kind = FileStoreError::Kind::Create;
        if (folder_.empty()) {
            error.text = "the system's drivers folder could not be found";
            return nullptr;
        }
        const std::wstring path = widen(folder_) + L"\\" + widen(kDriverImageName);

        if (!holds_image(path, image)) {
            if (!write_image(path, image, error)) return nullptr;
        }
        error.kind = FileStoreError::Kind::Create;
        util::KernelHandle held = open_held(path);
        if (!held) {
            error.text = "cannot open " + narrow(path) + ": " + os_error_text(GetLastError());
            return nullptr;
        }
        if (!is_plain_file(held.get())) {
            error.text = narrow(path) + " is not a plain file";
            return nullptr;
        }
        const auto real = final_path(held.get());
        if (!real || !same_path(*real, full_path(path))) {
            error.text = "the driver file is not at " + narrow(path) + (real ? " but at " + narrow(*real) : "");
            return nullptr;
        }
        return std::make_unique<Win32HeldDriverFile>(std::move(held), narrow(path));
    }

private:
    static std::wstring full_path(const std::wstring& path) {
        std::wstring out(MAX_PATH, L'\0');
        DWORD size = GetFullPathNameW(path.c_str(), static_cast<DWORD>(out.size()), out.data(), nullptr);
        if (size >= out.size()) {
            out.assign(size + 1, L'\0');
            size = GetFullPathNameW(path.c_str(), static_cast<DWORD>(out.size()), out.data(), nullptr);
        }
        if (size == 0 || size >= out.size()) return path;
        out.resize(size);
        return out;
    }

    // True when a plain file with exactly the image's bytes is already there (a driver that is
    // loaded cannot be rewritten).
    static bool holds_image(const std::wstring& path, std::span<const std::uint8_t> image) {
        const util::KernelHandle file = open_held(path);
        if (!file || !is_plain_file(file.get())) return false;
        const auto bytes = read_all(file.get());
        return bytes && bytes->size() == image.size() && std::equal(image.begin(), image.end(), bytes->begin());
    }

    // Writes, flushes and closes; nothing else may open the file meanwhile.
    static bool write_image(const std::wstring& path, std::span<const std::uint8_t> image, FileStoreError& error) {
        util::KernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file) {
            error.text = "cannot create " + narrow(path) + ": " + os_error_text(GetLastError());
            return false;
        }
        if (!is_plain_file(file.get())) {
            error.text = narrow(path) + " is not a plain file";
            return false;
        }
        error.kind = FileStoreError::Kind::Write;
        std::size_t offset = 0;
        while (offset < image.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(image.size() - offset, 1u << 20));
            if (!WriteFile(file.get(), image.data() + offset, chunk, &written, nullptr) || written == 0) {
                error.text = os_error_text(GetLastError());
                return false;
            }
            offset += written;
        }
        if (!FlushFileBuffers(file.get()) || !file.close()) {
            error.text = os_error_text(GetLastError());
            return false;
        }
        return true;
    }

    std::string folder_;
};

class Win32ServiceManager final : public ServiceManager {
public:
    ~Win32ServiceManager() override {
        close_service();
        disconnect();
    }
    std::uint32_t connect() override {
        disconnect();
        manager_.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        return manager_ ? 0 : GetLastError();
    }
    std::uint32_t open_service(std::string_view name) override {
        close_service();
        service_.reset(OpenServiceW(manager_.get(), widen(name).c_str(), SERVICE_ALL_ACCESS));
        return service_ ? 0 : GetLastError();
    }
    std::uint32_t create_service(std::string_view name, std::string_view image_path) override {
        close_service();
        const std::wstring wide_name = widen(name);
        service_.reset(CreateServiceW(manager_.get(), wide_name.c_str(), wide_name.c_str(), SERVICE_ALL_ACCESS,
                                      SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                      widen(image_path).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
        return service_ ? 0 : GetLastError();
    }
    std::uint32_t query_image_path(std::string& image_path) override {
        DWORD needed = 0;
        QueryServiceConfigW(service_.get(), nullptr, 0, &needed);
        if (needed == 0) return GetLastError();
        std::vector<unsigned char> buffer(needed);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        if (!QueryServiceConfigW(service_.get(), config, needed, &needed)) return GetLastError();
        image_path = config->lpBinaryPathName ? narrow(config->lpBinaryPathName) : std::string();
        return 0;
    }
    std::uint32_t start_service() override { return StartServiceW(service_.get(), 0, nullptr) ? 0 : GetLastError(); }
    std::uint32_t stop_service() override {
        SERVICE_STATUS status{};
        if (!ControlService(service_.get(), SERVICE_CONTROL_STOP, &status)) {
            const DWORD code = GetLastError();
            return code == ERROR_SERVICE_NOT_ACTIVE ? 0 : code;
        }
        for (int i = 0; i < 40 && status.dwCurrentState != SERVICE_STOPPED; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!QueryServiceStatus(service_.get(), &status)) break;
        }
        return status.dwCurrentState == SERVICE_STOPPED ? 0 : ERROR_SERVICE_REQUEST_TIMEOUT;
    }
    std::uint32_t delete_service() override { return DeleteService(service_.get()) ? 0 : GetLastError(); }
    void close_service() override { service_.reset(); }
    void disconnect() override {
        service_.reset();
        manager_.reset();
    }
    std::string error_text(std::uint32_t code) override { return os_error_text(code); }

private:
    util::ServiceHandle manager_;
    util::ServiceHandle service_;
};

// WinRing0's I/O controls (buffered).
constexpr DWORD kIoctlReadMsr = 0x9C402084;
constexpr DWORD kIoctlWriteIoPort32 = 0x9C40A0E0;
constexpr DWORD kIoctlReadIoPort32 = 0x9C4060D4;

class Win32DriverDevice final : public DriverDevice {
public:
    explicit Win32DriverDevice(util::KernelHandle handle) : handle_(std::move(handle)) {}
    std::optional<std::string> restrict_to_administrators() override {
        return util::replace_access_list(handle_.get(), util::kAdministratorsOnlySddl);
    }
    std::optional<std::uint64_t> read_msr(std::uint32_t index) override {
        std::uint32_t out[2] = {};
        DWORD returned = 0;
        if (!DeviceIoControl(handle_.get(), kIoctlReadMsr, &index, sizeof(index), out, sizeof(out), &returned,
                             nullptr) ||
            returned != sizeof(out)) {
            return std::nullopt;
        }
        return (static_cast<std::uint64_t>(out[1]) << 32) | out[0];
    }
    bool write_io_port(std::uint32_t port, std::uint32_t value) override {
        std::uint32_t in[2] = {port, value};
        DWORD returned = 0;
        return DeviceIoControl(handle_.get(), kIoctlWriteIoPort32, in, sizeof(in), nullptr, 0, &returned, nullptr);
    }
    std::optional<std::uint32_t> read_io_port(std::uint32_t port) override {
        std::uint32_t value = 0;
        DWORD returned = 0;
        if (!DeviceIoControl(handle_.get(), kIoctlReadIoPort32, &port, sizeof(port), &value, sizeof(value), &returned,
                             nullptr) ||
            returned != sizeof(value)) {
            return std::nullopt;
        }
        return value;
    }

private:
    util::KernelHandle handle_;
};

class Win32DeviceOpener final : public DeviceOpener {
public:
    std::unique_ptr<DriverDevice> open() override {
        // WRITE_DAC: the device's access list is narrowed through this handle.
        util::KernelHandle handle(CreateFileW(L"\\\\.\\WinRing0_1_2_0", GENERIC_READ | GENERIC_WRITE | WRITE_DAC,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        if (!handle) return nullptr;
        return std::make_unique<Win32DriverDevice>(std::move(handle));
    }
};

class Win32PciBusLock final : public PciBusLock {
public:
    bool acquire() override {
        if (!mutex_) mutex_.reset(CreateMutexW(nullptr, FALSE, L"Global\\Access_PCI"));
        if (!mutex_) return false;
        const DWORD wait = WaitForSingleObject(mutex_.get(), 100);
        return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    void release() override { ReleaseMutex(mutex_.get()); }

private:
    util::KernelHandle mutex_;
};

CpuIdentity read_cpu_identity() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    CpuIdentity identity;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return identity;
    char vendor[13] = {};
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    identity.vendor = vendor_from_cpuid(vendor);
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) identity.family = family_from_cpuid(eax);
    return identity;
}

}  // namespace

std::string default_driver_folder() {
    wchar_t system[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return {};
    return narrow(std::wstring_view(system, length)) + "\\drivers";
}

std::unique_ptr<DriverFileStore> make_win32_driver_file_store(std::string folder) {
    return std::make_unique<Win32DriverFileStore>(std::move(folder));
}

DriverPlatform system_driver_platform() {
    static auto files = make_win32_driver_file_store(default_driver_folder());
    static Win32ServiceManager services;
    static Win32DeviceOpener devices;
    static Win32PciBusLock pci_lock;
    DriverPlatform platform;
    platform.cpu_identity = read_cpu_identity;
    platform.image = [] { return bundled_driver_image(); };
    platform.files = files.get();
    platform.services = &services;
    platform.devices = &devices;
    platform.pci_lock = &pci_lock;
    return platform;
}

}  // namespace vorix::sensors::cpu::temperature
