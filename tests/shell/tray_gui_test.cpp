// The notification-area icon and the web links for real: run under an X
// server with a tray host (run_with_tray.sh), the real shell functions,
// xdg-open and a recording browser.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>

#include "main_window/module1.h"
#include "main_window/program.h"
#include "platform/declared.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/shell_functions.h"
#include "platform/qt/skin_kit.h"
#include "platform/qt/standard_controls.h"
#include "platform/record.h"
#include "program_test.h"

namespace olmervane {
namespace {

using platform::DeclaredArg;
using platform::QtFormRuntime;
using platform::QtWindow;
using platform::ShellTrayIcons;
using platform::ToQString;

// Drives the tray icon and the link buttons of a started program and compares what the shell
// functions return with the Qt objects, window messages and browser log that result. TrayGuiTest
// waits for a tray host before it starts the program, whose start-up adds the icon the tests then
// find. Tests change icons by editing raw copies of the program's own icon record and passing them
// through Notify. BrowserGuiTest first points BROWSER at a script that logs its arguments, so a
// button click can be followed through xdg-open to a file.
int32_t Notify(int32_t message, std::span<uint8_t> record) {
  static platform::DeclaredFunction f("shell32.dll", "Shell_NotifyIconA");
  return f({DeclaredArg::Long(message), DeclaredArg::ByRef(record)});
}

// Whether an xdg-open for one of the example addresses is still at work.
bool OpenerRunning() {
  // Entries that are not processes, or whose process ended since the listing, have no readable
  // cmdline and are skipped.
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    QFile cmdline("/proc/" + entry + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = cmdline.readAll();
    // Both strings must occur in one command line, so an xdg-open for some other address does not
    // count.
    if (line.contains("xdg-open") && line.contains(".example.")) return true;
  }
  return false;
}

class TrayGuiTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    // The application object has to exist before the tray is queried or a widget is made.
    testing::TestApp();
    ASSERT_TRUE(testing::WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
        << "no notification area: run under run_with_tray.sh";
    ProgramTest::SetUp();
    ASSERT_TRUE(runtime_->StartUp());
  }

  // The program's icon record as the 88 bytes of its ANSI layout. Each call returns a fresh copy
  // that a test may edit without touching TrayIconData.
  std::vector<uint8_t> FormsRecord() {
    std::vector<uint8_t> record(88);
    platform::RecordToAnsi(ViewOf(TrayIconData), NotifyIconDataLayout(), record);
    return record;
  }
  std::vector<QWidget*> VisibleTopLevels() const {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // Qt's own widget for a docked icon is left out, so the list holds just the other visible
      // windows.
      if (w->isVisible() && w->objectName() != "QSystemTrayIconSys") out.push_back(w);
    }
    return out;
  }
};

TEST_F(TrayGuiTest, ProgramsIconShowsWithItsArabicTip) {
  const auto icons = ShellTrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_TRUE(icons[0]->isVisible());
  EXPECT_EQ(icons[0]->toolTip(), ToQString(u"برنامج Olmervane"));
  // Equal cache keys mean the tray shows the window's very icon, not merely a similar one.
  EXPECT_EQ(icons[0]->icon().cacheKey(), form1()->widget()->windowIcon().cacheKey());
  EXPECT_TRUE(runtime_->reported_errors().empty());
  EXPECT_EQ(skin_->calls.size(), 1u);
}

