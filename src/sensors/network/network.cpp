#include "sensors/network/network.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace vorix::sensors::network {

std::vector<InterfaceTotals> select_interfaces(std::vector<InterfaceRow> rows) {
    std::vector<InterfaceTotals> result;
    std::set<std::string> seen;
    for (auto& row : rows) {
        if (row.filter_layer) continue;
        if (!seen.insert(row.totals.name).second) continue;
        result.push_back(std::move(row.totals));
    }
    return result;
}

std::optional<Ipv4> parse_ipv4(std::string_view text) {
    Ipv4 address{};
    std::size_t pos = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        const std::size_t start = pos;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        const std::size_t digits = pos - start;
        if (digits == 0 || value > 255) return std::nullopt;
        if (digits > 1 && text[start] == '0') return std::nullopt;
        address[static_cast<std::size_t>(octet)] = static_cast<std::uint8_t>(value);
    }
    if (pos != text.size()) return std::nullopt;
    return address;
}

std::string format_ipv4(const Ipv4& a) { return fmt::format("{}.{}.{}.{}", a[0], a[1], a[2], a[3]); }

std::string format_ipv6(const Ipv6& a) {
    std::array<std::uint16_t, 8> groups{};
    for (std::size_t i = 0; i < 8; ++i) groups[i] = static_cast<std::uint16_t>((a[2 * i] << 8) | a[2 * i + 1]);

    const bool mapped = std::all_of(groups.begin(), groups.begin() + 5, [](auto g) { return g == 0; }) &&
                        groups[5] == 0xFFFF;
    if (mapped) return fmt::format("::ffff:{}.{}.{}.{}", a[12], a[13], a[14], a[15]);

    // Longest run of two or more zero groups; the first such run on a tie.
    int best_start = -1, best_len = 0;
    for (int i = 0; i < 8;) {
        if (groups[static_cast<std::size_t>(i)] != 0) { ++i; continue; }
        int j = i;
        while (j < 8 && groups[static_cast<std::size_t>(j)] == 0) ++j;
        if (j - i > best_len && j - i >= 2) { best_start = i; best_len = j - i; }
        i = j;
    }
    std::string out;
    for (int i = 0; i < 8; ++i) {
        if (i == best_start) {
            out += "::";
            i += best_len - 1;
            continue;
        }
        if (!out.empty() && out.back() != ':') out += ':';
        out += fmt::format("{:x}", groups[static_cast<std::size_t>(i)]);
    }
    return out;
}

std::pair<std::string, std::string> format_bit_rate(double bytes_per_second) {
    double bits = bytes_per_second * 8.0;
    if (std::isnan(bits) || bits < 0.0) bits = 0.0;
    if (bits >= 999950000.0) return {fmt::format("{:>5.1f}", bits / 1e9), "Gbps"};
    if (bits >= 999950.0) return {fmt::format("{:>5.1f}", bits / 1e6), "Mbps"};
    if (bits >= 999.5) return {fmt::format("{:>5.1f}", bits / 1e3), "Kbps"};
    return {fmt::format("{:>5.0f}", bits), "bps"};
}

std::string format_rate_text(double bytes_per_second) {
    auto [value, unit] = format_bit_rate(bytes_per_second);
    const auto first = value.find_first_not_of(' ');
    const auto last = value.find_last_not_of(' ');
    const std::string trimmed = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    return trimmed + " " + unit;
}

PingResult ping_host(EchoSender& sender, std::string_view target) {
    const auto address = parse_ipv4(target);
    if (!address) return PingResult::failure("Invalid IP");
    const auto* payload = reinterpret_cast<const std::uint8_t*>(kPingPayload.data());
    const auto reply = sender.send_echo(*address, {payload, kPingPayload.size()}, kPingTimeoutMs);
    if (!reply.opened) return PingResult::failure("ICMP Init Failed");
    if (!reply.replied) return PingResult::failure("Timeout");
    if (reply.status != 0) return PingResult::failure(fmt::format("Status {}", reply.status));
    return PingResult::reply(reply.round_trip_ms);
}

void NetworkSensor::update(const std::vector<InterfaceTotals>& interfaces, Clock::time_point now) {
    const double elapsed = std::max(std::chrono::duration<double>(now - previous_time_).count(), 0.1);
    previous_time_ = now;

    NetworkRates next;
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> listed;
    bool chosen = false;
    double best_sum = 0.0;
    for (const auto& iface : interfaces) {
        const auto stored = previous_.find(iface.name);
        if (stored != previous_.end()) {
            const auto [old_rx, old_tx] = stored->second;
            const double rx = static_cast<double>(iface.received >= old_rx ? iface.received - old_rx : 0) / elapsed;
            const double tx = static_cast<double>(iface.transmitted >= old_tx ? iface.transmitted - old_tx : 0) / elapsed;
            if (rx + tx > best_sum || !chosen) {
                chosen = true;
                best_sum = rx + tx;
                next.interface = iface.name;
                next.download_bps = rx;
                next.upload_bps = tx;
                // Address texts carry over from earlier candidates for a family this one lacks.
                for (const auto& address : iface.addresses) {
                    if (const auto* v4 = std::get_if<Ipv4>(&address)) {
                        if ((*v4)[0] != 127) next.ipv4 = format_ipv4(*v4);
                    } else {
                        const auto& v6 = std::get<Ipv6>(address);
                        const bool loopback = std::all_of(v6.begin(), v6.end() - 1, [](auto b) { return b == 0; }) &&
                                              v6[15] == 1;
                        if (!loopback) next.ipv6 = format_ipv6(v6);
                    }
                }
            }
        }
        listed[iface.name] = {iface.received, iface.transmitted};
    }
    // An interface no longer listed is forgotten: when it comes back, the bytes it counted while
    // away are not a rate.
    previous_ = std::move(listed);
    rates_ = std::move(next);
}

NetworkSnapshot NetworkSensor::sample(EchoSender& sender, std::string_view ping_target) const {
    NetworkSnapshot snapshot;
    snapshot.interface = rates_.interface;
    snapshot.ipv4 = rates_.ipv4;
    snapshot.ipv6 = rates_.ipv6;
    snapshot.ping = ping_host(sender, ping_target);
    snapshot.download_text = format_rate_text(rates_.download_bps);
    snapshot.upload_text = format_rate_text(rates_.upload_bps);
    snapshot.download_bps = rates_.download_bps;
    snapshot.upload_bps = rates_.upload_bps;
    return snapshot;
}

}  // namespace vorix::sensors::network
