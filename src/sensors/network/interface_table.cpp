#include "sensors/network/interface_table.h"

namespace vorix::sensors::network {

std::vector<InterfaceRow> CachedInterfaceReader::read() {
    const bool changed = source_->take_change();
    const std::uint64_t now = source_->now_ms();
    const bool stale = !table_read_at_ || now - *table_read_at_ >= kTableRefreshMs;
    if (changed || stale || !refresh_totals()) {
        auto table = source_->read_table();
        if (!table) {
            table_.clear();
            table_read_at_.reset();
            return {};
        }
        table_ = std::move(*table);
        table_read_at_ = now;
    }
    std::vector<InterfaceRow> rows;
    rows.reserve(table_.size());
    for (const auto& known : table_) rows.push_back(known.row);
    return rows;
}

bool CachedInterfaceReader::refresh_totals() {
    for (auto& known : table_) {
        if (known.row.filter_layer) continue;  // never shown: its totals are not needed
        const auto totals = source_->read_totals(known.key);
        if (!totals) return false;
        known.row.totals.received = totals->received;
        known.row.totals.transmitted = totals->transmitted;
    }
    return true;
}

}  // namespace vorix::sensors::network
