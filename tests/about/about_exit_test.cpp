#include "main_window/about_exit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "about_window/form2.h"
#include "main_window/program.h"
#include "platform/qt/gui_session.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/skin_kit.h"
#include "platform/qt/standard_controls.h"
#include "program_test.h"

namespace olmervane {
namespace {

using platform::QtFormRuntime;
using platform::QtWindow;
using platform::ToQString;
using testing::RecordingDispatch;

enum class Via { Button, Menu, Shortcut };

class AboutExitTest : public testing::ProgramTest {
 protected:
  // Makes new recorders on each call, so the call lists start empty even when a test runs SetUp
  // again in a loop. They are assigned before the base SetUp and well before StartUp, during which
  // the main window already calls the skin.
  void SetUp() override {
    skin_ = std::make_shared<RecordingDispatch>();
    player_ = std::make_shared<RecordingDispatch>();
    ProgramTest::SetUp();
    RecordPlayer();
    ASSERT_TRUE(runtime_->StartUp());
    form1()->widget()->activateWindow();
    QCoreApplication::processEvents();
  }

  // Null until the first About command. After the window is closed it still returns the same, now
  // unloaded, object, so a non-null result does not mean that a widget exists.
  QtWindow* form2() const { return static_cast<QtWindow*>(AboutWindowReference().get()); }

  // Runs one command by the chosen route and then drains the event queue, so that callers see the
  // settled state. The key is pressed together with Ctrl and matters only for Via::Shortcut, as
  // the two names matter only for their own routes.
  void Command(Via via, const char* button_name, const char* action, Qt::Key key) {
    switch (via) {
      case Via::Button:
        button(button_name)->click();
        break;
      case Via::Menu:
        form1()->widget()->findChild<QAction*>(action)->trigger();
        break;
      case Via::Shortcut:
        // Shortcuts belong to the main window, so it must be the active one.
        form1()->widget()->activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(form1()->widget(), key, Qt::ControlModifier);
        break;
    }
    QCoreApplication::processEvents();
  }
  void About(Via via) { Command(via, "Command5", "mnAbout", Qt::Key_H); }
  void Exit(Via via) { Command(via, "Command6", "mnExit", Qt::Key_E); }

