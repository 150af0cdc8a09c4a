#pragma once

#include "platform/form_runtime.h"

namespace olmervane {

// Puts the program's icon, with its tip, into the notification area for
// Form1 (add, then modify with the same record).
void AddTrayIcon(platform::Window& form1);

}  // namespace olmervane
