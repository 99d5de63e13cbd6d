#include "platform/windows/single_instance.h"

#include <utility>

#include "util/log.h"

namespace vorix::platform::windows::single_instance {
namespace {

constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorAlreadyExists = 183;

bool holds_handle(NativeHandle h) { return h != 0 && h != kInvalidHandle; }

}  // namespace

CreateMutexResult classify_create_mutex(NativeHandle handle, std::uint32_t last_error) {
    if (holds_handle(handle)) {
        const auto status = last_error == kErrorAlreadyExists ? MutexCreate::AlreadyExists : MutexCreate::Created;
        return {status, handle, last_error};
    }
    const auto status = last_error == kErrorAccessDenied ? MutexCreate::AccessDenied : MutexCreate::Failed;
    return {status, 0, last_error};
}

AcquireResult SingleInstanceGuard::acquire_with(bool elevated_restart, const MutexApi& api) {
    const std::uint32_t max_attempts = elevated_restart ? kElevatedAttempts : 1;
    for (std::uint32_t attempt = 1;; ++attempt) {
        const CreateMutexResult r = api.create();
        const bool may_retry = attempt < max_attempts;
        switch (r.status) {
            case MutexCreate::Created:
                log::info(kLogTarget, "Successfully acquired single instance mutex (attempt {}/{})", attempt,
                          max_attempts);
                return {true, SingleInstanceGuard(r.handle, api.close)};
            case MutexCreate::AlreadyExists:
                // The handle opens the other instance's mutex: never keep it.
                if (holds_handle(r.handle)) api.close(r.handle);
                if (may_retry) break;
                log::warn(kLogTarget, "Another instance of Zeph_Widget is already running (ERROR_ALREADY_EXISTS).");
                return {};
            case MutexCreate::AccessDenied:
                if (may_retry) break;
                log::warn(kLogTarget,
                          "Access denied when acquiring mutex. An instance is likely running with different "
                          "privileges: {}",
                          api.describe_error(r.error));
                return {};
            case MutexCreate::Failed:
                log::warn(kLogTarget, "Failed to create mutex: {}", api.describe_error(r.error));
                return {};
        }
        api.sleep(kRetryDelay);
    }
}

SingleInstanceGuard::SingleInstanceGuard(NativeHandle handle, std::function<void(NativeHandle)> close)
    : handle_(handle), close_(std::move(close)) {}

SingleInstanceGuard::SingleInstanceGuard(SingleInstanceGuard&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), close_(std::move(other.close_)) {}

SingleInstanceGuard& SingleInstanceGuard::operator=(SingleInstanceGuard&& other) noexcept {
    if (this != &other) {
        drop();
        handle_ = std::exchange(other.handle_, 0);
        close_ = std::move(other.close_);
    }
    return *this;
}

SingleInstanceGuard::~SingleInstanceGuard() { drop(); }

void SingleInstanceGuard::drop() {
    if (holds_handle(handle_) && close_) close_(handle_);
    handle_ = 0;
}

}  // namespace vorix::platform::windows::single_instance
