#include "sensors/processes/types.h"

#include <algorithm>

namespace vorix::sensors::processes {

void ProcessRankings::remove_pid(std::uint32_t pid) {
    const auto has_pid = [pid](const ProcessEntry& entry) { return entry.pid == pid; };
    for (auto* list : {&by_cpu, &by_dgpu, &by_igpu}) {
        list->erase(std::remove_if(list->begin(), list->end(), has_pid), list->end());
    }
}

}  // namespace vorix::sensors::processes
