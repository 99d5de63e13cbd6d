// One running instance per logon session, held through a named mutex.
//
// The retry rule is portable and runs over injected operations (MutexApi); the Windows build
// supplies the real ones (single_instance_win32.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vorix::platform::windows::single_instance {

inline constexpr const char* kLogTarget = "vorix_system_monitor::platform::windows::single_instance";
// Local\ keeps the mutex inside the current logon session.
inline constexpr char16_t kMutexName[] = u"Local\\Zeph_Widget_SingleInstance_Mutex";
// A copy started by the elevated restart waits for the ending copy to let go of the mutex.
inline constexpr std::uint32_t kElevatedAttempts = 40;
inline constexpr std::chrono::milliseconds kRetryDelay{50};

// A native handle as an integer: 0 holds nothing, all bits set is INVALID_HANDLE_VALUE.
using NativeHandle = std::uintptr_t;
inline constexpr NativeHandle kInvalidHandle = ~NativeHandle{0};

enum class MutexCreate {
    Created,        // a handle came back and the mutex is new
    AlreadyExists,  // a handle came back to a mutex that another instance created
    AccessDenied,   // no handle: the mutex exists but this process may not open it
    Failed,         // no handle, any other error
};

struct CreateMutexResult {
    MutexCreate status = MutexCreate::Failed;
    NativeHandle handle = 0;  // set for Created and AlreadyExists
    std::uint32_t error = 0;  // the last Win32 error of the call
};

// Sorts out what CreateMutexW returned together with GetLastError.
CreateMutexResult classify_create_mutex(NativeHandle handle, std::uint32_t last_error);

struct MutexApi {
    std::function<CreateMutexResult()> create;              // CreateMutexW(nullptr, TRUE, name)
    std::function<void(NativeHandle)> close;                // failures ignored
    std::function<void(std::chrono::milliseconds)> sleep;
    std::function<std::string(std::uint32_t)> describe_error;  // system error text for a code
};

struct AcquireResult;

class SingleInstanceGuard {
public:
    // One attempt, or up to kElevatedAttempts when the process was started with --elevated.
    static AcquireResult acquire(bool elevated_restart);  // Windows build only
    static AcquireResult acquire_with(bool elevated_restart, const MutexApi& api);

    SingleInstanceGuard(NativeHandle handle, std::function<void(NativeHandle)> close);
    SingleInstanceGuard(SingleInstanceGuard&& other) noexcept;
    SingleInstanceGuard& operator=(SingleInstanceGuard&& other) noexcept;
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;
    ~SingleInstanceGuard();

    // Closes the handle unless it is 0 or invalid, then holds nothing.
    void drop();
    NativeHandle handle() const { return handle_; }

private:
    NativeHandle handle_ = 0;
    std::function<void(NativeHandle)> close_;
};

struct AcquireResult {
    bool acquired = false;
    std::optional<SingleInstanceGuard> guard;  // present exactly when acquired
};

#if defined(_WIN32)
// The real operations on the mutex of the given name.
MutexApi system_mutex_api(std::u16string name = kMutexName);
#endif

}  // namespace vorix::platform::windows::single_instance
