// The shell functions on Qt, called through the declared-function table as
// the program calls them.
#include "platform/qt/shell_functions.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "main_window/program.h"
#include "platform/ansi.h"
#include "platform/declared.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/skin_kit.h"
#include "platform/qt/standard_controls.h"
#include "platform/record.h"
#include "program_test.h"

namespace olmervane::platform {
namespace {

// A stand-in xdg-open on PATH that writes down its argument vector.
class FakeOpener {
 public:
  FakeOpener() : saved_path_(qgetenv("PATH")) {
    log_ = dir_.filePath("calls.log");
    QFile script(dir_.filePath("xdg-open"));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >>\"$OPENER_LOG\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("OPENER_LOG", log_.toLocal8Bit());
    qputenv("PATH", dir_.path().toLocal8Bit() + ":/usr/bin:/bin");
  }
  ~FakeOpener() {
    qputenv("PATH", saved_path_);
    qunsetenv("OPENER_LOG");
  }
  void HidePath() { qputenv("PATH", empty_.path().toLocal8Bit()); }
  QString log() const { return log_; }
  QString Read() const {
    QFile f(log_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

 private:
  QTemporaryDir dir_, empty_;
  QString log_;
  QByteArray saved_path_;
};

DeclaredFunction& ShellExecute() {
  static DeclaredFunction f("shell32.dll", "ShellExecuteA");
  return f;
}

// Calls as the program does, with null pointers where a text is null.
int32_t Execute(const char* verb, const char* file, const char* parameters = nullptr) {
  const std::u16string texts[] = {FromUtf8(verb ? verb : ""), FromUtf8(file ? file : ""),
                                  FromUtf8(parameters ? parameters : "")};
  auto arg = [&](const char* t, int k) {
    return t ? DeclaredArg::Text(texts[k]) : DeclaredArg::Null();
  };
  return ShellExecute()({DeclaredArg::Long(0), arg(verb, 0), arg(file, 1), arg(parameters, 2),
                         DeclaredArg::Null(), DeclaredArg::Long(1)});
}

bool HasChildren() {
  int status = 0;
  return !(waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD);
}

class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::TestApp();
    ResetShellFunctions();
  }
  FakeOpener opener_;
};

TEST_F(ShellExecuteTest, RefusesAnythingButOpeningAWebAddressAndRunsNothing) {
  struct Case {
    const char* verb;
    const char* file;
    const char* parameters;
    int32_t answer;
    uint32_t error;
  };
  const Case cases[] = {
      {"open", "file:///etc/passwd", nullptr, 2, 2},
      {"open", "/bin/sh", nullptr, 2, 2},
      {"open", "sh", nullptr, 2, 2},
      {"open", "javascript:alert(1)", nullptr, 2, 2},
      {"open", "mailto:someone@example.org", nullptr, 2, 2},
      {"open", "ftp://ftp.example.org/", nullptr, 2, 2},
      {"open", "http:///etc/passwd", nullptr, 2, 2},
      {"open", "http://user:secret@www.example.org/", nullptr, 2, 2},
      {"open", "http://www.example.org/ --help", nullptr, 2, 2},
      {"open", "-http://www.example.org/", nullptr, 2, 2},
      {"open", "", nullptr, 2, 2},
      {"open", nullptr, nullptr, 2, 2},
      {"runas", "http://www.example.org/", nullptr, 5, 5},
      {"explore", "http://www.example.org/", nullptr, 5, 5},
      {"print", "http://www.example.org/", nullptr, 5, 5},
      {"", "http://www.example.org/", nullptr, 5, 5},
      {nullptr, "http://www.example.org/", nullptr, 5, 5},
      {"open", "http://www.example.org/", "--new-window", 5, 5},
      {"open", "http://www.example.org/", "", 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb ? c.verb : "(null)") + " " + (c.file ? c.file : "(null)"));
    EXPECT_EQ(Execute(c.verb, c.file, c.parameters), c.answer);
    EXPECT_EQ(LastDllError(), c.error);
  }
  EXPECT_FALSE(QFile::exists(opener_.log()));
  EXPECT_FALSE(HasChildren());
}

TEST_F(ShellExecuteTest, HandsTheAddressAloneToXdgOpenWithoutAShell) {
  // Shell syntax in the address stays literal: nothing would run it.
  const char* address = "https://www.example.org/a;b$(touch%20pwned)&c'd'?q=1&r=2";
  EXPECT_EQ(Execute("OPEN", address), kShellExecuteStarted);
  EXPECT_EQ(Execute("open", "http://www.example.org/"), kShellExecuteStarted);
  EXPECT_FALSE(HasChildren());  // detached: nothing left for us to reap
  ASSERT_TRUE(testing::WaitFor([&] { return opener_.Read().count('\n') == 4; }));
  EXPECT_EQ(opener_.Read().split('\n', Qt::SkipEmptyParts).first(2).join('\n'),
            QStringLiteral("1\n") + address);
  EXPECT_TRUE(opener_.Read().contains("1\nhttp://www.example.org/\n"));
  EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
}

TEST_F(ShellExecuteTest, WithoutXdgOpenAnswersNoAssociation) {
  opener_.HidePath();
  EXPECT_EQ(Execute("open", "http://www.example.org/"), kSeErrNoAssociation);
  EXPECT_EQ(LastDllError(), kErrorNoAssociation);
}

// Shell_NotifyIconA with a record the caller shapes.
std::vector<uint8_t> Record(int32_t window, int32_t id, int32_t size = 88) {
  std::vector<uint8_t> record(88, 0);
  PutInt32LE(record, 0, size);
  PutInt32LE(record, 4, window);
  PutInt32LE(record, 8, id);
  PutInt32LE(record, 12, 7);
  PutInt32LE(record, 16, 0x200);
  return record;
}

int32_t Notify(int32_t message, std::span<uint8_t> record) {
  static DeclaredFunction f("shell32.dll", "Shell_NotifyIconA");
  return f({DeclaredArg::Long(message), DeclaredArg::ByRef(record)});
}

class ShellNotifyIconTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(runtime_->StartUp());
    Check(runtime_->start_up_window()->GetHandle(window_));
    ASSERT_NE(window_, 0);
  }
  int32_t window_ = 0;
};

