// Owned Win32 handles: one move-only owner, one closer per kind of handle. Every handle the
// program opens is held by one of these from the call that returns it, so no path can leave it
// open. The error texts for the codes these calls return are in util/system_error.h (included).
//
//   util::KernelHandle file(CreateFileW(...));
//   if (!file) return util::os_error_text(GetLastError());
//
// Windows only; depends on nothing above util.
#pragma once

#include "util/system_error.h"

#include <windows.h>
#include <setupapi.h>
#include <winsvc.h>

#include <utility>

// combaseapi.h would define the macro "interface" in every file that includes this one.
extern "C" __declspec(dllimport) void WINAPI CoTaskMemFree(LPVOID memory);

namespace vorix::util {

template <typename Traits>
class UniqueHandle {
public:
    using pointer = typename Traits::pointer;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(pointer handle) noexcept : handle_(Traits::is_valid(handle) ? handle : Traits::empty()) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    pointer get() const noexcept { return handle_; }
    bool valid() const noexcept { return Traits::is_valid(handle_); }
    explicit operator bool() const noexcept { return valid(); }

    // Gives the handle up without closing it.
    pointer release() noexcept {
        const pointer handle = Traits::is_valid(handle_) ? handle_ : Traits::empty();
        handle_ = Traits::empty();
        return handle;
    }
    // Closes what is held and takes the new handle (an invalid one counts as none).
    void reset(pointer handle = Traits::empty()) noexcept {
        const pointer old = std::exchange(handle_, Traits::is_valid(handle) ? handle : Traits::empty());
        if (Traits::is_valid(old)) Traits::close(old);
    }
    // Closes now and reports whether the closer succeeded (a write's last error shows there).
    bool close() noexcept {
        const pointer old = release();
        return !Traits::is_valid(old) || Traits::close(old);
    }
    // For functions that return the handle through an out-parameter: closes what is held first.
    pointer* put() noexcept {
        reset();
        return &handle_;
    }

private:
    pointer handle_ = Traits::empty();
};

namespace handle_traits {

// Handles whose only "none" is null.
template <typename P>
struct NullIsNone {
    using pointer = P;
    static pointer empty() noexcept { return nullptr; }
    static bool is_valid(pointer h) noexcept { return h != nullptr; }
};

// Handles whose creation functions report failure as null or as INVALID_HANDLE_VALUE: both are
// "none". An empty owner holds INVALID_HANDLE_VALUE, the value these functions fail with.
struct InvalidIsNone {
    using pointer = HANDLE;
    static pointer empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool is_valid(pointer h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
};

// Processes, threads, files, devices, pipes, events, mutexes, jobs, tokens: either value is
// "none", and an empty owner holds null.
struct Kernel : InvalidIsNone {
    static pointer empty() noexcept { return nullptr; }
    static bool close(pointer h) noexcept { return CloseHandle(h) != FALSE; }
};

struct Service : NullIsNone<SC_HANDLE> {
    static bool close(pointer h) noexcept { return CloseServiceHandle(h) != FALSE; }
};

struct Registry : NullIsNone<HKEY> {
    static bool close(pointer h) noexcept { return RegCloseKey(h) == ERROR_SUCCESS; }
};

template <typename T>
struct Local : NullIsNone<T*> {
    static bool close(T* p) noexcept { return LocalFree(reinterpret_cast<HLOCAL>(p)) == nullptr; }
};

template <typename T>
struct CoTask : NullIsNone<T*> {
    static bool close(T* p) noexcept {
        CoTaskMemFree(p);
        return true;
    }
};

struct Find : InvalidIsNone {
    static bool close(pointer h) noexcept { return FindClose(h) != FALSE; }
};

// FindFirstVolumeW hands out a search that only FindVolumeClose ends.
struct FindVolume : InvalidIsNone {
    static bool close(pointer h) noexcept { return FindVolumeClose(h) != FALSE; }
};

struct DeviceInfo : InvalidIsNone {
    static bool close(pointer h) noexcept { return SetupDiDestroyDeviceInfoList(h) != FALSE; }
};

struct Library : NullIsNone<HMODULE> {
    static bool close(pointer h) noexcept { return FreeLibrary(h) != FALSE; }
};

}  // namespace handle_traits

using KernelHandle = UniqueHandle<handle_traits::Kernel>;
using ServiceHandle = UniqueHandle<handle_traits::Service>;  // OpenSCManagerW, OpenServiceW, CreateServiceW
using RegistryKey = UniqueHandle<handle_traits::Registry>;
template <typename T = void>
using LocalMemory = UniqueHandle<handle_traits::Local<T>>;  // FormatMessageW buffers, SDDL conversions
template <typename T = void>
using CoTaskMemory = UniqueHandle<handle_traits::CoTask<T>>;  // SHGetKnownFolderPath
using FindHandle = UniqueHandle<handle_traits::Find>;        // FindFirstFileW
using VolumeFindHandle = UniqueHandle<handle_traits::FindVolume>;  // FindFirstVolumeW
using DeviceInfoSet = UniqueHandle<handle_traits::DeviceInfo>;  // SetupDiGetClassDevsW
using LibraryHandle = UniqueHandle<handle_traits::Library>;  // LoadLibraryExW

}  // namespace vorix::util
