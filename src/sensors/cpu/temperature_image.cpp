// The driver image is not part of the sources: a build may embed one (CMake options
// VORIX_WINRING0_IMAGE and VORIX_WINRING0_SHA256), which then arrives through a generated
// source together with the SHA-256 it must match.
#include "sensors/cpu/temperature.h"

#ifdef VORIX_WINRING0_EMBEDDED
extern "C" const unsigned char vorix_winring0_image[];
extern "C" const unsigned long long vorix_winring0_image_size;
extern "C" const char vorix_winring0_sha256[];
#endif

namespace vorix::sensors::cpu::temperature {

std::optional<DriverImage> bundled_driver_image() {
#ifdef VORIX_WINRING0_EMBEDDED
    const auto expected = digest_from_hex(vorix_winring0_sha256);
    if (!expected) return std::nullopt;
    return DriverImage{std::span<const std::uint8_t>(vorix_winring0_image, vorix_winring0_image_size), *expected};
#else
    return std::nullopt;
#endif
}

}  // namespace vorix::sensors::cpu::temperature
