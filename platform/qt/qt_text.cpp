#include "platform/qt/qt_text.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace olmervane::platform {

void InstallFontSubstitutions() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Lines of "Face = Substitute, Substitute, ..."; '#' starts a comment.
  QFile file(QStringLiteral(":/olmervane/font_substitutes.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    QStringList substitutes;
    for (const QString& s : line.mid(eq + 1).split(',')) {
      if (!s.trimmed().isEmpty()) substitutes << s.trimmed();
    }
    QFont::insertSubstitutions(line.left(eq).trimmed(), substitutes);
  }
}

QFont RuntimeDefaultFont() {
  FontData font;
  font.face = u"MS Sans Serif";
  font.size_points = 8.25;
  return ToQFont(font);
}

QFont ToQFont(const FontData& data) {
  InstallFontSubstitutions();
  const QString face = ToQString(data.face);
  QFont font(face);
  // Qt resolves substitutes only for families it can't find; put them
  // first so an installed Arabic-capable face draws the text.
  QStringList families = QFont::substitutes(face);
  families.prepend(face);
  font.setFamilies(families);
  font.setPointSizeF(data.size_points);
  font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(data.weight, 100, 900)));
  font.setItalic(data.italic);
  font.setUnderline(data.underline);
  font.setStrikeOut(data.strikethrough);
  return font;
}

QColor ColourToQColor(Colour colour, const QPalette& palette) {
  if (colour & kSystemColour) {
    switch (colour & 0xFF) {
      case 22:
        return palette.color(QPalette::Midlight);  // 3-D light
      case 20:
        return palette.color(QPalette::Light);  // 3-D highlight
      case 16:
        return palette.color(QPalette::Dark);  // button shadow
      case 15:
        return palette.color(QPalette::Button);  // button face
      case 18:
        return palette.color(QPalette::ButtonText);
      case 5:
        return palette.color(QPalette::Base);  // window background
      case 8:
        return palette.color(QPalette::Text);  // window text
      default:
        return palette.color(QPalette::Window);
    }
  }
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace olmervane::platform
