#pragma once

#include "platform/form_data.h"

namespace olmervane {

// The main window as data.
platform::FormData MakeForm1();

// Names of hosted classes and resources the windows' data uses.
inline constexpr const char* kSkinClass = "ACTIVESKINLibCtl.Skin";
inline constexpr const char* kSkinLabelClass = "ACTIVESKINLibCtl.SkinLabel";
inline constexpr const char* kPlayerClass = "RealAudioObjectsCtl.RealAudio";
inline constexpr const char* kProgramPicture = ":/olmervane/program_picture.png";
inline constexpr int16_t kArabicCharset = 178;

// The skin both windows carry, as its stored state.
std::vector<uint8_t> SkinState();

}  // namespace olmervane
