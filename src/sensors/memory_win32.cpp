// Physical memory totals.
#include "sensors/system_readers_win32.h"

#include <windows.h>

namespace vorix::sensors::win32 {
namespace {

class MemoryReaderWin32 final : public MemoryReader {
public:
    std::optional<MemoryStatus> read() override {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof(status);
        if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
        return MemoryStatus{status.ullTotalPhys, status.ullAvailPhys};
    }
};

}  // namespace

std::unique_ptr<MemoryReader> make_memory_reader() { return std::make_unique<MemoryReaderWin32>(); }

}  // namespace vorix::sensors::win32
