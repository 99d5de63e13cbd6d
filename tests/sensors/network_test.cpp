#include "sensors/network/interface_table.h"
#include "sensors/network/network.h"
#include "support/sensor_fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <map>
#include <functional>

using namespace vorix::sensors::network;
using namespace std::chrono_literals;

namespace {

InterfaceTotals iface(std::string name, std::uint64_t rx, std::uint64_t tx, std::vector<IpAddress> addresses = {}) {
    return InterfaceTotals{std::move(name), rx, tx, std::move(addresses)};
}

Ipv6 v6(std::initializer_list<std::uint16_t> groups) {
    Ipv6 a{};
    std::size_t i = 0;
    for (auto g : groups) {
        a[i++] = static_cast<std::uint8_t>(g >> 8);
        a[i++] = static_cast<std::uint8_t>(g & 0xFF);
    }
    return a;
}

struct ScriptedEcho : EchoSender {
    EchoReply reply;
    int calls = 0;
    Ipv4 last{};
    std::string payload;
    std::uint32_t timeout = 0;
    EchoReply send_echo(const Ipv4& address, std::span<const std::uint8_t> p, std::uint32_t t) override {
        ++calls;
        last = address;
        payload.assign(p.begin(), p.end());
        timeout = t;
        return reply;
    }
};

}  // namespace

TEST(NetworkFormat, BitRates) {
    struct Case { double bytes_per_second; const char* value; const char* unit; const char* text; };
    const Case cases[] = {
        {0, "    0", "bps", "0 bps"},
        {-5, "    0", "bps", "0 bps"},
        {std::nan(""), "    0", "bps", "0 bps"},
        {124.9, "  999", "bps", "999 bps"},
        {124.95, "  1.0", "Kbps", "1.0 Kbps"},
        {999949.0 / 8, "999.9", "Kbps", "999.9 Kbps"},
        {999950.0 / 8, "  1.0", "Mbps", "1.0 Mbps"},
        {1500000, " 12.0", "Mbps", "12.0 Mbps"},
        {125000000, "  1.0", "Gbps", "1.0 Gbps"},
        {999950000.0 / 8, "  1.0", "Gbps", "1.0 Gbps"},
        {31.25, "  250", "bps", "250 bps"},    // 250 bits exactly
        {0.0625 * 125, "   62", "bps", "62 bps"},  // 62.5 bits: a tie goes to the even digit
        {1.25e12, "10000.0", "Gbps", "10000.0 Gbps"},
    };
    for (const auto& c : cases) {
        const auto [value, unit] = format_bit_rate(c.bytes_per_second);
        EXPECT_EQ(value, c.value) << c.bytes_per_second;
        EXPECT_EQ(unit, c.unit) << c.bytes_per_second;
        EXPECT_EQ(format_rate_text(c.bytes_per_second), c.text);
    }
}

TEST(NetworkFormat, Ipv4Parsing) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true}, {"8.8.8.8", true}, {"255.255.255.255", true}, {"0.0.0.0", true},
        {"256.0.0.1", false}, {"1.2.3", false}, {"1.2.3.4.5", false}, {"01.2.3.4", false},
        {"1.2.3.4 ", false}, {" 1.2.3.4", false}, {"localhost", false}, {"::1", false},
        {"", false}, {"1..3.4", false}, {"1234.1.1.1", false}, {"+1.2.3.4", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(parse_ipv4(text).has_value(), ok) << text;
    EXPECT_EQ(parse_ipv4("192.168.1.10"), (Ipv4{192, 168, 1, 10}));
}

