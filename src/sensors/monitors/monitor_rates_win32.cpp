// Current resolution and refresh rate of each display, from the display module's monitor walk.
#include "display/enumeration_win32.h"
#include "sensors/system_readers_win32.h"

#include <windows.h>

namespace vorix::sensors::win32 {
namespace {

class DisplayReaderWin32 final : public monitors::DisplayReader {
public:
    std::vector<monitors::DisplayRecord> read() override {
        std::vector<monitors::DisplayRecord> records;
        for (const auto& m : display::enumeration::walk_monitors()) {
            monitors::DisplayRecord record;
            record.info_ok = true;
            record.device_name.assign(reinterpret_cast<const char16_t*>(m.info.szDevice), CCHDEVICENAME);
            record.primary = (m.info.dwFlags & MONITORINFOF_PRIMARY) != 0;
            if (m.mode) {
                record.mode_ok = true;
                record.width = m.mode->dmPelsWidth;
                record.height = m.mode->dmPelsHeight;
                record.refresh_hz = m.mode->dmDisplayFrequency;
            }
            records.push_back(std::move(record));
        }
        return records;
    }
};

}  // namespace

std::unique_ptr<monitors::DisplayReader> make_display_reader() { return std::make_unique<DisplayReaderWin32>(); }

}  // namespace vorix::sensors::win32
