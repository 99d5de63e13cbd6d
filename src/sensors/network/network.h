// Network throughput of the busiest interface, its addresses, and one ICMP echo.
#pragma once

#include "sensors/network/types.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorix::sensors::network {

using Ipv4 = std::array<std::uint8_t, 4>;
using Ipv6 = std::array<std::uint8_t, 16>;
using IpAddress = std::variant<Ipv4, Ipv6>;

// One interface as the system lists it: byte totals since it came up, and its addresses.
struct InterfaceTotals {
    std::string name;
    std::uint64_t received = 0;
    std::uint64_t transmitted = 0;
    std::vector<IpAddress> addresses;
};

// A row of the system's interface table before selection.
struct InterfaceRow {
    InterfaceTotals totals;
    bool filter_layer = false;  // a filter driver's view of another interface
};

class InterfaceReader {
public:
    virtual ~InterfaceReader() = default;
    // The current interface table; empty on failure.
    virtual std::vector<InterfaceRow> read() = 0;
};

// Outcome of one ICMP echo at the system level.
struct EchoReply {
    bool opened = false;   // the ICMP handle could be created
    bool replied = false;  // at least one reply came back
    std::uint32_t status = 0;
    std::uint32_t round_trip_ms = 0;
};

class EchoSender {
public:
    virtual ~EchoSender() = default;
    virtual EchoReply send_echo(const Ipv4& address, std::span<const std::uint8_t> payload,
                                std::uint32_t timeout_ms) = 0;
};

inline constexpr std::string_view kPingPayload = "VORIX_PING";
inline constexpr std::uint32_t kPingTimeoutMs = 1000;

// Drops filter-layer rows and later rows that repeat a name, keeping the table's order.
std::vector<InterfaceTotals> select_interfaces(std::vector<InterfaceRow> rows);

// Dotted decimal with exactly four octets 0-255, no leading zeros, nothing else.
std::optional<Ipv4> parse_ipv4(std::string_view text);
std::string format_ipv4(const Ipv4& address);
// Canonical text form (RFC 5952); IPv4-mapped addresses end in dotted decimal.
std::string format_ipv6(const Ipv6& address);

// Bytes per second as bits per second: value right-aligned in 5 characters and unit.
std::pair<std::string, std::string> format_bit_rate(double bytes_per_second);
// "12.0 Mbps", "0 bps".
std::string format_rate_text(double bytes_per_second);

PingResult ping_host(EchoSender& sender, std::string_view target);

// The rate part of the network record.
struct NetworkRates {
    std::string interface = "Ethernet / Wi-Fi";
    double download_bps = 0.0;
    double upload_bps = 0.0;
    std::string ipv4 = "127.0.0.1";
    std::string ipv6 = "--";
};

// Measures rates only when the interface totals were refreshed, over the real time between
// two refreshes; snapshots in between carry the newest measurement.
class NetworkSensor {
public:
    using Clock = std::chrono::steady_clock;
    explicit NetworkSensor(Clock::time_point created) : previous_time_(created) {}

    // Called after each refresh of the interface totals.
    void update(const std::vector<InterfaceTotals>& interfaces, Clock::time_point now);
    const NetworkRates& rates() const { return rates_; }
    // The newest measurement with one fresh echo to the target.
    NetworkSnapshot sample(EchoSender& sender, std::string_view ping_target) const;

private:
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> previous_;
    Clock::time_point previous_time_;
    NetworkRates rates_;
};

}  // namespace vorix::sensors::network