  // Skin calls made with the handle of the given window.
  int SkinCallsWith(int32_t handle) const {
    int n = 0;
    // Adds 1 for each match, since the bool converts to int. The size test comes first so that
    // args[0] is not read from a call without arguments.
    for (const auto& call : skin_->calls) n += call.args.size() == 1 && call.args[0].i4 == handle;
    return n;
  }
  int32_t Handle(QtWindow* w) const {
    int32_t h = 0;
    EXPECT_EQ(w->GetHandle(h), platform::kOk);
    return h;
  }
  // The two-pixel tolerance leaves room for integer rounding of the centre points.
  void ExpectCentred(QWidget* w) const {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(w->geometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(w->geometry().center().y(), screen.center().y(), 2);
  }
};

TEST_F(AboutExitTest, AboutInAnyMixGivesOneWindowSkinnedOnce) {
  const std::vector<std::vector<Via>> mixes = {
      {Via::Button, Via::Menu}, {Via::Shortcut, Via::Button}, {Via::Menu, Via::Shortcut}};
  for (const auto& mix : mixes) {
    // The framework has already run SetUp once, so that program is taken down before a new one is
    // started for the mix.
    TearDown();
    SetUp();
    EXPECT_EQ(form2(), nullptr);
    About(mix[0]);
    ASSERT_NE(form2(), nullptr);
    QtWindow* first = form2();
    ASSERT_TRUE(first->loaded());
    EXPECT_TRUE(first->widget()->isVisible());
    EXPECT_EQ(first->widget()->windowTitle(), ToQString(u"حول البرنامج"));
    EXPECT_EQ(first->widget()->parentWidget(), nullptr);  // not owned by Form1
    ExpectCentred(first->widget());
    EXPECT_EQ(SkinCallsWith(Handle(first)), 1);

    About(mix[1]);
    EXPECT_EQ(form2(), first);
    EXPECT_EQ(first->load_count(), 1);
    EXPECT_EQ(SkinCallsWith(Handle(first)), 1);
    EXPECT_TRUE(form1()->widget()->isVisible());  // both windows side by side
    // One call for the main window and one for the About window; the second About command added
    // none.
    EXPECT_EQ(skin_->calls.size(), 2u);
  }
}

// Closing unloads the window but keeps its object. The next About loads that object again with a
// new handle, and the new window has to be skinned and centred afresh.
TEST_F(AboutExitTest, ClosingAndAboutAgainReloadsTheSameObject) {
  About(Via::Button);
  QtWindow* object = form2();
  const int32_t first_handle = Handle(object);
  // Moved to the corner so that the centring check after the reload cannot pass on a leftover
  // position.
  object->widget()->move(0, 0);
  object->widget()->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(object->loaded());
  EXPECT_EQ(form2(), object);
  EXPECT_TRUE(form1()->loaded());  // closing it leaves the main window alone

  About(Via::Menu);
  EXPECT_EQ(form2(), object);
  ASSERT_TRUE(object->loaded());
  EXPECT_EQ(object->load_count(), 2);
  EXPECT_TRUE(object->widget()->isVisible());
  ExpectCentred(object->widget());
  EXPECT_EQ(SkinCallsWith(Handle(object)), 1);
  EXPECT_EQ(skin_->calls.size(), 3u);  // Form1, Form2, Form2 again
  EXPECT_NE(Handle(object), first_handle);
}

TEST_F(AboutExitTest, AboutWindowMatchesItsData) {
  About(Via::Button);
  QtWindow* w = form2();
  const double dpi = platform::LogicalDpi();
  // The expected sizes are in twips, 1440 to the inch. At 96 dpi that is 15 to a pixel, so 3975 by
  // 2550 becomes 265 by 170.
  auto px = [dpi](int twips) { return platform::TwipsToPixels(twips, dpi); };
  EXPECT_EQ(w->widget()->centralWidget()->size(), QSize(px(3975), px(2550)));
  EXPECT_FALSE(w->widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(w->widget()->windowIcon().isNull());

  auto* picture = qobject_cast<platform::PictureBox*>(w->control("Pictuer1"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->geometry(), QRect(px(120), px(120), px(1575), px(2295)));
  // The picture's own size is given in pixels and does not scale with the screen, unlike the box
  // around it.
  EXPECT_EQ(picture->picture().size(), QSize(100, 150));
  EXPECT_EQ(picture->cursor().shape(), Qt::WhatsThisCursor);
  QWidget* frame = w->control("Frame2");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->geometry(), QRect(px(1800), px(0), px(2055), px(2415)));
  EXPECT_EQ(frame->palette().color(QPalette::WindowText), QColor(0, 64, 0));
  EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);

  // Positions are in twips relative to Frame2, the parent of every label. The height is left out
  // because all of them share 255.
  struct Line {
    const char* name;
    int left, top, width;
    std::u16string_view caption;
  };
  const Line lines[] = {
      {"SkinLabel1", 120, 240, 1815, kAboutProgramLine},
      {"SkinLabel2", 600, 600, 975, kAboutCreditLine},
      {"SkinLabel3", 360, 840, 1575, kAboutAuthorLine},
      {"SkinLabel4", 480, 1080, 1215, kAboutLocationLine},
      {"SkinLabel5", 240, 1320, 1695, kAboutHijriDateLine},
      {"SkinLabel6", 120, 1560, 1815, kAboutGregorianDateLine},
      {"SkinLabel7", 120, 1920, 1815, kAboutContactIntroLine},
      {"SkinLabel8", 120, 2160, 1815, kAboutContactLine},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.name);
    auto* label = qobject_cast<platform::SkinLabel*>(w->control(line.name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), frame);
    EXPECT_EQ(label->geometry(), QRect(px(line.left), px(line.top), px(line.width), px(255)));
    EXPECT_EQ(label->text(), ToQString(line.caption));
    EXPECT_EQ(label->state().font.face, u"MS Sans Serif");
    EXPECT_DOUBLE_EQ(label->state().font.size_points, 8.25);
    EXPECT_EQ(label->state().font.charset, 178);
    EXPECT_EQ(label->state().font.weight, 400);
    // Wrapping the name in a string_view compares its characters; two plain const char pointers
    // would compare addresses.
    EXPECT_EQ(label->state().flag, std::string_view(line.name) == "SkinLabel1" ? 1 : 0);
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
  }
  // The contact line is ASCII and the date lines use ASCII digits.
  for (char16_t c : kAboutContactLine) EXPECT_LT(c, 0x80);
  EXPECT_TRUE(kAboutHijriDateLine.starts_with(u"انتاج: 15/رجب/1425"));
  EXPECT_TRUE(kAboutHijriDateLine.ends_with(u"1425هـ"));
  EXPECT_TRUE(kAboutGregorianDateLine.ends_with(u"2004م"));
}

TEST_F(AboutExitTest, ExitShowsTheFarewellBoxThenEndsWithoutTouchingThePlayer) {
  const Via ways[] = {Via::Button, Via::Menu, Via::Shortcut};
  for (Via via : ways) {
    TearDown();
    SetUp();
    // The menu case runs without an About window, so the test covers ending the program both with
    // that window open and with none ever made.
    const bool with_about = via != Via::Menu;
    if (with_about) About(Via::Button);
    QString text, title;
    int buttons = 0;
    // Starts as true so that the check below fails if the box never appears and the value is never
    // taken.
    bool ended_while_box_up = true;
    bool box_seen = false;
    QTimer poll;
    poll.setInterval(10);
    // The click on Exit does not return while the box is up, because the box runs its own event
    // loop. The timer fires inside that loop, reads the box and presses OK, which lets Exit
    // return. Without it the test would hang.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Ticks before the box appears find no modal message box, and ticks after the first sighting
      // must not record or click again.
      if (!box || box_seen) return;
      box_seen = true;
      text = box->text();
      title = box->windowTitle();
      buttons = static_cast<int>(box->buttons().size());
      EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
      EXPECT_EQ(box->layoutDirection(), Qt::LeftToRight);
      ended_while_box_up = runtime_->ended();
      box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    Exit(via);
    EXPECT_TRUE(box_seen) << static_cast<int>(via);
    EXPECT_EQ(text, ToQString(kFarewellPrompt));
    EXPECT_EQ(title, ToQString(kFarewellTitle));
    EXPECT_EQ(buttons, 1);
    EXPECT_FALSE(ended_while_box_up);
    EXPECT_TRUE(runtime_->ended());
    EXPECT_TRUE(player_->calls.empty());
    EXPECT_FALSE(form1()->widget()->isVisible());
    if (with_about) {
      EXPECT_FALSE(form2()->widget()->isVisible());
    } else {
      EXPECT_EQ(form2(), nullptr);  // no About window object was ever made
    }
    EXPECT_TRUE(runtime_->reported_errors().empty());
  }
}

// On an Arabic desktop the box's one button speaks Arabic, as the system's
// own box does; the windows still read left to right.
TEST_F(AboutExitTest, FarewellButtonSpeaksTheDesktopsLanguage) {
  struct Case {
    const char* locale;
    bool arabic;
  };
  for (const Case& c : {Case{"ar_SA", true}, Case{"C", false}}) {
    TearDown();
    // Set while no program is running, so that the next start-up already sees the new default
    // locale.
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    SetUp();
    QCoreApplication::processEvents();  // the language change reaches every widget
    QString ok;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A non-empty ok doubles as the mark that the box has been answered.
      if (!box || !ok.isEmpty()) return;
      ok = box->button(QMessageBox::Ok)->text();
      box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    Exit(Via::Button);
    // An ampersand in a button text only marks the mnemonic letter, so "&OK" has to compare equal
    // to "OK".
    ok.remove(u'&');
    if (c.arabic) {
      ASSERT_FALSE(ok.isEmpty());
      EXPECT_TRUE(ok.front().script() == QChar::Script_Arabic) << ok.toStdString();
    } else {
      EXPECT_EQ(ok, QStringLiteral("OK"));
    }
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight) << c.locale;
    EXPECT_EQ(form1()->widget()->layoutDirection(), Qt::LeftToRight) << c.locale;
  }
  // The default locale and the translations belong to the whole process, so both are put back for
  // the tests that run later.
  QLocale::setDefault(QLocale::system());
  platform::InstallStandardTranslations(QLocale());
}

}  // namespace
}  // namespace olmervane
