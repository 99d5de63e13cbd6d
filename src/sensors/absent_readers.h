// Readers for a system that offers none of these figures: each answers as a failed query.
#pragma once

#include "sensors/cpu/readers.h"
#include "sensors/memory.h"
#include "sensors/monitors/monitor_rates.h"
#include "sensors/network/network.h"
#include "sensors/power/power.h"
#include "sensors/uptime/uptime.h"

namespace vorix::sensors {

class AbsentProcessorReader : public cpu::ProcessorReader {
public:
    std::vector<cpu::ProcessorTimes> read_times() override { return {}; }
    std::vector<std::uint32_t> read_mhz() override { return {}; }
    std::string read_brand() override { return {}; }
    std::vector<std::uint8_t> read_core_records() override { return {}; }
};

class AbsentMemoryReader : public MemoryReader {
public:
    std::optional<MemoryStatus> read() override { return std::nullopt; }
};

class AbsentInterfaceReader : public network::InterfaceReader {
public:
    std::vector<network::InterfaceRow> read() override { return {}; }
};

class AbsentEchoSender : public network::EchoSender {
public:
    network::EchoReply send_echo(const network::Ipv4&, std::span<const std::uint8_t>, std::uint32_t) override {
        return {};
    }
};

class AbsentTickSource : public uptime::TickSource {
public:
    std::uint64_t tick_count_ms() override { return 0; }
};

class AbsentPowerStatusReader : public power::PowerStatusReader {
public:
    std::optional<power::PowerStatus> read() override { return std::nullopt; }
};

class AbsentDisplayReader : public monitors::DisplayReader {
public:
    std::vector<monitors::DisplayRecord> read() override { return {}; }
};

}  // namespace vorix::sensors
