// Systems without Windows volumes: every drive letter has no root.
#include "sensors/disk/enumeration/drive_filter.h"

namespace vorix::sensors::disk::enumeration {
namespace {

class NoVolumes final : public VolumeQueries {
public:
    uint32_t drive_type(char) override { return 1; }  // DRIVE_NO_ROOT_DIR
    bool volume_label(char, std::span<char16_t, 260>) override { return false; }
    uint32_t dos_device(char, std::span<char16_t, 1024>) override { return 0; }
};

}  // namespace

VolumeQueries& system_volume_queries() {
    static NoVolumes queries;
    return queries;
}

}  // namespace vorix::sensors::disk::enumeration
