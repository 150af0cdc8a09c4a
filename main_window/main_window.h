#pragma once

#include "platform/form_runtime.h"

namespace olmervane {

// Form1's Load.
void LoadMainWindow(platform::FormRuntime& runtime, platform::Window& form1);

// Asks the window's skin object to skin the window, given its handle.
void SkinWindow(platform::Window& window);

}  // namespace olmervane
