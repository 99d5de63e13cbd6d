#include "ui/services.h"

namespace vorix::ui {

namespace {
// UI thread only.
const UiServices* g_services = nullptr;
}  // namespace

const UiServices& current_services() {
    static const UiServices none;
    return g_services != nullptr ? *g_services : none;
}

bool process_elevated() {
    const UiServices& services = current_services();
    return services.is_elevated && services.is_elevated();
}

ScopedUiServices::ScopedUiServices(const UiServices& services) : previous_(g_services) { g_services = &services; }

ScopedUiServices::~ScopedUiServices() { g_services = previous_; }

}  // namespace vorix::ui
