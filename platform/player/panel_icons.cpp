#include "platform/player/panel_icons.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStyle>
#include <array>
#include <cstring>

namespace olmervane::platform {
namespace {

struct Wanted {
  QStyle::StandardPixmap pixmap;
  // The style's name for it in an icon theme, and its own picture's.
  const char* theme_name;
  const char* builtin_name;
};

constexpr std::array<Wanted, 4> kWanted{{
    {QStyle::SP_MediaPlay, "media-playback-start", "media-play"},
    {QStyle::SP_MediaPause, "media-playback-pause", "media-pause"},
    {QStyle::SP_MediaStop, "media-playback-stop", "media-stop"},
    {QStyle::SP_MediaVolume, "audio-volume-medium", "media-volume"},
}};

// Every name a lookup may try: the icon's, its right-to-left form, and each
// shorter name left by dropping a "-part" from the end.
QSet<QString> LookupNames() {
  QSet<QString> names;
  for (const Wanted& w : kWanted) {
    for (QString name :
         {QString::fromLatin1(w.theme_name), QString::fromLatin1(w.theme_name) + "-rtl"}) {
      for (;;) {
        names.insert(name);
        const qsizetype dash = name.lastIndexOf('-');
        if (dash <= 0) break;
        name.truncate(dash);
      }
    }
  }
  return names;
}

uint32_t Read32(const uchar* data, qint64 size, qint64 at, bool& ok) {
  if (at < 0 || at + 4 > size) {
    ok = false;
    return 0;
  }
  return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
         data[at + 3];
}

// Whether the theme folder's GTK icon cache lists one of `names`, as Qt's
// theme lookup reads it. A folder without a cache that is up to date, or
// with one that doesn't read, may hold anything.
bool CacheMayList(const QString& dir, const QSet<QString>& names) {
  QFile cache(dir + QStringLiteral("/icon-theme.cache"));
  const QDateTime cached = QFileInfo(cache).lastModified();
  if (!cached.isValid() || cached < QFileInfo(dir).lastModified() ||
      !cache.open(QIODevice::ReadOnly))
    return true;
  const qint64 size = cache.size();
  const uchar* data = cache.map(0, size);
  bool ok = data != nullptr;
  if (!ok || size < 12 || (data[0] << 8 | data[1]) != 1) return true;  // major version 1
  // Qt trusts the cache only if no folder it lists is newer.
  const uint32_t dirs = Read32(data, size, 8, ok);
  const uint32_t dir_count = Read32(data, size, dirs, ok);
  for (uint32_t i = 0; ok && i < dir_count; ++i) {
    const uint32_t name = Read32(data, size, dirs + 4 + 4 * qint64{i}, ok);
    if (!ok || name >= size || !std::memchr(data + name, 0, size - name)) return true;
    const QDateTime modified =
        QFileInfo(dir + '/' + QString::fromUtf8(reinterpret_cast<const char*>(data + name)))
            .lastModified();
    if (modified.isValid() && cached < modified) return true;
  }
  const uint32_t hash = Read32(data, size, 4, ok);
  const uint32_t buckets = Read32(data, size, hash, ok);
  if (!ok || buckets == 0) return true;
  for (const QString& name : names) {
    const QByteArray key = name.toUtf8();
    uint32_t h = static_cast<uint32_t>(static_cast<signed char>(key[0]));
    for (qsizetype i = 1; i < key.size(); ++i)
      h = (h << 5) - h + static_cast<uint32_t>(static_cast<signed char>(key[i]));
    uint32_t entry = Read32(data, size, hash + 4 + 4 * qint64{h % buckets}, ok);
    // Each entry: next, name, image list. Like Qt, an offset off the end
    // (0xFFFFFFFF) ends the chain; one that loops is cut short.
    for (int steps = 0; ok && entry > 0 && entry <= size - 12; ++steps) {
      const uint32_t at = Read32(data, size, entry + 4, ok);
      if (!ok || steps > 100000 || at >= size || !std::memchr(data + at, 0, size - at)) return true;
      if (key == reinterpret_cast<const char*>(data + at)) return true;
      entry = Read32(data, size, entry, ok);
    }
    if (!ok) return true;
  }
  return false;
}

// The themes an index.theme's "Inherits" names, added to `parents`; false
// when the line holds anything but plain theme names.
bool ReadInherits(QFile& index, QStringList& parents) {
  const QByteArray text = index.readAll();
  // Most themes' indexes are long lists of folders and name no parent.
  if (!text.toLower().contains("inherits")) return true;
  bool in_theme_section = false;
  for (const QByteArray& raw : text.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith('[')) {
      in_theme_section = line.compare("[Icon Theme]", Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (!in_theme_section || eq < 0 ||
        line.left(eq).trimmed().compare("Inherits", Qt::CaseInsensitive) != 0)
      continue;
    QByteArray value = line.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
      value = value.mid(1, value.size() - 2);
    for (char c : value) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || (c != '\0' && std::strchr("_.+@ ,-", c));
      if (!plain) return false;
    }
    for (const QByteArray& name : value.split(','))
      if (!name.trimmed().isEmpty()) parents << QString::fromLatin1(name.trimmed());
  }
  return true;
}

// Whether a theme lookup of any of `names` could find a file: in the
// current theme and all it falls back on, then the loose icon folders.
bool LookupCouldFind(const QSet<QString>& names) {
  const QStringList roots = QIcon::themeSearchPaths();
  QStringList pending{QIcon::themeName()};
  QStringList visited;
  while (!pending.isEmpty()) {
    const QString theme = pending.takeFirst();
    if (theme.isEmpty() || visited.contains(theme)) continue;
    visited << theme;
    QStringList parents;
    bool indexed = false;
    for (const QString& root : roots) {
      const QString dir = root + '/' + theme;
      if (!QFileInfo(dir).isDir()) continue;
      if (CacheMayList(dir, names)) return true;
      QFile index(dir + QStringLiteral("/index.theme"));
      if (!index.open(QIODevice::ReadOnly)) continue;
      indexed = true;
      if (!ReadInherits(index, parents)) return true;
    }
    // An unknown theme stands in for the fallback; every theme ends in hicolor.
    if (!indexed || parents.isEmpty()) parents << QIcon::fallbackThemeName();
    parents << QStringLiteral("hicolor");
    pending << parents;
  }
  QStringList loose = QIcon::fallbackSearchPaths();
  loose << QStringLiteral("/usr/share/pixmaps");
  for (const QString& dir : loose) {
    for (const QString& name : names) {
      for (const char* ext : {".png", ".svg", ".svgz", ".xpm"}) {
        if (QFileInfo::exists(dir + '/' + name + QLatin1String(ext))) return true;
      }
    }
  }
  return false;
}

QIcon BuiltinPicture(const Wanted& w) {
  QIcon icon;
  for (int size : {16, 32}) {
    const QString file = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                             .arg(QLatin1String(w.builtin_name))
                             .arg(size);
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

}  // namespace

bool ThemeMayHoldPanelIcons() { return LookupCouldFind(LookupNames()); }

PanelIcons LoadPanelIcons(const QWidget& widget) {
  QStyle* style = widget.style();
  std::array<QIcon, kWanted.size()> icons;
  const bool fusion = style == QApplication::style() &&
                      style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
  bool builtin = fusion && !ThemeMayHoldPanelIcons();
  for (size_t i = 0; builtin && i < kWanted.size(); ++i) {
    icons[i] = BuiltinPicture(kWanted[i]);
    builtin = !icons[i].isNull();
  }
  if (!builtin) {
    for (size_t i = 0; i < kWanted.size(); ++i) icons[i] = style->standardIcon(kWanted[i].pixmap);
  }
  return {icons[0], icons[1], icons[2], icons[3]};
}

}  // namespace olmervane::platform
