#pragma once

#include <QIcon>
#include <QWidget>

namespace olmervane::platform {

// The style's media pictures for the player's panel, asked for once.
struct PanelIcons {
  QIcon play, pause, stop, volume;
};

// What `widget`'s style gives for the four. When the icon theme, the themes
// it inherits and the loose icon folders hold no file by any name the style
// would look for, the Fusion style ends with its own built-in pictures:
// those are then taken directly, without the theme's index being parsed
// (hicolor's alone takes a few milliseconds).
PanelIcons LoadPanelIcons(const QWidget& widget);

// Whether a theme lookup of those icons could find a file, read from the
// themes' icon caches; true whenever that can't be told for sure.
bool ThemeMayHoldPanelIcons();

}  // namespace olmervane::platform
