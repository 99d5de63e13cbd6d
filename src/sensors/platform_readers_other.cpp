// Systems without the Win32 readers: every system reader finds nothing.
#include "sensors/manager.h"

namespace vorix::sensors::manager {

CollectorReaders platform_readers() { return {}; }

}  // namespace vorix::sensors::manager
