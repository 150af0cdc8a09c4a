// The program's notification-area icon and web links, in real runs of the
// program on the offscreen platform, with the shell's entry points recorded.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "main_window/about_exit.h"
#include "main_window/module1.h"
#include "main_window/program.h"
#include "main_window/web_links.h"
#include "platform/ansi.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/shell_functions.h"
#include "platform/qt/skin_kit.h"
#include "platform/qt/standard_controls.h"
#include "platform/record.h"
#include "program_test.h"
#include "shell_doubles.h"

namespace olmervane {
namespace {

using platform::NativeArg;
using platform::QtFormRuntime;
using platform::QtWindow;
using platform::ToQString;

const QString kPrompt = ToQString(u" أخي المؤمن: من هنا اختر الدعاء الذي تريد سماعه");

std::vector<uint8_t> TipBytes(std::string_view text) {
  std::vector<uint8_t> tip(text.begin(), text.end());
  tip.push_back(0);
  tip.resize(64, ' ');
  return tip;
}

std::u16string TipText(std::u16string_view text) {
  std::u16string tip(text);
  tip.push_back(u'\0');
  tip.resize(64, u' ');
  return tip;
}

class CodePageScope {
 public:
  explicit CodePageScope(platform::CodePage page) : saved_(platform::AnsiCodePage()) {
    platform::SetAnsiCodePage(page);
  }
  ~CodePageScope() { platform::SetAnsiCodePage(saved_); }

 private:
  platform::CodePage saved_;
};

class ProgramShellTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    shell_.Register();
    shell_.on_notify = [this](int32_t, std::span<uint8_t>) {
      skin_calls_at_notify_.push_back(skin_->calls.size());
      tips_at_notify_.emplace_back(platform::View(TrayIconData.szTip));
    };
  }

  static int32_t Field(const std::vector<uint8_t>& record, size_t offset) {
    return platform::GetInt32LE(record, offset);
  }
  static std::vector<uint8_t> Tip(const std::vector<uint8_t>& record) {
    return {record.begin() + 24, record.end()};
  }

  testing::RecordingShell shell_;
  std::vector<size_t> skin_calls_at_notify_;
  std::vector<std::u16string> tips_at_notify_;
};

TEST_F(ProgramShellTest, AddThenModifyHandTheShellTheSameRecordBeforeTheSkin) {
  ASSERT_TRUE(runtime_->StartUp());
  ASSERT_EQ(shell_.notify_calls.size(), 2u);  // add and modify; never a delete
  EXPECT_EQ(shell_.notify_calls[0].message, 0);
  EXPECT_EQ(shell_.notify_calls[1].message, 1);
  EXPECT_EQ(skin_calls_at_notify_, (std::vector<size_t>{0, 0}));

  const std::vector<uint8_t>& record = shell_.notify_calls[0].record;
  ASSERT_EQ(record.size(), 88u);
  EXPECT_EQ(Field(record, 0), 88);
  EXPECT_EQ(runtime_->WidgetForHandle(Field(record, 4)), form1()->widget());
  EXPECT_EQ(Field(record, 8), 1);
  EXPECT_EQ(Field(record, 12), 7);
  EXPECT_EQ(Field(record, 16), 0x200);
  const QIcon icon = runtime_->IconForHandle(Field(record, 20));
  EXPECT_FALSE(icon.isNull());
  EXPECT_EQ(icon.cacheKey(), form1()->widget()->windowIcon().cacheKey());
  EXPECT_EQ(Tip(record), TipBytes("\xC8\xD1\xE4\xC7\xE3\xCC Olmervane"));
  EXPECT_EQ(shell_.notify_calls[1].record, record);

  // The record kept its values through the round trips.
  EXPECT_EQ(TrayIconData.cbSize, 88);
  EXPECT_EQ(TrayIconData.hWnd, Field(record, 4));
  EXPECT_EQ(std::u16string(platform::View(TrayIconData.szTip)), TipText(u"برنامج Olmervane"));
  EXPECT_TRUE(runtime_->reported_errors().empty());
  EXPECT_EQ(combo()->count(), 76);
}

TEST_F(ProgramShellTest, TipTakesTheCodePagesQuestionMarksBackIntoTheRecord) {
  CodePageScope latin(1252);
  ASSERT_TRUE(runtime_->StartUp());
  ASSERT_EQ(shell_.notify_calls.size(), 2u);
  const std::vector<uint8_t> expected = TipBytes("?????? Olmervane");
  EXPECT_EQ(Tip(shell_.notify_calls[0].record), expected);
  ASSERT_EQ(tips_at_notify_.size(), 2u);
  EXPECT_EQ(tips_at_notify_[1], TipText(u"?????? Olmervane"));  // back from the add
  EXPECT_EQ(shell_.notify_calls[1].record, shell_.notify_calls[0].record);
}

TEST_F(ProgramShellTest, ModifySendsWhatTheShellLeftInTheAddsCopy) {
  shell_.on_notify = [](int32_t message, std::span<uint8_t> record) {
    if (message == 0) platform::PutInt32LE(record, 8, 9);
  };
  ASSERT_TRUE(runtime_->StartUp());
  ASSERT_EQ(shell_.notify_calls.size(), 2u);
  EXPECT_EQ(Field(shell_.notify_calls[1].record, 8), 9);
  EXPECT_EQ(TrayIconData.uID, 9);
}