TEST(NetworkFormat, Ipv6Text) {
    const std::pair<Ipv6, const char*> cases[] = {
        {v6({0xfe80, 0, 0, 0, 0, 0, 0, 1}), "fe80::1"},
        {v6({0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
        {v6({0, 0, 0, 0, 0, 0, 0, 0}), "::"},
        {v6({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}), "2001:db8::1:0:0:1"},  // first of equal runs
        {v6({0x2001, 0xdb8, 0, 1, 1, 1, 1, 1}), "2001:db8:0:1:1:1:1:1"},  // a single zero stays
        {v6({0x2001, 0xDB8, 0xABCD, 0x12, 0, 0, 0, 0}), "2001:db8:abcd:12::"},
        {v6({0, 0, 0, 0, 0, 0xffff, 0xc000, 0x0280}), "::ffff:192.0.2.128"},
        {v6({1, 0, 0, 2, 0, 0, 0, 3}), "1:0:0:2::3"},
    };
    for (const auto& [address, text] : cases) EXPECT_EQ(format_ipv6(address), text);
}

TEST(NetworkInterfaces, FilterLayersAndRepeatedNamesAreDropped) {
    std::vector<InterfaceRow> rows = {
        {iface("Ethernet", 1, 1), false},
        {iface("Ethernet-WFP Native MAC Layer LightWeight Filter-0000", 1, 1), true},
        {iface("Loopback Pseudo-Interface 1", 0, 0), false},
        {iface("Wi-Fi", 5, 5), false},
        {iface("Ethernet", 99, 99), false},
    };
    const auto selected = select_interfaces(rows);
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[0].name, "Ethernet");
    EXPECT_EQ(selected[0].received, 1u);
    EXPECT_EQ(selected[1].name, "Loopback Pseudo-Interface 1");
    EXPECT_EQ(selected[2].name, "Wi-Fi");
}

namespace {

// The system's side of the interface table, scripted; the reader owns the source, the test
// keeps this state.
struct TableState {
    std::optional<std::vector<KnownInterface>> table;
    std::map<std::uint64_t, ByteTotals> totals;  // a key missing here cannot be read
    bool changed = false;
    std::uint64_t now = 1000;
    int table_reads = 0;
    std::vector<std::uint64_t> totals_reads;
};

struct ScriptedTable : InterfaceTableSource {
    TableState& s;
    explicit ScriptedTable(TableState& s) : s(s) {}
    std::optional<std::vector<KnownInterface>> read_table() override {
        ++s.table_reads;
        return s.table;
    }
    std::optional<ByteTotals> read_totals(std::uint64_t key) override {
        s.totals_reads.push_back(key);
        const auto found = s.totals.find(key);
        if (found == s.totals.end()) return std::nullopt;
        return found->second;
    }
    bool take_change() override { return std::exchange(s.changed, false); }
    std::uint64_t now_ms() override { return s.now; }
};

KnownInterface known(std::uint64_t key, std::string name, std::uint64_t rx, bool filter = false) {
    KnownInterface k;
    k.key = key;
    k.row.totals = iface(std::move(name), rx, rx / 2, {Ipv4{192, 168, 1, static_cast<std::uint8_t>(key)}});
    k.row.filter_layer = filter;
    return k;
}

std::vector<std::uint64_t> received(const std::vector<InterfaceRow>& rows) {
    std::vector<std::uint64_t> out;
    for (const auto& r : rows) out.push_back(r.totals.received);
    return out;
}

}  // namespace

TEST(InterfaceTable, BetweenTableReadsOnlyTheKnownInterfacesTotalsAreRead) {
    TableState s;
    s.table = std::vector<KnownInterface>{known(7, "Ethernet", 100), known(8, "Ethernet-Filter", 100, true),
                                          known(9, "Wi-Fi", 50)};
    CachedInterfaceReader reader(std::make_unique<ScriptedTable>(s));
    EXPECT_EQ(received(reader.read()), (std::vector<std::uint64_t>{100, 100, 50}));
    EXPECT_EQ(s.table_reads, 1);
    EXPECT_TRUE(s.totals_reads.empty());

    s.totals = {{7, {400, 300}}, {9, {60, 10}}};
    s.now += 1000;
    const auto rows = reader.read();
    EXPECT_EQ(s.table_reads, 1);
    EXPECT_EQ(s.totals_reads, (std::vector<std::uint64_t>{7, 9}));  // a filter layer is never shown
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].totals.received, 400u);
    EXPECT_EQ(rows[0].totals.transmitted, 300u);
    EXPECT_EQ(rows[2].totals.received, 60u);
    EXPECT_EQ(rows[2].totals.name, "Wi-Fi");
    EXPECT_EQ(rows[2].totals.addresses, (std::vector<IpAddress>{Ipv4{192, 168, 1, 9}}));
    EXPECT_TRUE(rows[1].filter_layer);
}

