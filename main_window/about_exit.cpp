/*
 * Handlers for the About and exit commands; About reuses one shared window, while exit shows its
 * message box before ending the runtime.
 */
#include "main_window/about_exit.h"

namespace olmervane {

std::shared_ptr<platform::Window>& AboutWindowReference() {
  static std::shared_ptr<platform::Window> about;
  return about;
}

void ShowAbout(platform::FormRuntime& runtime, platform::Window& /*form1*/) {
  auto& about = AboutWindowReference();
  // Created on first use; later calls show the same form.
  if (!about) about = runtime.NewForm("Form2");
  platform::Check(about->Show());
}

void FarewellAndEnd(platform::FormRuntime& runtime, platform::Window& /*form1*/) {
  runtime.MsgBox(kFarewellPrompt, platform::kMsgBoxOkOnly, kFarewellTitle);
  runtime.End();
}

}  // namespace olmervane
