#include <windows.h>

#include <thread>

#include "platform/windows/single_instance.h"
#include "util/system_error.h"

namespace vorix::platform::windows::single_instance {

MutexApi system_mutex_api(std::u16string name) {
    MutexApi api;
    api.create = [wide = std::wstring(name.begin(), name.end())] {
        const HANDLE h = CreateMutexW(nullptr, TRUE, wide.c_str());
        const DWORD error = GetLastError();
        return classify_create_mutex(reinterpret_cast<NativeHandle>(h), error);
    };
    api.close = [](NativeHandle h) { CloseHandle(reinterpret_cast<HANDLE>(h)); };
    api.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    api.describe_error = [](std::uint32_t code) { return util::system_error_text(code); };
    return api;
}

AcquireResult SingleInstanceGuard::acquire(bool elevated_restart) {
    return acquire_with(elevated_restart, system_mutex_api());
}

}  // namespace vorix::platform::windows::single_instance
