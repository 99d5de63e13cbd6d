// Systems without the Windows process list: no listing.
#include "sensors/processes/process_table.h"

namespace vorix::sensors::processes {

namespace {
class NoProcesses final : public ProcessSampler {
public:
    std::optional<ProcessListing> sample() override { return std::nullopt; }
};
}  // namespace

std::unique_ptr<ProcessSampler> make_system_process_sampler() { return std::make_unique<NoProcesses>(); }

}  // namespace vorix::sensors::processes
