#include "sensors/disk/device_io.h"

namespace vorix::sensors::disk::device {

OpenResult open_with_fallback(DeviceOpener& opener, std::string_view path) {
    OpenResult r;
    for (uint32_t access : {kGenericRead | kGenericWrite, kGenericRead, 0u}) {
        r = opener.open(path, access);
        if (r.device) return r;
    }
    return r;
}

}  // namespace vorix::sensors::disk::device
