/*
 * Joins the About picture's click to OpenInBrowser; MakeForm2 names the handler by string.
 */
#include "about_window/about_window.h"
#include "main_window/web_links.h"

namespace olmervane {

void OpenOfficialSiteFromAbout(platform::FormRuntime& /*runtime*/, platform::Window& form2) {
  OpenInBrowser(form2, kOfficialSiteAddress);
}

}  // namespace olmervane
