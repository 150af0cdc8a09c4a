#pragma once

#include "platform/form_runtime.h"

namespace olmervane {

// The player control's members the program calls.
inline constexpr platform::DispId kClipAddressMember = 102;
inline constexpr platform::DispId kPlayClipMember = 257;
inline constexpr platform::DispId kPauseClipMember = 201;
inline constexpr platform::DispId kStopClipMember = 202;

// Command1: plays the catalogue entry whose title is Combo1's text, if any.
void PlaySelected(platform::FormRuntime& runtime, platform::Window& form1);
// Command2.
void PausePlayback(platform::FormRuntime& runtime, platform::Window& form1);
// Command3.
void StopPlayback(platform::FormRuntime& runtime, platform::Window& form1);

}  // namespace olmervane
