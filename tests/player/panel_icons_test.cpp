/*
 * Checks that the player's button icons are the very pictures the Qt style would give, whatever
 * the icon theme holds. Each case writes a theme into a temporary folder, with or without a parent
 * and a GTK cache, points Qt's icon search at it and compares the loaded icons with the style's,
 * pixel by pixel. The short answer to whether the theme may hold such icons at all is checked
 * beside them. A last test looks at the panel's own buttons.
 */
#include "platform/player/panel_icons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStyle>
#include <QTemporaryDir>

#include "platform/player/player_panel.h"

namespace olmervane::platform {
namespace {

// One icon theme and what is expected of it. An empty parent name means no parent; loose icons lie
// in the fallback folder outside any theme. The last member is the expected answer of
// ThemeMayHoldPanelIcons, which is also true when the theme can't tell.
struct Case {
  const char* name;
  const char* inherits;  // the theme's parent, made with `parent_icons`
  QStringList icons, parent_icons, loose_icons;
  bool cached;
  bool may_hold;
};

// Makes GoogleTest show the case's name in a failure instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PanelIconsTest : public ::testing::TestWithParam<Case> {
 protected:
  // Fixes the style, so that the desktop the tests run on has no say in the standard icons.
  static void SetUpTestSuite() { QApplication::setStyle(QStringLiteral("fusion")); }

  // An installed-style icon theme: index, one folder of 16-pixel pictures,
  // and the GTK cache that installing one builds.
  void MakeTheme(const QString& name, const char* inherits, const QStringList& icons, bool cached) {
    const QString dir = root_.path() + "/themes/" + name;
    ASSERT_TRUE(QDir().mkpath(dir + "/16x16/actions"));
    QFile index(dir + "/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=" + name.toUtf8() + "\n");
    if (*inherits) index.write(QByteArray("Inherits=") + inherits + "\n");
    index.write("Directories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    for (const QString& icon : icons) WritePicture(dir + "/16x16/actions/" + icon + ".png");
    if (cached) {
      // Runs after the pictures are written, because the cache lists what the folder holds at that
      // moment. Without the tool installed this returns a negative value and the case fails here.
      ASSERT_EQ(QProcess::execute(QStringLiteral("gtk-update-icon-cache"),
                                  {QStringLiteral("-q"), QStringLiteral("-f"), dir}),
                0);
    }
  }

  static void WritePicture(const QString& path) {
    // One plain colour, so that a single pixel in the middle is enough to tell the theme's picture
    // from the style's own.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path, "PNG"));
  }

  void Use(const Case& c) {
    const QString theme = QString::fromLatin1(c.name);
    MakeTheme(theme, c.inherits, c.icons, c.cached);
    // The parent is written with no parent of its own, which ends the chain there.
    if (*c.inherits) MakeTheme(QString::fromLatin1(c.inherits), "", c.parent_icons, c.cached);
    ASSERT_TRUE(QDir().mkpath(root_.path() + "/loose"));
    for (const QString& icon : c.loose_icons)
      WritePicture(root_.path() + "/loose/" + icon + ".png");
    // All files are in place before Qt is told where to look.
    QIcon::setThemeSearchPaths({root_.path() + "/themes"});
    QIcon::setFallbackSearchPaths({root_.path() + "/loose"});
    QIcon::setThemeName(theme);
  }

  QTemporaryDir root_;
};

// An icon can hold different pictures for each size and mode, so several of both are compared. Two
// null icons would be equal throughout, which the last line rules out.
bool SamePictures(const QIcon& a, const QIcon& b) {
  for (int size : {14, 16, 24, 32})
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
      if (a.pixmap(size, mode).toImage() != b.pixmap(size, mode).toImage()) return false;
  return !a.isNull();
}

TEST_P(PanelIconsTest, SameAsTheStyleGives) {
  const Case& c = GetParam();
  Use(c);
  // False has to mean that none of the icons is there; true only that the theme must be asked.
  // That is why the uncached case expects true although it holds none.
  EXPECT_EQ(ThemeMayHoldPanelIcons(), c.may_hold);
  QWidget widget;
  const PanelIcons icons = LoadPanelIcons(widget);
  QStyle* style = widget.style();
  // The pairs refer to the icons and don't copy them, so the loaded set must outlive this array.
  const std::pair<const QIcon&, QStyle::StandardPixmap> pairs[] = {
      {icons.play, QStyle::SP_MediaPlay},
      {icons.pause, QStyle::SP_MediaPause},
      {icons.stop, QStyle::SP_MediaStop},
      {icons.volume, QStyle::SP_MediaVolume}};
  for (const auto& [icon, pixmap] : pairs)
    EXPECT_TRUE(SamePictures(icon, style->standardIcon(pixmap))) << "standard pixmap " << pixmap;
  // The fixture works: a theme picture, where there is one, is the style's.
  const bool red = style->standardIcon(QStyle::SP_MediaPlay).pixmap(16).toImage().pixel(8, 8) ==
                   QColor(Qt::red).rgb();
  // Only the play picture is looked at. It is red when the theme or its parent has it, or when the
  // shortened name fits; in the pause, stop, volume and loose cases play stays the style's own.
  EXPECT_EQ(red, c.icons.contains("media-playback-start") || c.icons.contains("media-playback") ||
                     c.parent_icons.contains("media-playback-start"));
}

INSTANTIATE_TEST_SUITE_P(Themes, PanelIconsTest,
                         ::testing::Values(
                             // None of them anywhere: the style's own pictures, without its lookup.
                             Case{"bare", "", {"document-open"}, {}, {}, true, false},
                             // Each by the name the style asks the theme for.
                             Case{"start", "", {"media-playback-start"}, {}, {}, true, true},
                             Case{"pause", "", {"media-playback-pause"}, {}, {}, true, true},
                             Case{"stop", "", {"media-playback-stop"}, {}, {}, true, true},
                             Case{"volume", "", {"audio-volume-medium"}, {}, {}, true, true},
                             Case{"child", "parent", {}, {"media-playback-start"}, {}, true, true},
                             // The style's lookup drops "-start", "-stop" and "-pause" in turn.
                             Case{"shortened", "", {"media-playback"}, {}, {}, true, true},
                             Case{"loose", "", {}, {}, {"audio-volume-medium"}, true, true},
                             // Without a cache nothing can be told short of the theme's own lookup.
                             Case{"uncached", "", {}, {}, {}, false, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // The name becomes part of the test's name, so it must be unique among
                           // the cases and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST(PanelIconsPanelTest, ButtonsShowThem) {
  QApplication::setStyle(QStringLiteral("fusion"));
  PlayerPanel panel;
  const PanelIcons icons = LoadPanelIcons(panel);
  EXPECT_TRUE(SamePictures(panel.play_button()->icon(), icons.play));
  EXPECT_TRUE(SamePictures(panel.stop_button()->icon(), icons.stop));
  PlayerStatus playing;
  // One button serves both for play and for pause, so its picture has to change with the phase.
  playing.phase = PlayerPhase::kPlaying;
  panel.Show(playing, PanelProgress{});
  EXPECT_TRUE(SamePictures(panel.play_button()->icon(), icons.pause));
}

}  // namespace
}  // namespace olmervane::platform

int main(int argc, char** argv) {
  // Icons and widgets need the application, which lives here until the last test has run.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
