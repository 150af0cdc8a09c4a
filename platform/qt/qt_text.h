#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <string>
#include <string_view>

#include "platform/form_data.h"

namespace olmervane::platform {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

// The runtime's default font for windows and controls, before substitution.
QFont RuntimeDefaultFont();
// A saved font as Qt draws it; the face goes through the substitutions.
QFont ToQFont(const FontData& font);
// Loads the substitutions for faces this system lacks, once.
void InstallFontSubstitutions();

QColor ColourToQColor(Colour colour, const QPalette& palette);

}  // namespace olmervane::platform
