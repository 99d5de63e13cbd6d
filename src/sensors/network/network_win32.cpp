// Interface totals (interface table) joined with their unicast addresses, and ICMP echo.
#include "sensors/system_readers_win32.h"
#include "util/utf16.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <atomic>
#include <cstring>
#include <map>

namespace vorix::sensors::win32 {
namespace {

std::map<ULONG64, std::vector<network::IpAddress>> unicast_addresses() {
    std::map<ULONG64, std::vector<network::IpAddress>> by_luid;
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<std::uint8_t> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.assign(size, 0);
        result = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                      reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return by_luid;
    for (auto* a = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()); a; a = a->Next) {
        auto& list = by_luid[a->Luid.Value];
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            const SOCKADDR* sa = u->Address.lpSockaddr;
            if (!sa) continue;
            if (sa->sa_family == AF_INET) {
                network::Ipv4 v4;
                std::memcpy(v4.data(), &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, 4);
                list.emplace_back(v4);
            } else if (sa->sa_family == AF_INET6) {
                network::Ipv6 v6;
                std::memcpy(v6.data(), &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, 16);
                list.emplace_back(v6);
            }
        }
    }
    return by_luid;
}

// The whole interface table costs milliseconds per call (6-11 ms under Wine), the address list
// as much again; one interface's entry is cheap. Both lists are read again when the system
// reports a change of the interfaces or of their addresses.
class InterfaceTableSourceWin32 final : public network::InterfaceTableSource {
public:
    InterfaceTableSourceWin32() {
        if (NotifyIpInterfaceChange(AF_UNSPEC, &InterfaceTableSourceWin32::on_interface_change, &changed_, FALSE,
                                    &interface_notification_) != NO_ERROR) {
            interface_notification_ = nullptr;
        }
        if (NotifyUnicastIpAddressChange(AF_UNSPEC, &InterfaceTableSourceWin32::on_address_change, &changed_,
                                         FALSE, &address_notification_) != NO_ERROR) {
            address_notification_ = nullptr;
        }
    }
    ~InterfaceTableSourceWin32() override {
        // Each cancel waits for a running callback.
        if (interface_notification_) CancelMibChangeNotify2(interface_notification_);
        if (address_notification_) CancelMibChangeNotify2(address_notification_);
    }
    InterfaceTableSourceWin32(const InterfaceTableSourceWin32&) = delete;
    InterfaceTableSourceWin32& operator=(const InterfaceTableSourceWin32&) = delete;

    std::optional<std::vector<network::KnownInterface>> read_table() override {
        PMIB_IF_TABLE2 table = nullptr;
        if (GetIfTable2(&table) != NO_ERROR || !table) return std::nullopt;
        const auto addresses = unicast_addresses();
        std::vector<network::KnownInterface> rows;
        rows.reserve(table->NumEntries);
        for (ULONG i = 0; i < table->NumEntries; ++i) {
            const MIB_IF_ROW2& r = table->Table[i];
            network::KnownInterface known;
            known.key = r.InterfaceLuid.Value;
            known.row.totals.name = util::utf16_to_utf8(
                std::u16string_view(reinterpret_cast<const char16_t*>(r.Alias), IF_MAX_STRING_SIZE + 1));
            known.row.totals.received = r.InOctets;
            known.row.totals.transmitted = r.OutOctets;
            known.row.filter_layer = r.InterfaceAndOperStatusFlags.FilterInterface != 0;
            if (auto found = addresses.find(r.InterfaceLuid.Value); found != addresses.end()) {
                known.row.totals.addresses = found->second;
            }
            rows.push_back(std::move(known));
        }
        FreeMibTable(table);
        return rows;
    }

    std::optional<network::ByteTotals> read_totals(std::uint64_t key) override {
        MIB_IF_ROW2 row{};
        row.InterfaceLuid.Value = key;
        if (GetIfEntry2(&row) != NO_ERROR) return std::nullopt;
        return network::ByteTotals{row.InOctets, row.OutOctets};
    }

    bool take_change() override { return changed_.exchange(false); }
    std::uint64_t now_ms() override { return GetTickCount64(); }

private:
    static void WINAPI on_interface_change(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE) {
        static_cast<std::atomic<bool>*>(context)->store(true);
    }
    static void WINAPI on_address_change(PVOID context, PMIB_UNICASTIPADDRESS_ROW, MIB_NOTIFICATION_TYPE) {
        static_cast<std::atomic<bool>*>(context)->store(true);
    }

    std::atomic<bool> changed_{false};
    HANDLE interface_notification_ = nullptr;
    HANDLE address_notification_ = nullptr;
};

class EchoSenderWin32 final : public network::EchoSender {
public:
    network::EchoReply send_echo(const network::Ipv4& address, std::span<const std::uint8_t> payload,
                                 std::uint32_t timeout_ms) override {
        network::EchoReply reply;
        HANDLE icmp = IcmpCreateFile();
        if (icmp == INVALID_HANDLE_VALUE) return reply;
        reply.opened = true;
        IPAddr destination = 0;  // network byte order: the octets as they stand
        std::memcpy(&destination, address.data(), 4);
        std::uint8_t buffer[82] = {};
        std::uint8_t request[64] = {};
        const WORD size = static_cast<WORD>(std::min<std::size_t>(payload.size(), sizeof(request)));
        std::memcpy(request, payload.data(), size);
        const DWORD count = IcmpSendEcho(icmp, destination, request, size, nullptr, buffer, sizeof(buffer), timeout_ms);
        IcmpCloseHandle(icmp);
        if (count == 0) return reply;
        ICMP_ECHO_REPLY first;
        std::memcpy(&first, buffer, sizeof(first));
        reply.replied = true;
        reply.status = first.Status;
        reply.round_trip_ms = first.RoundTripTime;
        return reply;
    }
};

}  // namespace

std::unique_ptr<network::InterfaceTableSource> make_interface_table_source() {
    return std::make_unique<InterfaceTableSourceWin32>();
}
std::unique_ptr<network::InterfaceReader> make_interface_reader() {
    return std::make_unique<network::CachedInterfaceReader>(make_interface_table_source());
}
std::unique_ptr<network::EchoSender> make_echo_sender() { return std::make_unique<EchoSenderWin32>(); }

}  // namespace vorix::sensors::win32