TEST_F(ProgramShellTest, RefusedAddIsNotReportedAndTheWindowLoadsOn) {
  shell_.notify_answer = 0;
  ASSERT_TRUE(runtime_->StartUp());
  ASSERT_EQ(shell_.notify_calls.size(), 2u);
  EXPECT_EQ(shell_.notify_calls[1].message, 1);
  EXPECT_TRUE(runtime_->reported_errors().empty());
  EXPECT_TRUE(platform::ShellTrayIcons().empty());
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible());
  }
  EXPECT_EQ(skin_->calls.size(), 1u);
  EXPECT_EQ(combo()->count(), 76);
  EXPECT_TRUE(form1()->widget()->isVisible());
}

TEST_F(ProgramShellTest, EachLinkButtonOpensItsOwnAddressOnTheWindowsBehalf) {
  ASSERT_TRUE(runtime_->StartUp());
  struct Link {
    const char* button;
    std::u16string_view address;
    const char* ansi;
  };
  const Link links[] = {
      {"Command4", kOfficialSiteAddress, "http://www.example.org/"},
      {"Command7", kLibrarySiteAddress, "http://library.example.com/"},
      {"Command8", kSeminarySiteAddress, "http://seminary.example.net/"},
  };
  for (const Link& link : links) {
    SCOPED_TRACE(link.button);
    // Reserved example hosts, one "/" and nothing more.
    const QUrl url(ToQString(link.address), QUrl::StrictMode);
    EXPECT_EQ(url.scheme(), "http");
    EXPECT_EQ(url.path(), "/");
    EXPECT_TRUE(url.host().endsWith(".example.org") || url.host().endsWith(".example.com") ||
                url.host().endsWith(".example.net"));

    shell_.execute_calls.clear();
    auto* button = qobject_cast<QPushButton*>(form1()->control(link.button));
    ASSERT_NE(button, nullptr);
    button->click();
    button->click();
    ASSERT_EQ(shell_.execute_calls.size(), 2u);
    const testing::ExecuteCall& call = shell_.execute_calls[0];
    EXPECT_EQ(call.kinds,
              (std::vector<NativeArg::Kind>{NativeArg::Kind::Int32, NativeArg::Kind::Text,
                                            NativeArg::Kind::Text, NativeArg::Kind::Text,
                                            NativeArg::Kind::Text, NativeArg::Kind::Int32}));
    EXPECT_EQ(runtime_->WidgetForHandle(call.owner), form1()->widget());
    EXPECT_EQ(call.verb, "open");
    EXPECT_EQ(call.file, link.ansi);
    EXPECT_EQ(call.parameters, std::nullopt);
    EXPECT_EQ(call.directory, std::nullopt);
    EXPECT_EQ(call.show, 1);
    EXPECT_EQ(shell_.execute_calls[1], call);
  }
  EXPECT_EQ(combo()->count(), 76);
  EXPECT_EQ(combo()->currentText(), kPrompt);
  EXPECT_EQ(combo()->currentIndex(), -1);
  EXPECT_TRUE(runtime_->reported_errors().empty());
  EXPECT_EQ(shell_.notify_calls.size(), 2u);  // the links leave the icon alone
}

TEST_F(ProgramShellTest, AboutPictureOpensTheOfficialSiteByMouseAndScreenReader) {
  ASSERT_TRUE(runtime_->StartUp());
  ShowAbout(*runtime_, *form1());
  auto* form2 = static_cast<QtWindow*>(AboutWindowReference().get());
  ASSERT_NE(form2, nullptr);
  auto* picture = qobject_cast<platform::PictureBox*>(form2->control("Pictuer1"));
  ASSERT_NE(picture, nullptr);

  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(picture);
  ASSERT_NE(spoken, nullptr);
  EXPECT_EQ(spoken->role(), QAccessible::Button);
  EXPECT_EQ(spoken->text(QAccessible::Name), ToQString(u"برنامج Olmervane"));
  ASSERT_NE(spoken->actionInterface(), nullptr);
  EXPECT_TRUE(
      spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

  // A double click: the first click opens, the second press is a double
  // click, which nothing binds. Keys bind nothing either.
  QTest::mouseClick(picture, Qt::LeftButton);
  QTest::mouseDClick(picture, Qt::LeftButton);
  picture->setFocus();
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(picture, key);
  spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(shell_.execute_calls.size(), 2u);
  for (const testing::ExecuteCall& call : shell_.execute_calls) {
    EXPECT_EQ(runtime_->WidgetForHandle(call.owner), form2->widget());
    EXPECT_EQ(call.verb, "open");
    EXPECT_EQ(call.file, "http://www.example.org/");
  }
  EXPECT_TRUE(runtime_->reported_errors().empty());

  // Without a handler the same box is only a picture.
  platform::PictureBox plain;
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::Graphic);
}

}  // namespace
}  // namespace olmervane
