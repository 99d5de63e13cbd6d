#include "sensors/disk/disk_sensor.h"

#include "sensors/disk/drive_letter.h"
#include "sensors/disk/text.h"
#include "util/log.h"
#include "util/utf16.h"

#include <fmt/format.h>

#include <optional>

namespace vorix::sensors::disk {
namespace {

std::string_view health_text(std::uint8_t level) {
    switch (level) {
        case 0: return "正常";
        case 1: return "注意";
        case 2: return "異常";
        default: return "N/A";
    }
}

// The upper-case drive letter of a mount point such as "d:\", nothing for a folder mount.
std::optional<char> mount_letter(std::string_view mount_point) {
    const auto letter = mount_point_letter(mount_point);  // ASCII A-Z only, so it fits a char
    if (!letter) return std::nullopt;
    return static_cast<char>(*letter);
}

float gib(std::uint64_t bytes) { return static_cast<float>(bytes) * (1.0f / 1073741824.0f); }

}  // namespace

namespace smart {

const std::string_view kStartupSmartScript =
    "\n"
    "$diskMap = @{}\n"
    "$parts = Get-CimInstance Win32_LogicalDiskToPartition\n"
    "foreach ($p in $parts) {\n"
    "    $dep = [string]$p.Dependent.DeviceID\n"
    "    $ant = [string]$p.Antecedent.DeviceID\n"
    "    if ($dep -match '^([A-Za-z]):?$') {\n"
    "        $letter = $matches[1].ToUpper()\n"
    "        if ($ant -match 'Disk #(\\d+)') {\n"
    "            $num = $matches[1]\n"
    "            $diskMap[$num] = $letter\n"
    "        }\n"
    "    }\n"
    "}\n"
    "\n"
    "$disks = Get-CimInstance -Namespace 'root\\Microsoft\\Windows\\Storage' -ClassName MSFT_PhysicalDisk\n"
    "foreach ($d in $disks) {\n"
    "    $id = [string]$d.DeviceId\n"
    "    if ($diskMap.ContainsKey($id)) {\n"
    "        $let = $diskMap[$id]\n"
    "        $hs = [string]$d.HealthStatus\n"
    "        $bus = [string]$d.BusType\n"
    "        $model = [string]$d.Model\n"
    "        Write-Output \"$let`:$hs`:$bus`:$model\"\n"
    "    }\n"
    "}\n";

StartupSmartMap parse_startup_smart(std::string_view output) {
    StartupSmartMap map;
    for (const std::string& whole : text::trimmed_lines(output)) {
        std::string_view line = whole;
        if (line.empty()) continue;

        std::vector<std::string_view> parts;
        while (parts.size() < 3) {
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) break;
            parts.push_back(line.substr(0, colon));
            line.remove_prefix(colon + 1);
        }
        parts.push_back(line);  // the last part keeps any further colons
        if (parts.size() < 2 || parts[0].empty()) continue;

        char letter = parts[0][0];
        if (static_cast<unsigned char>(letter) >= 0x80) continue;  // not a drive letter
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        StartupSmartInfo info;
        const std::string health = text::trim_white_space(parts[1]);
        info.health_level = health == "0" ? 0 : health == "1" ? 1 : health == "2" ? 2 : 3;
        const std::string bus = parts.size() > 2 ? text::trim_white_space(parts[2]) : std::string("0");
        info.bus_type = bus == "3"    ? "ATAPI"
                        : bus == "7"  ? "USB"
                        : bus == "8"  ? "RAID"
                        : bus == "11" ? "SATA"
                        : bus == "17" ? "NVMe"
                                      : "Storage";
        info.model = parts.size() > 3 ? text::trim_white_space(parts[3]) : std::string("Unknown");
        log::info(kLogTarget, "Startup Disk SMART: Drive={}: | BusType={} | Model={} | SMART={}", letter,
                  info.bus_type, info.model, health_text(info.health_level));
        map[letter] = std::move(info);
    }
    return map;
}

StartupSmartMap query_startup_smart(const enumeration::PowerShellRun& powershell) {
    if (!powershell) return {};
    const auto output = powershell(kStartupSmartScript);
    if (!output) return {};
    return parse_startup_smart(*output);
}

}  // namespace smart

