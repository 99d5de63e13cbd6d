// Device data blocks built from published figures of real drives, laid out as the standards
// define them: the NVMe SMART / Health Information log page (NVMe Base Specification, log
// page 02h) and the ATA SMART READ DATA structure (ATA/ACS).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vorix::test {

// Every field of the NVMe health log that the fixtures fill. 16-byte counters hold values
// below 2^64 here.
struct NvmeHealthFigures {
    uint8_t critical_warning = 0;
    uint16_t composite_kelvin = 0;
    uint8_t available_spare = 0;
    uint8_t available_spare_threshold = 0;
    uint8_t percentage_used = 0;
    uint64_t data_units_read = 0;
    uint64_t data_units_written = 0;
    uint64_t host_read_commands = 0;
    uint64_t host_write_commands = 0;
    uint64_t controller_busy_time = 0;
    uint64_t power_cycles = 0;
    uint64_t power_on_hours = 0;
    uint64_t unsafe_shutdowns = 0;
    uint64_t media_errors = 0;
    uint64_t error_log_entries = 0;
    uint32_t warning_temperature_time = 0;
    uint32_t critical_temperature_time = 0;
    std::array<uint16_t, 8> sensor_kelvin{};
};

// NVMe log page offsets.
namespace nvme_offset {
inline constexpr std::size_t kCriticalWarning = 0;
inline constexpr std::size_t kCompositeTemperature = 1;
inline constexpr std::size_t kAvailableSpare = 3;
inline constexpr std::size_t kAvailableSpareThreshold = 4;
inline constexpr std::size_t kPercentageUsed = 5;
inline constexpr std::size_t kDataUnitsRead = 32;
inline constexpr std::size_t kDataUnitsWritten = 48;
inline constexpr std::size_t kHostReadCommands = 64;
inline constexpr std::size_t kHostWriteCommands = 80;
inline constexpr std::size_t kControllerBusyTime = 96;
inline constexpr std::size_t kPowerCycles = 112;
inline constexpr std::size_t kPowerOnHours = 128;
inline constexpr std::size_t kUnsafeShutdowns = 144;
inline constexpr std::size_t kMediaErrors = 160;
inline constexpr std::size_t kErrorLogEntries = 176;
inline constexpr std::size_t kWarningTemperatureTime = 192;
inline constexpr std::size_t kCriticalTemperatureTime = 196;
inline constexpr std::size_t kTemperatureSensor1 = 200;
}  // namespace nvme_offset

std::vector<uint8_t> nvme_health_page(const NvmeHealthFigures& f);
// A health log with a full spare (100 %, threshold 10 %) and these figures.
std::vector<uint8_t> nvme_health_page(uint16_t composite_kelvin, uint8_t critical_warning, uint8_t percentage_used,
                                      const std::array<uint16_t, 8>& sensor_kelvin);

// One attribute as smartctl lists it: id, flags, VALUE, WORST and the 48-bit raw value.
struct AtaAttributeFigures {
    uint8_t id = 0;
    uint16_t flags = 0;
    uint8_t current = 0;
    uint8_t worst = 0;
    uint64_t raw = 0;
};

// 512-byte SMART READ DATA block: revision word, up to 30 attribute entries from offset 2,
// the offline-collection status bytes, and the checksum in byte 511 (all bytes sum to 0).
std::vector<uint8_t> ata_smart_block(uint16_t revision, const std::vector<AtaAttributeFigures>& attributes);

// ---- the drives

// A healthy NVMe drive with three temperature sensors (smartctl -x output published in the
// canonical/checkbox issue 102): 30 °C composite, sensors 30, 39 and 47 °C.
NvmeHealthFigures nvme_checkbox_issue_102();
// Samsung MZVL2512HCJQ-00B00 reporting critical warning 0x04 at 100 % used (smartmontools
// issue 537): 28 °C, spare 100 %, threshold 10 %.
NvmeHealthFigures nvme_samsung_pm9a1_critical();

// Seagate Barracuda ES.2 1 TB with 39 reallocated, 2008 pending and 2008 offline-uncorrectable
// sectors; 194 and 190 both at 32 °C (smartctl -A published on the luna2-linux blog).
std::vector<AtaAttributeFigures> ata_seagate_es2_failing();
// WDC WD80EFZX-68UW8N0 (WD Red 8 TB), healthy, 194 raw 193274773534 = 30 °C with min/max
// bytes (netdata issue 5919).
std::vector<AtaAttributeFigures> ata_wd_red_8tb();
// Crucial CT500BX500SSD1, 194 raw 163210199071 = 31 °C in raw byte 0 (smartmontools issue 243).
std::vector<AtaAttributeFigures> ata_crucial_bx500_500gb();
// Crucial CT1000MX500SSD1 with 19 % lifetime remaining in attribute 202 and 246 total host
// sectors written 23996625190 (smartmontools issue 296); no temperature attribute listed.
std::vector<AtaAttributeFigures> ata_crucial_mx500_1tb();

}  // namespace vorix::test
