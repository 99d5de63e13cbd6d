// Interface totals (interface table) joined with their unicast addresses, and ICMP echo.
#include "util/utf16.h"
#include "sensors/system_readers_win32.h"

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

// The address list is costly to build (milliseconds per call on some systems) and rarely
// changes, so it is kept until the system reports an address change, the set of interfaces
// changes, or it is a minute old (where change reports never arrive).
class InterfaceReaderWin32 final : public network::InterfaceReader {
public:
    InterfaceReaderWin32() {
        if (NotifyUnicastIpAddressChange(AF_UNSPEC, &InterfaceReaderWin32::on_address_change, &addresses_stale_,
                                         FALSE, &notification_) != NO_ERROR) {
            notification_ = nullptr;
        }
    }
    ~InterfaceReaderWin32() override {
        if (notification_) CancelMibChangeNotify2(notification_);  // waits for a running callback
    }
    InterfaceReaderWin32(const InterfaceReaderWin32&) = delete;
    InterfaceReaderWin32& operator=(const InterfaceReaderWin32&) = delete;

    std::vector<network::InterfaceRow> read() override {
        std::vector<network::InterfaceRow> rows;
        PMIB_IF_TABLE2 table = nullptr;
        if (GetIfTable2(&table) != NO_ERROR || !table) return rows;
        std::vector<ULONG64> luids;
        luids.reserve(table->NumEntries);
        for (ULONG i = 0; i < table->NumEntries; ++i) luids.push_back(table->Table[i].InterfaceLuid.Value);
        const ULONGLONG now = GetTickCount64();
        if (addresses_stale_.exchange(false) || luids != cached_luids_ || now - cached_at_ >= kMaxAddressAgeMs ||
            cached_at_ == 0) {
            addresses_ = unicast_addresses();
            cached_luids_ = std::move(luids);
            cached_at_ = now ? now : 1;
        }
        const auto& addresses = addresses_;
        rows.reserve(table->NumEntries);
        for (ULONG i = 0; i < table->NumEntries; ++i) {
            const MIB_IF_ROW2& r = table->Table[i];
            network::InterfaceRow row;
            row.totals.name = util::utf16_to_utf8(
                std::u16string_view(reinterpret_cast<const char16_t*>(r.Alias), IF_MAX_STRING_SIZE + 1));
            row.totals.received = r.InOctets;
            row.totals.transmitted = r.OutOctets;
            row.filter_layer = r.InterfaceAndOperStatusFlags.FilterInterface != 0;
            if (auto found = addresses.find(r.InterfaceLuid.Value); found != addresses.end()) {
                row.totals.addresses = found->second;
            }
            rows.push_back(std::move(row));
        }
        FreeMibTable(table);
        return rows;
    }

private:
    static constexpr ULONGLONG kMaxAddressAgeMs = 60000;

    static void WINAPI on_address_change(PVOID context, PMIB_UNICASTIPADDRESS_ROW, MIB_NOTIFICATION_TYPE) {
        static_cast<std::atomic<bool>*>(context)->store(true);
    }

    std::atomic<bool> addresses_stale_{true};
    HANDLE notification_ = nullptr;
    std::map<ULONG64, std::vector<network::IpAddress>> addresses_;
    std::vector<ULONG64> cached_luids_;
    ULONGLONG cached_at_ = 0;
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

std::unique_ptr<network::InterfaceReader> make_interface_reader() { return std::make_unique<InterfaceReaderWin32>(); }
std::unique_ptr<network::EchoSender> make_echo_sender() { return std::make_unique<EchoSenderWin32>(); }

}  // namespace vorix::sensors::win32
