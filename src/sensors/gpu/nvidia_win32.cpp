// nvml.dll is loaded only from places an unprivileged user cannot write to: the system folder,
// then NVIDIA's install folder under Program Files (found through the known-folder API, not an
// environment variable). The program may run elevated, so the DLL search path is never used.
#include "sensors/gpu/nvidia.h"

#include "util/handle_win32.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace vorix::sensors::gpu::nvidia {
namespace {

class Win32NvmlLibrary final : public NvmlLibrary {
public:
    explicit Win32NvmlLibrary(util::LibraryHandle module) : module_(std::move(module)) {}
    void* symbol(const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(module_.get(), name));
    }

private:
    util::LibraryHandle module_;
};

std::wstring program_files_nvml_path() {
    util::CoTaskMemory<wchar_t> folder;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramFiles, KF_FLAG_DEFAULT, nullptr, folder.put())) || !folder) {
        return {};
    }
    return std::wstring(folder.get()) + L"\\NVIDIA Corporation\\NVSMI\\nvml.dll";
}

std::unique_ptr<NvmlLibrary> load_nvml(std::string& error) {
    util::LibraryHandle module(LoadLibraryExW(L"nvml.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    DWORD code = module ? 0 : GetLastError();
    if (!module) {
        const std::wstring path = program_files_nvml_path();
        if (!path.empty()) {
            module.reset(LoadLibraryExW(path.c_str(), nullptr,
                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
            if (!module) code = GetLastError();
        }
    }
    if (!module) {
        error = "The NVML library could not be loaded: " + util::os_error_text(code);
        return nullptr;
    }
    return std::make_unique<Win32NvmlLibrary>(std::move(module));
}

}  // namespace

NvmlLibraryLoader system_nvml_loader() {
    static const NvmlLibraryLoader loader =
        pausing_after_failure(load_nvml, kLoadRetryPause, [] { return std::chrono::steady_clock::now(); });
    return loader;
}

}  // namespace vorix::sensors::gpu::nvidia
