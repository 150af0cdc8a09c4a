#include "platform/qt/qt_text.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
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

namespace {

// The face and its substitutes, as far as they are installed, worked out
// once per face. Qt resolves substitutes only for families it can't find,
// so they are listed after the face for an installed Arabic-capable one to
// draw the text; a face that isn't there would only send Qt through
// fontconfig's alias and fallback searches at every font it makes.
QStringList FamiliesFor(const QString& face) {
  static QHash<QString, QStringList> resolved;
  if (auto it = resolved.constFind(face); it != resolved.constEnd()) return *it;
  static const QStringList installed = QFontDatabase::families();
  QStringList families = QFont::substitutes(face);
  families.prepend(face);
  QStringList present;
  for (const QString& family : families)
    if (installed.contains(family, Qt::CaseInsensitive)) present << family;
  // None there: let Qt look as it would.
  if (present.isEmpty()) present = families;
  resolved.insert(face, present);
  return present;
}

}  // namespace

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
  font.setFamilies(FamiliesFor(face));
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
