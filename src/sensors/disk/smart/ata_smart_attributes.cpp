#include "sensors/disk/smart/ata_smart_attributes.h"

#include "sensors/disk/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace vorix::sensors::disk::smart::ata_smart {
namespace {

bool in_range(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }

}  // namespace

uint16_t AtaSmartAttribute::sector_count() const { return static_cast<uint16_t>(raw[0] | (raw[1] << 8)); }

AtaSmartAttribute read_attribute(std::span<const uint8_t> block, std::size_t index) {
    const auto e = block.subspan(kAttributeTableOffset + kAttributeEntrySize * index, kAttributeEntrySize);
    AtaSmartAttribute a;
    a.id = e[0];
    a.flags = static_cast<uint16_t>(e[1] | (e[2] << 8));
    a.current = e[3];
    a.worst = e[4];
    std::copy(e.begin() + 5, e.begin() + 11, a.raw.begin());
    a.reserved = e[11];
    return a;
}

bool is_seagate_model(std::string_view model) {
    if (text::ascii_upper(model).find("SEAGATE") != std::string::npos) return true;
    return model.size() >= 2 && model[0] == 'S' && model[1] == 'T';
}

Result<AtaSmartSummary, ProviderError> parse_ata_smart_attributes(std::span<const uint8_t> buffer, std::size_t length,
                                                                  std::string_view model) {
    length = std::min(length, buffer.size());
    if (length < kSmartDataSize)
        return fail(ProviderError::parse(fmt::format("ATA SMART buffer too small: {} bytes (required 512)", length)));

    std::vector<AtaSmartAttribute> entries;
    for (std::size_t i = 0; i < kAttributeCount; ++i) {
        AtaSmartAttribute a = read_attribute(buffer, i);
        if (a.id != 0) entries.push_back(a);
    }
    if (entries.empty()) return fail(ProviderError::parse("No valid SMART attributes found in ATA table"));

    const bool seagate = is_seagate_model(model);
    AtaSmartSummary s;
    auto set_temperature = [&s](unsigned value, uint8_t attribute) {
        s.temperature_celsius = static_cast<float>(value);
        s.raw_temperature = value;
        s.temperature_attribute = attribute;
    };

    for (const auto& a : entries) {
        switch (a.id) {
            case 5: s.reallocated_sectors = a.sector_count(); break;
            case 197: s.pending_sectors = a.sector_count(); break;
            case 198: s.offline_uncorrectable = a.sector_count(); break;
            case 194:
                // A usable 194 always decides, wherever it stands.
                if (in_range(a.raw[0], 1, 99)) set_temperature(a.raw[0], 194);
                else if (in_range(a.raw[1], 1, 99)) set_temperature(a.raw[1], 194);
                break;
            case 190:
                if (s.temperature_celsius) break;
                if (in_range(a.raw[0], 1, 99)) set_temperature(a.raw[0], 190);
                else if (in_range(a.current, 1, 99))
                    // Seagate's airflow attribute counts down from 100.
                    set_temperature(seagate ? 100u - a.current : a.current, 190);
                break;
            case 231:
                if (!s.temperature_celsius && in_range(a.raw[0], 1, 99)) set_temperature(a.raw[0], 231);
                if (in_range(a.current, 1, 100)) s.remaining_life = a.current;
                break;
            case 169:
            case 202:
            case 232:
                if (!s.remaining_life && in_range(a.current, 1, 100)) s.remaining_life = a.current;
                break;
            default: break;
        }
    }

    if (s.offline_uncorrectable != 0 || s.reallocated_sectors > 99) s.health_status = HealthStatus::Critical;
    else if (s.reallocated_sectors != 0 || s.pending_sectors != 0 || (s.remaining_life && *s.remaining_life < 6))
        s.health_status = HealthStatus::Caution;
    else s.health_status = HealthStatus::Healthy;
    return s;
}

void apply_summary(const AtaSmartSummary& summary, DiskHealthData& out) {
    out.temperature_celsius = summary.temperature_celsius;
    out.raw_temperature = summary.raw_temperature;
    out.temperature_sensors.clear();
    if (summary.temperature_celsius) out.temperature_sensors.push_back(*summary.temperature_celsius);
    out.wear_percentage.reset();
    if (summary.remaining_life) out.wear_percentage = static_cast<uint8_t>(100 - *summary.remaining_life);
    out.critical_warning.reset();
    out.health_status = summary.health_status;
}

}  // namespace vorix::sensors::disk::smart::ata_smart
