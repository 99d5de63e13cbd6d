// Systems without DXGI: no adapter list.
#include "sensors/gpu/adapters.h"

namespace vorix::sensors::gpu {

namespace {
class NoAdapters final : public AdapterLister {
public:
    std::optional<std::vector<AdapterDesc>> list_adapters() override { return std::nullopt; }
};
}  // namespace

std::unique_ptr<AdapterLister> make_system_adapter_lister() { return std::make_unique<NoAdapters>(); }

}  // namespace vorix::sensors::gpu
