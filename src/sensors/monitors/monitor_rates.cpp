#include "sensors/monitors/monitor_rates.h"

#include "util/utf16.h"

namespace vorix::sensors::monitors {

std::vector<MonitorRate> monitor_rates_from(const std::vector<DisplayRecord>& records) {
    std::vector<MonitorRate> rates;
    for (const auto& r : records) {
        if (!r.info_ok || !r.mode_ok) continue;
        rates.push_back({util::utf16_to_utf8(r.device_name), r.width, r.height, r.refresh_hz, r.primary});
    }
    return rates;
}

std::vector<MonitorRate> collect_monitor_rates(DisplayReader& reader) { return monitor_rates_from(reader.read()); }

}  // namespace vorix::sensors::monitors
