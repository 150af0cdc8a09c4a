#pragma once

#include <memory>
#include <string_view>

#include "platform/form_runtime.h"

namespace olmervane {

inline constexpr std::u16string_view kFarewellPrompt = u"Vostrane يتمنى لكم الفائدة ويسألكم الدعاء";
inline constexpr std::u16string_view kFarewellTitle = u"مكتبة Vostrane للمعلومات الدينية";

// The one program-wide reference to the About window: empty until the first
// About command, never cleared by the program.
std::shared_ptr<platform::Window>& AboutWindowReference();

// Command5 and mnAbout.
void ShowAbout(platform::FormRuntime& runtime, platform::Window& form1);
// Command6 and mnExit: the farewell box, then the end.
void FarewellAndEnd(platform::FormRuntime& runtime, platform::Window& form1);

}  // namespace olmervane
