/*
 * Applies the skin to Form2; MakeForm2 refers to this handler by name.
 */
#include "about_window/about_window.h"

#include "main_window/main_window.h"

namespace olmervane {

void LoadAboutWindow(platform::FormRuntime& /*runtime*/, platform::Window& form2) {
  SkinWindow(form2);
}

}  // namespace olmervane
