/*
 * Clicks the main window's buttons and checks which calls reach a recording player, and in what
 * order. Each test starts the program afresh, sets the text of the combo box, presses a button by
 * its object name and compares the recorded calls, spelled as short words, with an expected list.
 * Errors the program reports are counted too, since a failing player call must neither go
 * unnoticed nor stop the window from working.
 */
#include "main_window/playback.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "catalogue/catalogue.h"
#include "main_window/program.h"
#include "platform/ansi.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/skin_kit.h"
#include "platform/qt/standard_controls.h"
#include "program_test.h"

namespace olmervane {
namespace {

using platform::InvokeKind;
using platform::QtFormRuntime;
using platform::QtWindow;
using platform::ToQString;
using testing::RecordingDispatch;

// A call as the tests spell it: "put <address>", "stop", "play", "pause".
std::string Describe(const testing::DispatchCall& call) {
  // The id, the kind of call and the arguments must all fit. A put sent as a method, or with
  // something other than a string, ends up as an unexpected call and fails the comparison.
  if (call.id == kClipAddressMember && call.kind == InvokeKind::PropertyPut &&
      call.args.size() == 1 && call.args[0].type == platform::VarType::Bstr) {
    return "put " + platform::ToUtf8(call.args[0].bstr);
  }
  if (call.kind == InvokeKind::Method && call.args.empty()) {
    if (call.id == kPlayClipMember) return "play";
    if (call.id == kPauseClipMember) return "pause";
    if (call.id == kStopClipMember) return "stop";
  }
  return "unexpected call " + std::to_string(call.id);
}

class PlaybackTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Comes before the start, so that the program starts with the recording player already in
    // place.
    RecordPlayer();
    ASSERT_TRUE(runtime_->StartUp());
  }

  void Press(const char* name) { button(name)->click(); }
  // Writes into the edit field directly, so the text need not be one of the list's items.
  void Type(std::u16string_view text) { combo()->lineEdit()->setText(ToQString(text)); }
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    for (const auto& call : player_->calls) out.push_back(Describe(call));
    return out;
  }
  // Entries are counted from 1 and the catalogue from 0: Address(61) reads element 60.
  static std::string Address(int n) { return platform::ToUtf8(Catalogue()[n - 1].clip_address); }
};

TEST_F(PlaybackTest, PlayMakesTheCallsOfTheMatchedEntry) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<std::string> expected;
  };
  // The order is part of what is checked: entry 1 puts the address before it stops, the others
  // here stop first. Titles match exactly, so one trailing space is enough for no call at all.
  const Case cases[] = {
      {"entry 1", std::u16string(Catalogue()[0].title), {"put " + Address(1), "stop", "play"}},
      {"entry 2", std::u16string(Catalogue()[1].title), {"stop", "put " + Address(2), "play"}},
      {"entry 61", u"دعاءه في التذلل", {"stop", "put " + Address(61), "play"}},
      {"entry 62", u"مناجاة التائبين", {"stop", "put " + Address(62), "play"}},
      {"entry 76", u"مناجاة الزاهدين", {"stop", "put " + Address(76), "play"}},
      {"the prompt", u" أخي المؤمن: من هنا اختر الدعاء الذي تريد سماعه", {}},
      {"an empty field", u"", {}},
      {"a near miss", u"مناجاة الزاهدين ", {}},
  };
  for (const Case& c : cases) {
    player_->calls.clear();
    Type(c.text);
    Press("Command1");
    EXPECT_EQ(Calls(), c.expected) << c.what;
  }
  // Written out because Address reads the same catalogue as the program, and an altered entry
  // would otherwise pass unseen.
  EXPECT_EQ(Address(61), "http://clips.example.org/Quenvar6/OlmervaneA/61.ram");
  EXPECT_EQ(Address(76), "http://audio.example.net/sounds/ram/16688.ram");
  EXPECT_TRUE(runtime_->reported_errors().empty());
}

TEST_F(PlaybackTest, StartsWithThePromptAndPlaysOnlyOnCommand1) {
  Press("Command1");  // the prompt matches nothing
  EXPECT_TRUE(player_->calls.empty());

  // Index 9 is the tenth entry, hence Address(10) below.
  combo()->setCurrentIndex(9);  // choosing plays nothing by itself
  // Gives anything queued by the choice the chance to run before the check that nothing was
  // called.
  QCoreApplication::processEvents();
  EXPECT_TRUE(player_->calls.empty());
  Press("Command1");
  Press("Command1");  // the same title again: the whole sequence again
  const std::vector<std::string> once = {"stop", "put " + Address(10), "play"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Calls(), twice);
}

// No state is kept between presses: a second pause calls the player again and does not resume.
TEST_F(PlaybackTest, PauseAndStopMakeOneCallEachWhateverTheText) {
  Press("Command2");
  Press("Command2");
  Press("Command3");
  Type(u"anything");
  Press("Command3");
  Press("Command2");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"pause", "pause", "stop", "stop", "pause"}));
}

TEST_F(PlaybackTest, AFailingCallEndsTheSequenceThere) {
  // Entry 5 stops first. The failing call is itself recorded, and neither the put nor the play
  // after it may follow.
  player_->failing_member = kStopClipMember;
  Type(Catalogue()[4].title);
  Press("Command1");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"stop"}));
  ASSERT_EQ(runtime_->reported_errors().size(), 1u);

  player_->calls.clear();
  // Entry 1 begins with the address, so this member has to fail for the sequence to end at its
  // first call. The error count goes on from the one above.
  player_->failing_member = kClipAddressMember;
  Type(Catalogue()[0].title);
  Press("Command1");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"put " + Address(1)}));
  EXPECT_EQ(runtime_->reported_errors().size(), 2u);

  // The window carries on: the next press plays.
  player_->calls.clear();
  // Matches none of the members called, so nothing fails any more; the title of entry 1 is still
  // in the field.
  player_->failing_member = -1;
  Press("Command1");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"put " + Address(1), "stop", "play"}));
}

}  // namespace
}  // namespace olmervane
