// Small pieces the providers share when they record their attempts.
#pragma once

#include "sensors/disk/records.h"

#include <string>

namespace vorix::sensors::disk::providers {

// A "FAILED" attempt that carries only its Windows error and its account.
inline ProviderDiagnostic failed_attempt(std::string name, uint32_t win32_error, std::string detail) {
    ProviderDiagnostic d;
    d.provider_name = std::move(name);
    d.result = "FAILED";
    d.win32_error = win32_error;
    d.detail = std::move(detail);
    return d;
}

}  // namespace vorix::sensors::disk::providers