TEST(InterfaceTable, WhenTheWholeTableIsReadAgain) {
    struct Case {
        const char* what;
        std::function<void(TableState&)> between;
        int table_reads;  // after the second read
    };
    const auto period = CachedInterfaceReader::kTableRefreshMs;
    const Case cases[] = {
        {"nothing changed", [](TableState& s) { s.now += 1000; }, 1},
        {"a change was reported", [](TableState& s) { s.changed = true; }, 2},
        {"just before the fallback period", [&](TableState& s) { s.now += period - 1; }, 1},
        {"the fallback period passed", [&](TableState& s) { s.now += period; }, 2},
        {"a known interface is gone", [](TableState& s) { s.totals.erase(9); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TableState s;
        s.table = std::vector<KnownInterface>{known(7, "Ethernet", 100), known(9, "Wi-Fi", 50)};
        s.totals = {{7, {100, 50}}, {9, {50, 25}}};
        CachedInterfaceReader reader(std::make_unique<ScriptedTable>(s));
        reader.read();
        c.between(s);
        s.table = std::vector<KnownInterface>{known(7, "Ethernet", 5000)};  // what a new table read shows
        const auto rows = reader.read();
        EXPECT_EQ(s.table_reads, c.table_reads);
        const std::vector<std::uint64_t> expected =
            c.table_reads == 2 ? std::vector<std::uint64_t>{5000} : std::vector<std::uint64_t>{100, 50};
        EXPECT_EQ(received(rows), expected);
    }
}

TEST(InterfaceTable, AFailedTableReadGivesNothingAndIsRetried) {
    TableState s;
    CachedInterfaceReader reader(std::make_unique<ScriptedTable>(s));
    EXPECT_TRUE(reader.read().empty());
    s.table = std::vector<KnownInterface>{known(7, "Ethernet", 100)};
    s.now += 50;
    EXPECT_EQ(received(reader.read()), std::vector<std::uint64_t>{100});
    EXPECT_EQ(s.table_reads, 2);
    EXPECT_TRUE(s.totals_reads.empty());

    s.table.reset();  // the table goes away with the interface
    s.totals.clear();
    EXPECT_TRUE(reader.read().empty());
    s.table = std::vector<KnownInterface>{known(7, "Ethernet", 200)};
    EXPECT_EQ(received(reader.read()), std::vector<std::uint64_t>{200});
    EXPECT_EQ(s.table_reads, 4);
}

TEST(NetworkSensor, FirstMeasurementChoosesNothing) {
    const auto t0 = NetworkSensor::Clock::time_point{};
    NetworkSensor sensor(t0);
    sensor.update({iface("Ethernet", 1000, 1000, {Ipv4{192, 168, 1, 2}})}, t0 + 1s);
    const auto& r = sensor.rates();
    EXPECT_EQ(r.interface, "Ethernet / Wi-Fi");
    EXPECT_EQ(r.download_bps, 0.0);
    EXPECT_EQ(r.ipv4, "127.0.0.1");
    EXPECT_EQ(r.ipv6, "--");
}

TEST(NetworkSensor, BusiestInterfaceOverTheRealTimeBetweenRefreshes) {
    const auto t0 = NetworkSensor::Clock::time_point{};
    NetworkSensor sensor(t0);
    sensor.update({iface("A", 0, 0), iface("B", 0, 0), iface("C", 500, 0)}, t0 + 1s);
    // 2.5 s later: A moved 1000 bytes, B 5000, C's counter fell (reset) and counts as 0.
    sensor.update({iface("A", 1000, 0), iface("B", 2500, 2500), iface("C", 10, 0)}, t0 + 3500ms);
    EXPECT_EQ(sensor.rates().interface, "B");
    EXPECT_DOUBLE_EQ(sensor.rates().download_bps, 1000.0);
    EXPECT_DOUBLE_EQ(sensor.rates().upload_bps, 1000.0);

    // Refreshes 10 ms apart count as 0.1 s.
    sensor.update({iface("A", 1100, 0), iface("B", 2500, 2500), iface("C", 10, 0)}, t0 + 3510ms);
    EXPECT_EQ(sensor.rates().interface, "A");
    EXPECT_DOUBLE_EQ(sensor.rates().download_bps, 1000.0);
}

TEST(NetworkSensor, EqualSumsKeepTheEarlierInterface) {
    const auto t0 = NetworkSensor::Clock::time_point{};
    NetworkSensor sensor(t0);
    sensor.update({iface("A", 0, 0), iface("B", 0, 0)}, t0 + 1s);
    sensor.update({iface("A", 100, 0), iface("B", 0, 100)}, t0 + 2s);
    EXPECT_EQ(sensor.rates().interface, "A");
    // With no traffic at all, the first known interface is chosen.
    sensor.update({iface("A", 100, 0), iface("B", 0, 100)}, t0 + 3s);
    EXPECT_EQ(sensor.rates().interface, "A");
    EXPECT_EQ(sensor.rates().download_bps, 0.0);
}

TEST(NetworkSensor, AddressesCarryOverFromEarlierCandidates) {
    const auto t0 = NetworkSensor::Clock::time_point{};
    const std::vector<IpAddress> a_addresses = {Ipv4{192, 168, 1, 10}, v6({0xfe80, 0, 0, 0, 0, 0, 0, 1})};
    const std::vector<IpAddress> b_addresses = {Ipv4{10, 0, 0, 5}};
    const std::vector<IpAddress> loop = {Ipv4{127, 0, 0, 1}, v6({0, 0, 0, 0, 0, 0, 0, 1})};
    NetworkSensor sensor(t0);
    sensor.update({iface("A", 0, 0, a_addresses), iface("B", 0, 0, b_addresses), iface("L", 0, 0, loop)}, t0 + 1s);
    sensor.update({iface("A", 10, 0, a_addresses), iface("B", 500, 0, b_addresses), iface("L", 0, 0, loop)}, t0 + 2s);
    EXPECT_EQ(sensor.rates().interface, "B");
    EXPECT_EQ(sensor.rates().ipv4, "10.0.0.5");
    EXPECT_EQ(sensor.rates().ipv6, "fe80::1");

    NetworkSensor loopback_only(t0);
    loopback_only.update({iface("L", 0, 0, loop)}, t0 + 1s);
    loopback_only.update({iface("L", 50, 50, loop)}, t0 + 2s);
    EXPECT_EQ(loopback_only.rates().interface, "L");
    EXPECT_EQ(loopback_only.rates().ipv4, "127.0.0.1");
    EXPECT_EQ(loopback_only.rates().ipv6, "--");
}

TEST(NetworkSensor, SampleCarriesTheLastMeasurementWithAFreshPing) {
    const auto t0 = NetworkSensor::Clock::time_point{};
    NetworkSensor sensor(t0);
    sensor.update({iface("A", 0, 0)}, t0 + 1s);
    sensor.update({iface("A", 1500000, 125000)}, t0 + 2s);
    ScriptedEcho echo;
    echo.reply = {true, true, 0, 7};
    for (int i = 0; i < 2; ++i) {
        const auto s = sensor.sample(echo, "127.0.0.1");
        EXPECT_EQ(s.interface, "A");
        EXPECT_EQ(s.download_text, "12.0 Mbps");
        EXPECT_EQ(s.upload_text, "1.0 Mbps");
        EXPECT_DOUBLE_EQ(s.download_bps, 1500000.0);
        EXPECT_EQ(s.ping, PingResult::reply(7));
    }
    EXPECT_EQ(echo.calls, 2);
}

TEST(Ping, OutcomesBecomeResults) {
    struct Case { const char* target; EchoReply reply; PingResult result; bool sent; };
    const Case cases[] = {
        {"127.0.0.1", {true, true, 0, 12}, PingResult::reply(12), true},
        {"127.0.0.1", {false, false, 0, 0}, PingResult::failure("ICMP Init Failed"), true},
        {"10.255.255.1", {true, false, 0, 0}, PingResult::failure("Timeout"), true},
        {"127.0.0.1", {true, true, 11003, 0}, PingResult::failure("Status 11003"), true},
        {"localhost", {true, true, 0, 1}, PingResult::failure("Invalid IP"), false},
        {"::1", {true, true, 0, 1}, PingResult::failure("Invalid IP"), false},
    };
    for (const auto& c : cases) {
        ScriptedEcho echo;
        echo.reply = c.reply;
        EXPECT_EQ(ping_host(echo, c.target), c.result) << c.target;
        EXPECT_EQ(echo.calls, c.sent ? 1 : 0) << c.target;
        if (c.sent) {
            EXPECT_EQ(echo.payload, "VORIX_PING");
            EXPECT_EQ(echo.timeout, 1000u);
        }
    }
    ScriptedEcho echo;
    ping_host(echo, "192.168.0.7");
    EXPECT_EQ(echo.last, (Ipv4{192, 168, 0, 7}));
}
