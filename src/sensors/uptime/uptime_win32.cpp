// Milliseconds since the system started.
#include "sensors/system_readers_win32.h"

#include <windows.h>

namespace vorix::sensors::win32 {
namespace {

class TickSourceWin32 final : public uptime::TickSource {
public:
    std::uint64_t tick_count_ms() override { return GetTickCount64(); }
};

}  // namespace

std::unique_ptr<uptime::TickSource> make_tick_source() { return std::make_unique<TickSourceWin32>(); }

}  // namespace vorix::sensors::win32
