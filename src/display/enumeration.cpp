#include "display/enumeration.h"
#include "display/refresh_rate.h"

#include <algorithm>

#include "util/log.h"
#include "util/utf16.h"

namespace vorix::display::enumeration {
namespace {

std::uint32_t extent(std::int32_t low, std::int32_t high) {
    const std::int64_t d = static_cast<std::int64_t>(high) - low;
    return static_cast<std::uint32_t>(std::max<std::int64_t>(d, 0));
}

std::string device_text(const std::u16string& buffer) {
    return util::utf16_to_utf8(util::trim_whitespace(util::until_nul(buffer)));
}

}  // namespace

MonitorRect rect_from_edges(const RawRect& r) {
    return {r.left, r.top, extent(r.left, r.right), extent(r.top, r.bottom)};
}

MonitorInfo monitor_info_from_raw(std::uint32_t index, const RawMonitor& raw) {
    MonitorInfo m;
    m.device_name = util::utf16_to_utf8(util::until_nul(raw.device_name));
    m.index = index;
    m.rect = rect_from_edges(raw.monitor);
    m.work_rect = rect_from_edges(raw.work);
    m.is_primary = raw.primary;
    m.refresh_rate_hz = shown_refresh_rate_hz(raw.display_frequency);
    m.dpi = raw.dpi_x.value_or(96);
    m.scale = static_cast<float>(m.dpi) / 96.0f;
    m.hardware_id = fmt::format("DISPLAY_{}", index);
    m.name = fmt::format("Display {}", index);
    if (raw.device) {
        // Windows keeps at most 128 units of each string.
        auto id = device_text(raw.device->device_id.substr(0, 128));
        if (!id.empty()) m.hardware_id = std::move(id);
        auto friendly = device_text(raw.device->device_string.substr(0, 128));
        if (!friendly.empty()) m.name = std::move(friendly);
    }
    return m;
}

std::vector<MonitorInfo> build_monitor_list(const std::vector<RawMonitor>& raw) {
    std::vector<MonitorInfo> list;
    list.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        MonitorInfo m = monitor_info_from_raw(static_cast<std::uint32_t>(i + 1), raw[i]);
        log::info(kLogTarget,
                  "Detected Monitor #{}: Name='{}', HardwareID='{}', Res={}x{}, Rate={}Hz, Primary={}, DPI={}",
                  m.index, m.name, m.hardware_id, m.rect.width, m.rect.height, m.refresh_rate_hz, m.is_primary,
                  m.dpi);
        list.push_back(std::move(m));
    }
    return list;
}

}  // namespace vorix::display::enumeration