TEST_F(TrayGuiTest, IconsAreKeptByWindowAndId) {
  std::vector<uint8_t> record = FormsRecord();
  EXPECT_EQ(Notify(0, record), 0);  // Form1's icon is there already
  EXPECT_EQ(platform::LastDllError(), platform::kErrorAlreadyExists);

  std::vector<uint8_t> tip_only = record;
  // Offset 12 holds the flags, and 4 marks the tip alone as valid.
  platform::PutInt32LE(tip_only, 12, 4);
  // Everything from the tip at offset 24 is cleared first, so the nine characters copied next are
  // followed by a zero and nothing of the old tip remains.
  std::fill(tip_only.begin() + 24, tip_only.end(), 0);
  std::copy_n("Olmervane", 9, tip_only.begin() + 24);
  EXPECT_EQ(Notify(1, tip_only), 1);
  ASSERT_EQ(ShellTrayIcons().size(), 1u);
  EXPECT_EQ(ShellTrayIcons()[0]->toolTip(), "Olmervane");
  EXPECT_FALSE(ShellTrayIcons()[0]->icon().isNull());  // untouched without its flag

  std::vector<uint8_t> second = record;
  // Offset 8 holds the icon's id. The same window with id 2 makes a second icon instead of
  // clashing with the first.
  platform::PutInt32LE(second, 8, 2);
  EXPECT_EQ(Notify(0, second), 1);
  EXPECT_EQ(ShellTrayIcons().size(), 2u);
  EXPECT_EQ(Notify(2, second), 1);
  // The first removal has already taken the icon away, so repeating it must fail with a not-found
  // error.
  EXPECT_EQ(Notify(2, second), 0);
  EXPECT_EQ(platform::LastDllError(), platform::kErrorNotFound);
  EXPECT_EQ(ShellTrayIcons().size(), 1u);

  std::vector<uint8_t> stranger = record;
  // Offset 4 holds the window handle, and 0x7777 belongs to no window here.
  platform::PutInt32LE(stranger, 4, 0x7777);
  EXPECT_EQ(Notify(0, stranger), 0);
  EXPECT_EQ(platform::LastDllError(), platform::kErrorInvalidWindowHandle);

  // QPointer turns null when its object is destroyed, which shows that removal deletes the icon
  // and does not just hide it.
  QPointer<QSystemTrayIcon> first = ShellTrayIcons()[0];
  EXPECT_EQ(Notify(2, record), 1);
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(ShellTrayIcons().empty());
}

TEST_F(TrayGuiTest, ActivationReachesTheWindowAsItsCallbackMessage) {
  ASSERT_EQ(ShellTrayIcons().size(), 1u);
  QSystemTrayIcon* icon = ShellTrayIcons()[0];
  const int32_t window = TrayIconData.hWnd;
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    int32_t press, release;
  };
  // Each activation must arrive as a press followed by a release. Context, for example, gives two
  // messages 0x200 with wparam 1, the first with lparam 0x204 and the second with 0x205.
  for (Case c :
       {Case{QSystemTrayIcon::Trigger, 0x201, 0x202}, Case{QSystemTrayIcon::Context, 0x204, 0x205},
        Case{QSystemTrayIcon::MiddleClick, 0x207, 0x208}}) {
    SCOPED_TRACE(c.press);
    const size_t before = runtime_->delivered_messages().size();
    emit icon->activated(c.reason);
    const auto& messages = runtime_->delivered_messages();
    // Checked right after the signal with no events processed between, so delivery has to be
    // synchronous. It also guards the two indexes read below.
    ASSERT_EQ(messages.size(), before + 2);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(messages[before + k].handle, window);
      EXPECT_EQ(messages[before + k].message, 0x200u);
      EXPECT_EQ(messages[before + k].wparam, 1);
    }
    EXPECT_EQ(messages[before].lparam, c.press);
    EXPECT_EQ(messages[before + 1].lparam, c.release);
  }

  // The real pointer over the docked icon, then a real click.
  ASSERT_TRUE(testing::WaitFor([&] { return icon->geometry().x() > 0; }));
  const QPoint at = icon->geometry().center();
  // Looks only at messages from the given index on; otherwise the 0x201 already delivered by the
  // loop above would satisfy the click check. Other messages in between are tolerated.
  auto delivered_since = [&](size_t from, int32_t mouse) {
    const auto& messages = runtime_->delivered_messages();
    return std::any_of(messages.begin() + from, messages.end(), [&](const auto& m) {
      return m.handle == window && m.message == 0x200u && m.wparam == 1 && m.lparam == mouse;
    });
  };
  size_t before = runtime_->delivered_messages().size();
  ASSERT_EQ(
      QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())}),
      0);
  // Here 0x200 is the mouse move carried in lparam, not the callback message number, which happens
  // to be equal.
  EXPECT_TRUE(testing::WaitFor([&] { return delivered_since(before, 0x200); }));
  before = runtime_->delivered_messages().size();
  ASSERT_EQ(QProcess::execute("xdotool", {"click", "1"}), 0);
  EXPECT_TRUE(testing::WaitFor([&] { return delivered_since(before, 0x201); }));
  EXPECT_TRUE(runtime_->reported_errors().empty());
}

