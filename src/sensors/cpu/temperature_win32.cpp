// Windows side of the temperature driver: the protected driver folder and file, the service
// control manager, the WinRing0 device's I/O controls, the shared PCI mutex and CPUID.
#include "sensors/cpu/temperature_win32.h"

#include "platform/windows/text_win32.h"
#include "util/handle_win32.h"

#include <windows.h>
#include <aclapi.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <cpuid.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace vorix::sensors::cpu::temperature {
namespace {

using platform::windows::narrow;
using util::os_error_text;
using platform::windows::widen;

// Owner Administrators; full control for SYSTEM and Administrators only, inherited by
// everything below; nothing inherited from the parent.
constexpr const wchar_t* kProtectedSddl = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

class SecurityDescriptor {
public:
    SecurityDescriptor() {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedSddl, SDDL_REVISION_1, sd_.put(), nullptr);
    }
    PSECURITY_DESCRIPTOR get() const { return sd_.get(); }

    // Applies owner and protected DACL to an open handle; 0 or the Win32 error.
    DWORD apply(HANDLE handle) const {
        if (!sd_) return ERROR_INVALID_SECURITY_DESCR;
        PSID owner = nullptr;
        PACL dacl = nullptr;
        BOOL defaulted = FALSE;
        BOOL present = FALSE;
        if (!GetSecurityDescriptorOwner(sd_.get(), &owner, &defaulted) ||
            !GetSecurityDescriptorDacl(sd_.get(), &present, &dacl, &defaulted)) {
            return GetLastError();
        }
        return SetSecurityInfo(handle, SE_FILE_OBJECT,
                               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                   PROTECTED_DACL_SECURITY_INFORMATION,
                               owner, nullptr, dacl, nullptr);
    }

private:
    util::LocalMemory<> sd_;
};

// Creates the folder (protected from the start) or takes an existing one over: it must be a
// real directory, not a link elsewhere, and gets the protected owner and DACL.
bool secure_folder(const std::wstring& path, const SecurityDescriptor& sd, std::string& error) {
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), sd.get(), FALSE};
    if (!CreateDirectoryW(path.c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS) {
        error = "cannot create " + narrow(path) + ": " + os_error_text(GetLastError());
        return false;
    }
    util::KernelHandle folder(CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder.valid()) {
        error = "cannot open " + narrow(path) + ": " + os_error_text(GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder.get(), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        error = narrow(path) + " is not a plain folder";
        return false;
    }
    if (const DWORD code = sd.apply(folder.get()); code != ERROR_SUCCESS) {
        error = "cannot protect " + narrow(path) + ": " + os_error_text(code);
        return false;
    }
    return true;
}

class Win32HeldDriverFile final : public HeldDriverFile {
public:
    Win32HeldDriverFile(util::KernelHandle handle, std::string path) : handle_(std::move(handle)), path_(std::move(path)) {}
    const std::string& path() const override { return path_; }
    HANDLE handle() const { return handle_.get(); }
    std::optional<std::vector<std::uint8_t>> read_back() override {
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(handle_.get(), start, nullptr, FILE_BEGIN)) return std::nullopt;
        std::vector<std::uint8_t> bytes;
        std::uint8_t chunk[16384];
        for (;;) {
            DWORD count = 0;
            if (!ReadFile(handle_.get(), chunk, sizeof(chunk), &count, nullptr)) return std::nullopt;
            if (count == 0) break;
            bytes.insert(bytes.end(), chunk, chunk + count);
            if (bytes.size() > (64u << 20)) return std::nullopt;  // no driver is this large
        }
        return bytes;
    }

private:
    util::KernelHandle handle_;
    std::string path_;
};

class Win32DriverFileStore final : public DriverFileStore {
public:
    explicit Win32DriverFileStore(std::string base) : base_(std::move(base)) {}

    std::unique_ptr<HeldDriverFile> hold(std::span<const std::uint8_t> image, FileStoreError& error) override {
        error.kind = FileStoreError::Kind::Create;
        if (base_.empty()) {
            error.text = "the ProgramData folder could not be found";
            return nullptr;
        }
        const SecurityDescriptor sd;
        const std::wstring base = widen(base_);
        const std::wstring folder = base + L"\\driver";
        if (!secure_folder(base, sd, error.text) || !secure_folder(folder, sd, error.text)) return nullptr;

        const std::wstring path = folder + L"\\" + widen(kDriverFileName);
        SECURITY_ATTRIBUTES attributes{sizeof(attributes), sd.get(), FALSE};
        // Shared for reading only: nobody can change or replace it while it is held.
        util::KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC | WRITE_OWNER,
                                    FILE_SHARE_READ, &attributes, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file.valid()) {
            error.text = os_error_text(GetLastError());
            return nullptr;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            info.nNumberOfLinks > 1) {
            error.text = "the driver file is a link";
            return nullptr;
        }
        if (const DWORD code = sd.apply(file.get()); code != ERROR_SUCCESS) {
            error.text = "cannot protect the driver file: " + os_error_text(code);
            return nullptr;
        }

        auto held = std::make_unique<Win32HeldDriverFile>(std::move(file), narrow(path));
        const auto current = held->read_back();
        if (current && current->size() == image.size() && std::equal(image.begin(), image.end(), current->begin())) {
            return held;
        }
        error.kind = FileStoreError::Kind::Write;
        if (!write_all(*held, image, error.text)) return nullptr;
        return held;
    }

private:
    static bool write_all(Win32HeldDriverFile& file, std::span<const std::uint8_t> image, std::string& error) {
        const HANDLE handle = file.handle();
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
            error = os_error_text(GetLastError());
            return false;
        }
        std::size_t offset = 0;
        while (offset < image.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(image.size() - offset, 1u << 20));
            if (!WriteFile(handle, image.data() + offset, chunk, &written, nullptr) || written == 0) {
                error = os_error_text(GetLastError());
                return false;
            }
            offset += written;
        }
        if (!FlushFileBuffers(handle)) {
            error = os_error_text(GetLastError());
            return false;
        }
        return true;
    }
    std::string base_;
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
    std::uint32_t query_running(bool& running) override {
        SERVICE_STATUS status{};
        if (!QueryServiceStatus(service_.get(), &status)) return GetLastError();
        running = status.dwCurrentState != SERVICE_STOPPED;
        return 0;
    }
    std::uint32_t change_image_path(std::string_view image_path) override {
        return ChangeServiceConfigW(service_.get(), SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                    widen(image_path).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                   ? 0
                   : GetLastError();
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
        util::KernelHandle handle(CreateFileW(L"\\\\.\\WinRing0_1_2_0", GENERIC_READ | GENERIC_WRITE,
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

std::string default_driver_base_folder() {
    util::CoTaskMemory<wchar_t> folder;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, folder.put())) || !folder) return {};
    return narrow(folder.get()) + "\\VorixSystemMonitor";
}

std::unique_ptr<DriverFileStore> make_win32_driver_file_store(std::string base_folder) {
    return std::make_unique<Win32DriverFileStore>(std::move(base_folder));
}

DriverPlatform system_driver_platform() {
    static auto files = make_win32_driver_file_store(default_driver_base_folder());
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
