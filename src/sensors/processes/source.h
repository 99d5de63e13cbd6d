// Where the collector gets its process rankings. The process-table reader with its GPU
// joins plugs in here; the default ranks nothing.
#pragma once

#include "sensors/processes/types.h"

#include <cstddef>

namespace vorix::sensors::processes {

class RankingsSource {
public:
    virtual ~RankingsSource() = default;
    // Refreshes the process table, dropping processes that ended.
    virtual void refresh() {}
    // The three lists from the table as last refreshed, each cut to n, built in the order
    // by_cpu, by_dgpu, by_igpu.
    virtual ProcessRankings build_rankings(std::size_t n) { return {}; }
};

}  // namespace vorix::sensors::processes
