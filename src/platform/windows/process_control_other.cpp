// Systems without Windows processes: nothing can be opened, so every termination fails.
#include "platform/windows/process_control.h"

#include "util/system_error.h"

namespace vorix::platform::windows {

namespace {
class UnsupportedProcessControl final : public ProcessControl {
public:
    std::uint32_t current_pid() const override { return 0; }
    std::unique_ptr<HeldProcess> open(std::uint32_t, std::uint32_t& error) override {
        error = 50;  // ERROR_NOT_SUPPORTED
        return nullptr;
    }
    std::string error_text(std::uint32_t code) const override {
        return util::format_system_error(util::hresult_from_win32(code), "The request is not supported.");
    }
};
}  // namespace

std::unique_ptr<ProcessControl> make_system_process_control() {
    return std::make_unique<UnsupportedProcessControl>();
}

}  // namespace vorix::platform::windows