namespace temperature {

StartupTemperatureMap query_startup_temperatures(const StartupTemperatureSources& sources) {
    log::info(kLogTarget, "Startup Storage Temperature Engine: Running as {}",
              sources.is_elevated() ? "Administrator (Elevated)"
                                    : "Standard User (Non-Elevated: Using Win32 Storage Temperature Query)");
    const std::vector<PhysicalDiskInfo> disks = sources.enumerate();
    log::info(kLogTarget, "Startup Storage Query: Enumerated {} physical drive(s)", disks.size());
    const provider::ProviderList providers = sources.make_providers();
    StartupTemperatureMap map;
    for (const PhysicalDiskInfo& disk : disks) {
        const DiskHealthData result = provider::acquire_disk_health(providers, disk);
        if (!result.temperature_celsius) {
            log::debug(kLogTarget, "PhysicalDrive{} ({}): Non-elevated temperature unavailable (Requires SAT / Helper)",
                       disk.disk_number, disk.model);
            continue;
        }
        log::info(kLogTarget, "PhysicalDrive{} ({}): Startup Temperature {:.1f}°C resolved via {}", disk.disk_number,
                  disk.model, *result.temperature_celsius, result.provider_name);
        for (const char letter : result.drive_letters)
            if (!sources.is_excluded(letter)) map.insert_or_assign(letter, SensorValue<float>::of(*result.temperature_celsius));
    }
    return map;
}

}  // namespace temperature

bool contains_google_drive(std::string_view text) { return text.find("google drive") != std::string_view::npos; }

DiskSensor DiskSensor::create(DiskSensorSources sources) {
    DiskSensor sensor(std::move(sources));
    sensor.volumes_ = sensor.sources_.volumes->list();
    sensor.startup_smart_ = smart::query_startup_smart(sensor.sources_.powershell);
    sensor.startup_temperatures_ = temperature::query_startup_temperatures(sensor.sources_.temperatures);
    for (const auto& [letter, info] : sensor.startup_smart_) {
        const auto t = sensor.startup_temperatures_.find(letter);
        const std::string temperature = t != sensor.startup_temperatures_.end() && t->second.has_value()
                                            ? fmt::format("{:.0f}°C", t->second.value())
                                            : std::string("Unavailable (Requires Elevation)");
        log::info(kDiskLogTarget,
                  "Drive: {}: | StorageType: {} | Model: {} | SMART Provider: MSFT_PhysicalDisk | Temperature "
                  "Provider: Windows Storage API | Privilege: {} | SMART Result: {} | Temperature Result: {}",
                  letter, info.bus_type, info.model, sensor.sources_.temperatures.is_elevated() ? "Admin" : "User",
                  health_text(info.health_level), temperature);
    }
    return sensor;
}

std::vector<DriveInfo> DiskSensor::collect_drives() {
    volumes_ = sources_.volumes->list();
    std::vector<DriveInfo> drives;
    drives.reserve(volumes_.size());
    for (const MountedVolume& v : volumes_) {
        DriveInfo d;
        d.mount_point = v.mount_point;
        d.name = v.name.empty() ? v.mount_point : v.name;
        const auto letter = mount_letter(v.mount_point);
        const bool maps_apply = letter && !sources_.temperatures.is_excluded(*letter) &&
                                !contains_google_drive(text::ascii_lower(v.name)) &&
                                !contains_google_drive(text::ascii_lower(v.mount_point));
        d.temperature = SensorValue<float>::error("N/A");
        d.health = HealthStatus::Unavailable;
        if (maps_apply) {
            if (const auto s = startup_smart_.find(*letter); s != startup_smart_.end())
                d.health = static_cast<HealthStatus>(std::min<std::uint8_t>(s->second.health_level, 3));
            if (const auto t = startup_temperatures_.find(*letter); t != startup_temperatures_.end())
                d.temperature = t->second;
        }
        const std::uint64_t used = v.total_bytes > v.available_bytes ? v.total_bytes - v.available_bytes : 0;
        d.total_gb = gib(v.total_bytes);
        d.available_gb = gib(v.available_bytes);
        d.used_gb = gib(used);
        d.usage_percent =
            v.total_bytes == 0 ? 0.0f : static_cast<float>(used) / static_cast<float>(v.total_bytes) * 100.0f;
        drives.push_back(std::move(d));
    }
    return drives;
}

}  // namespace vorix::sensors::disk
