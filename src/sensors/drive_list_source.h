// Where the collector gets its drive list. The disk sensor plugs in here; the default list
// is empty.
#pragma once

#include "sensors/disk/drive_info.h"

#include <vector>

namespace vorix::sensors {

class DriveListSource {
public:
    virtual ~DriveListSource() = default;
    // One entry per mounted volume; called at collector start and on every disk period.
    virtual std::vector<disk::DriveInfo> collect_drives() { return {}; }
};

}  // namespace vorix::sensors
