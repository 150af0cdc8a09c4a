/*
 * Prepares the main window on load: adds the tray icon, skins the window through its hosted skin
 * object, then fills the combo from the catalogue.
 */
#include "main_window/main_window.h"

#include "catalogue/catalogue.h"
#include "main_window/tray_icon.h"

namespace olmervane {

using platform::Check;
using platform::Variant;

inline constexpr platform::DispId kSkinWindowMember = 0x60020006;

void SkinWindow(platform::Window& window) {
  int32_t handle = 0;
  Check(window.GetHandle(handle));
  auto skin = window.HostedControl("Skin1");
  platform::CallMethod(*skin, kSkinWindowMember, Variant::I4(handle));
}

void LoadMainWindow(platform::FormRuntime& /*runtime*/, platform::Window& form1) {
  AddTrayIcon(form1);
  SkinWindow(form1);
  for (const CatalogueEntry& entry : Catalogue()) {
    auto combo = form1.Combo("Combo1");
    // Titles go in unaltered, because PlaySelected finds entries by exact text.
    Check(combo->AddItem(entry.title));
  }
}

}  // namespace olmervane
