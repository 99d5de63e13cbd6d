/* The resource id of the program's icon (assets/icons/app.ico), built into the executable by
   app_icon.rc: shared by the resource script and the code that loads it. */
#pragma once

#define VORIX_APP_ICON_RESOURCE 101
