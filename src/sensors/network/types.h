// The network part of a snapshot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vorix::sensors::network {

// Outcome of one ICMP echo: the round trip in milliseconds, or why there is none.
struct PingResult {
    std::optional<std::uint32_t> millis;
    std::string error;  // "Invalid IP", "ICMP Init Failed", "Timeout", "Status N"

    static PingResult reply(std::uint32_t ms) { return PingResult{ms, {}}; }
    static PingResult failure(std::string text) { return PingResult{std::nullopt, std::move(text)}; }
    bool succeeded() const { return millis.has_value(); }

    bool operator==(const PingResult&) const = default;
};

struct NetworkSnapshot {
    std::string interface;      // busiest interface; "Ethernet / Wi-Fi" when none was chosen
    std::string download_text;  // rate as bits per second, e.g. "12.0 Mbps"
    std::string upload_text;
    std::string ipv4;           // "127.0.0.1" when none qualified
    std::string ipv6;           // "--" when none qualified
    PingResult ping;
    double download_bps = 0.0;  // bytes per second
    double upload_bps = 0.0;

    bool operator==(const NetworkSnapshot&) const = default;
};

}  // namespace vorix::sensors::network
