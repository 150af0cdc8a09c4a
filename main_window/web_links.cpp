/*
 * Opens three fixed web addresses through the shell's "open" verb. The button handlers differ only
 * in the address they pass on; the window they get lends its native handle to the call.
 */
#include "main_window/web_links.h"

#include "platform/declared.h"

namespace olmervane {

using platform::DeclaredArg;

inline constexpr int32_t kSwShowNormal = 1;

void OpenInBrowser(platform::Window& owner, std::u16string_view address) {
  // Static, so the binding made by the first call serves the later ones.
  static platform::DeclaredFunction shell_execute("shell32.dll", "ShellExecuteA");
  int32_t handle = 0;
  platform::Check(owner.GetHandle(handle));
  shell_execute({DeclaredArg::Long(handle), DeclaredArg::Text(u"open"), DeclaredArg::Text(address),
                 DeclaredArg::Null(), DeclaredArg::Null(), DeclaredArg::Long(kSwShowNormal)});
}

void OpenOfficialSite(platform::FormRuntime& /*runtime*/, platform::Window& form1) {
  OpenInBrowser(form1, kOfficialSiteAddress);
}

void OpenLibrarySite(platform::FormRuntime& /*runtime*/, platform::Window& form1) {
  OpenInBrowser(form1, kLibrarySiteAddress);
}

void OpenSeminarySite(platform::FormRuntime& /*runtime*/, platform::Window& form1) {
  OpenInBrowser(form1, kSeminarySiteAddress);
}

}  // namespace olmervane
