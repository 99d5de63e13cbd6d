// Systems without Windows child processes: every run fails with its reason.
#include "util/process_runner.h"

namespace vorix::util {

namespace {
class UnsupportedRunner final : public ProcessRunner {
public:
    ProcessResult run(const ProcessRequest&) override {
        ProcessResult result;
        result.error = "child processes are only run on Windows";
        return result;
    }
};
}  // namespace

std::unique_ptr<ProcessRunner> make_system_process_runner() {
    return std::make_unique<UnsupportedRunner>();
}

}  // namespace vorix::util
