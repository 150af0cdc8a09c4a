#pragma once

#include "platform/form_runtime.h"

namespace olmervane {

// Form2's Load: skins the window, each time it is loaded.
void LoadAboutWindow(platform::FormRuntime& runtime, platform::Window& form2);

// Pictuer1's Click: opens the official site with the About window as owner.
void OpenOfficialSiteFromAbout(platform::FormRuntime& runtime, platform::Window& form2);

}  // namespace olmervane
