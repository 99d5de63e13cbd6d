#include "sensors/processes/process_table.h"

namespace vorix::sensors::processes {

float cpu_percent(std::uint64_t cpu_delta_100ns, std::chrono::nanoseconds wall) {
    if (wall.count() <= 0) return 0.0f;
    const double cpu_ns = static_cast<double>(cpu_delta_100ns) * 100.0;
    return static_cast<float>(cpu_ns / static_cast<double>(wall.count()) * 100.0);
}

ProcessTable ProcessTable::from(std::vector<ProcessInfo> rows) {
    ProcessTable table;
    table.rows_ = std::move(rows);
    table.reindex();
    return table;
}

void ProcessTable::reindex() {
    index_.clear();
    index_.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) index_.emplace(rows_[i].pid, i);
}

const ProcessInfo* ProcessTable::find(std::uint32_t pid) const {
    const auto it = index_.find(pid);
    return it == index_.end() ? nullptr : &rows_[it->second];
}

bool ProcessTable::refresh(ProcessSampler& sampler) {
    auto listing = sampler.sample();
    if (!listing) return false;
    const bool have_previous = previous_at_.has_value();
    const std::chrono::nanoseconds wall =
        have_previous ? std::chrono::nanoseconds(listing->taken_at - *previous_at_) : std::chrono::nanoseconds(0);

    std::vector<ProcessInfo> rows;
    rows.reserve(listing->processes.size());
    std::unordered_map<std::uint32_t, Previous> seen;
    seen.reserve(listing->processes.size());
    for (auto& sample : listing->processes) {
        ProcessInfo row;
        row.pid = sample.pid;
        row.name = std::move(sample.name);
        row.memory = sample.memory;
        row.create_time = sample.create_time;
        const auto before = previous_.find(sample.pid);
        if (have_previous && before != previous_.end() && before->second.create_time == sample.create_time &&
            sample.cpu_time_100ns >= before->second.cpu_time_100ns) {
            row.cpu_usage = cpu_percent(sample.cpu_time_100ns - before->second.cpu_time_100ns, wall);
        }
        seen[sample.pid] = Previous{sample.create_time, sample.cpu_time_100ns};
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
    previous_ = std::move(seen);
    previous_at_ = listing->taken_at;
    reindex();
    return true;
}

}  // namespace vorix::sensors::processes
