#include "platform/windows/app_icon_win32.h"

#include "platform/windows/app_icon_resource.h"

namespace vorix::platform::windows {

HICON load_built_in_app_icon() {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(VORIX_APP_ICON_RESOURCE),
                                         IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

}  // namespace vorix::platform::windows
