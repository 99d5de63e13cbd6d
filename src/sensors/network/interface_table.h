// The interface table read in full only when the set of interfaces may have changed; in
// between, only the byte totals of the interfaces already known are read, one by one.
#pragma once

#include "sensors/network/network.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorix::sensors::network {

// One row of the whole table with the key that reads its totals again.
struct KnownInterface {
    std::uint64_t key = 0;  // the system's unique id of the interface
    InterfaceRow row;
};

struct ByteTotals {
    std::uint64_t received = 0;
    std::uint64_t transmitted = 0;
};

// What the system offers: the whole table (costly), one known interface's totals (cheap), and
// whether it reported a change of the interfaces or their addresses.
class InterfaceTableSource {
public:
    virtual ~InterfaceTableSource() = default;
    // Every interface with its addresses; nullopt on failure.
    virtual std::optional<std::vector<KnownInterface>> read_table() = 0;
    // nullopt when the interface is gone or cannot be read.
    virtual std::optional<ByteTotals> read_totals(std::uint64_t key) = 0;
    // True once for every batch of change reports since the previous call.
    virtual bool take_change() = 0;
    // A monotonic clock in milliseconds.
    virtual std::uint64_t now_ms() = 0;
};

// The whole table is read at first, after a change report, when a known interface can no
// longer be read, and at least every kTableRefreshMs in case change reports never come.
class CachedInterfaceReader final : public InterfaceReader {
public:
    static constexpr std::uint64_t kTableRefreshMs = 60000;

    explicit CachedInterfaceReader(std::unique_ptr<InterfaceTableSource> source) : source_(std::move(source)) {}
    std::vector<InterfaceRow> read() override;

private:
    bool refresh_totals();

    std::unique_ptr<InterfaceTableSource> source_;
    std::vector<KnownInterface> table_;
    std::optional<std::uint64_t> table_read_at_;
};

}  // namespace vorix::sensors::network
