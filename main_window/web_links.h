#pragma once

#include <string_view>

#include "platform/form_runtime.h"

namespace olmervane {

inline constexpr std::u16string_view kOfficialSiteAddress = u"http://www.example.org/";
inline constexpr std::u16string_view kLibrarySiteAddress = u"http://library.example.com/";
inline constexpr std::u16string_view kSeminarySiteAddress = u"http://seminary.example.net/";

// Asks the shell to open the address in the user's browser, on behalf of
// the owner window. The shell's answer is not read.
void OpenInBrowser(platform::Window& owner, std::u16string_view address);

// Form1's link buttons.
void OpenOfficialSite(platform::FormRuntime& runtime, platform::Window& form1);
void OpenLibrarySite(platform::FormRuntime& runtime, platform::Window& form1);
void OpenSeminarySite(platform::FormRuntime& runtime, platform::Window& form1);

}  // namespace olmervane