TEST_F(TrayGuiTest, IconsGoWithTheRuntime) {
  ASSERT_EQ(ShellTrayIcons().size(), 1u);
  QPointer<QSystemTrayIcon> icon = ShellTrayIcons()[0];
  // Destroying the runtime must delete the icon at once: the checks that follow run before any
  // event is processed.
  runtime_.reset();
  EXPECT_TRUE(icon.isNull());
  EXPECT_TRUE(ShellTrayIcons().empty());
  QCoreApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_NE(w->objectName(), "QSystemTrayIconSys");
  }
}

class BrowserGuiTest : public TrayGuiTest {
 protected:
  void SetUp() override {
    // xdg-open goes by BROWSER only outside a known desktop.
    ASSERT_TRUE(qgetenv("XDG_CURRENT_DESKTOP").isEmpty());
    saved_browser_ = qgetenv("BROWSER");
    saved_path_ = qgetenv("PATH");
    log_ = dir_.filePath("browser.log");
    const QString recorder = dir_.filePath("browser");
    QFile script(recorder);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes the argument count and then each argument on its own line, so an address split in two
    // or an extra argument would show. One good call logs "1" and then the address.
    script.write(("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >>'" + log_ + "'\n").toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before the program starts; xdg-open inherits it from this process.
    qputenv("BROWSER", recorder.toLocal8Bit());
    TrayGuiTest::SetUp();
  }
  void TearDown() override {
    TrayGuiTest::TearDown();
    qputenv("BROWSER", saved_browser_);
    qputenv("PATH", saved_path_);
  }
  QString Log() const {
    QFile f(log_);
    // A log not yet written reads as empty, which keeps the waiting loops going.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  QTemporaryDir dir_;
  QString log_;
  QByteArray saved_browser_, saved_path_;
};

TEST_F(BrowserGuiTest, EachLinkReachesTheDefaultBrowserAlone) {
  struct Link {
    const char* button;
    const char* address;
  };
  for (Link link : {Link{"Command4", "http://www.example.org/"},
                    Link{"Command7", "http://library.example.com/"},
                    Link{"Command8", "http://seminary.example.net/"}}) {
    SCOPED_TRACE(link.button);
    // The script appends, so the previous link's entry must go before the exact comparison.
    QFile::remove(log_);
    button(link.button)->click();
    EXPECT_EQ(platform::LastDllError(), 0u);
    ASSERT_TRUE(testing::WaitFor([&] { return Log().endsWith('\n'); }));
    // Letting xdg-open finish first means the comparison sees the whole entry, and a second
    // browser call would show up too.
    ASSERT_TRUE(testing::WaitFor([] { return !OpenerRunning(); }));
    EXPECT_EQ(Log(), QStringLiteral("1\n") + link.address + "\n");
  }
  EXPECT_TRUE(runtime_->reported_errors().empty());
}

TEST_F(BrowserGuiTest, WithoutABrowserNothingShowsAndTheProgramGoesOn) {
  const std::vector<QWidget*> shown = VisibleTopLevels();
  qputenv("BROWSER", dir_.filePath("no-such-browser").toLocal8Bit());
  button("Command4")->click();
  EXPECT_EQ(platform::LastDllError(), 0u);  // xdg-open started, and fails on its own
  ASSERT_TRUE(testing::WaitFor([] { return !OpenerRunning(); }));

  const QTemporaryDir empty;
  // With an empty directory as the whole PATH, xdg-open itself cannot be found, so this time the
  // call fails directly.
  qputenv("PATH", empty.path().toLocal8Bit());
  button("Command7")->click();
  EXPECT_EQ(platform::LastDllError(), platform::kErrorNoAssociation);

  QCoreApplication::processEvents();
  // Same widgets in the same order: neither failure opened a message box or closed a window.
  EXPECT_EQ(VisibleTopLevels(), shown);
  EXPECT_TRUE(runtime_->reported_errors().empty());
  EXPECT_FALSE(QFile::exists(log_));
  // Still usable: the list answers and the links still go out.
  auto* combo = qobject_cast<QComboBox*>(form1()->control("Combo1"));
  combo->setCurrentIndex(3);
  EXPECT_EQ(combo->currentIndex(), 3);
  // Both variables were spoiled above, and the last link needs xdg-open and the recorder again.
  qputenv("PATH", saved_path_);
  qputenv("BROWSER", dir_.filePath("browser").toLocal8Bit());
  button("Command8")->click();
  ASSERT_TRUE(testing::WaitFor([&] { return Log().endsWith('\n'); }));
  EXPECT_EQ(Log(), "1\nhttp://seminary.example.net/\n");
}

}  // namespace
}  // namespace olmervane