TEST_F(ShellNotifyIconTest, RejectsMalformedCallsAndUnknownIds) {
  struct Case {
    const char* what;
    int32_t message;
    std::vector<uint8_t> record;
    uint32_t error;
  };
  std::vector<uint8_t> short_record = Record(window_, 1);
  short_record.resize(87);
  const Case cases[] = {
      {"short buffer", 0, short_record, kErrorInvalidParameter},
      {"zero size", 0, Record(window_, 1, 0), kErrorInvalidParameter},
      {"wide record size", 0, Record(window_, 1, 504), kErrorInvalidParameter},
      {"size one too small", 0, Record(window_, 1, 87), kErrorInvalidParameter},
      {"unknown message", 3, Record(window_, 1), kErrorInvalidParameter},
      {"negative message", -1, Record(window_, 1), kErrorInvalidParameter},
      {"modify unknown id", 1, Record(window_, 5), kErrorNotFound},
      {"delete unknown id", 2, Record(window_, 5), kErrorNotFound},
      {"delete for unknown window", 2, Record(0x7777, 1), kErrorNotFound},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Notify(c.message, c.record), 0);
    EXPECT_EQ(LastDllError(), c.error);
  }
  EXPECT_TRUE(ShellTrayIcons().empty());
}

TEST_F(ShellNotifyIconTest, WithoutANotificationAreaAddShowsNothing) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // offscreen has none
  std::vector<uint8_t> record = Record(window_, 3);
  EXPECT_EQ(Notify(0, record), 0);
  EXPECT_EQ(LastDllError(), kErrorNotSupported);
  EXPECT_TRUE(ShellTrayIcons().empty());
  // Form1's own add met the same answer, unreported.
  EXPECT_TRUE(runtime_->reported_errors().empty());
}

TEST_F(ShellNotifyIconTest, OnceTheRuntimeIsGoneEveryCallFails) {
  runtime_.reset();
  std::vector<uint8_t> record = Record(window_, 1);
  for (int32_t message : {0, 1, 2}) {
    EXPECT_EQ(Notify(message, record), 0);
    EXPECT_EQ(LastDllError(), kErrorNotSupported);
  }
}

}  // namespace
}  // namespace olmervane::platform
