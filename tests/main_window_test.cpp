#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <new>
#include <stdexcept>

#include "catalogue/catalogue.h"
#include "main_window/program.h"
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

// The leading space is part of the text. The prompt is not a catalogue title, so it stands in the
// field without being an item of the list.
const QString kPrompt = ToQString(u" أخي المؤمن: من هنا اختر الدعاء الذي تريد سماعه");

class MainWindowTest : public testing::ProgramTest {
 protected:
  // Converts twips to pixels at the current screen resolution, so the expected positions hold at
  // other resolutions too. At 96 dpi, 15 twips make one pixel and 4815 become 321.
  int Px(int twips) const { return platform::TwipsToPixels(twips, platform::LogicalDpi()); }
};

TEST_F(MainWindowTest, StartsWithTheCatalogueUnderThePrompt) {
  ASSERT_TRUE(runtime_->StartUp());
  QComboBox* list = combo();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 76);
  for (int k = 1; k <= 76; ++k) {
    const QString item = list->itemText(k - 1);
    EXPECT_EQ(item, ToQString(Catalogue()[k - 1].title)) << k;
    // Sends the item's text back through the lookup, which proves that the list box hands titles
    // over unchanged. The lookup is exact, so a single lost mark would break it.
    auto match = FindCatalogueEntry(platform::FromQString(item));
    ASSERT_TRUE(match) << k;
    EXPECT_EQ(match->number, k);
  }
  EXPECT_EQ(list->currentText(), kPrompt);
  // No item is selected at the start; the prompt is only text in the editable field.
  EXPECT_EQ(list->currentIndex(), -1);
  EXPECT_TRUE(list->isEditable());
  EXPECT_EQ(list->layoutDirection(), Qt::RightToLeft);
  EXPECT_TRUE(runtime_->reported_errors().empty());

  // Choosing an item puts exactly its text into the field.
  list->setCurrentIndex(60);
  EXPECT_EQ(list->currentText(), ToQString(Catalogue()[60].title));
}

TEST_F(MainWindowTest, SkinIsAskedOnceWithTheWindowsOwnHandle) {
  ASSERT_TRUE(runtime_->StartUp());
  ASSERT_EQ(skin_->calls.size(), 1u);
  const auto& call = skin_->calls[0];
  EXPECT_EQ(call.id, 0x60020006);
  EXPECT_EQ(call.kind, platform::InvokeKind::Method);
  ASSERT_EQ(call.args.size(), 1u);
  EXPECT_EQ(call.args[0].type, platform::VarType::I4);
  // Maps the handle back to a widget, since its number differs from run to run and cannot be
  // compared with a constant.
  EXPECT_EQ(runtime_->WidgetForHandle(call.args[0].i4), form1()->widget());
}

// The error ends the Load handler before the list is filled, but not the program. The prompt still
// appears, so it does not depend on the part of the handler that was skipped.
TEST_F(MainWindowTest, FailingSkinLeavesTheListEmptyAndIsReported) {
  skin_->failing_member = 0x60020006;
  ASSERT_TRUE(runtime_->StartUp());
  EXPECT_EQ(combo()->count(), 0);
  EXPECT_EQ(combo()->currentText(), kPrompt);
  ASSERT_EQ(runtime_->reported_errors().size(), 1u);
  EXPECT_EQ(runtime_->reported_errors()[0].number, platform::kErrInvalidCall);
  EXPECT_TRUE(form1()->widget()->isVisible());  // the program goes on
}

TEST_F(MainWindowTest, WindowMatchesItsData) {
  ASSERT_TRUE(runtime_->StartUp());
  QMainWindow* window = form1()->widget();
  EXPECT_EQ(window->windowTitle(), ToQString(u"Olmervane الكاملة"));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(window->centralWidget()->size(), QSize(Px(4815), Px(3975)));
  EXPECT_FALSE(window->windowIcon().isNull());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_NEAR(window->geometry().center().x(), screen.center().x(), 2);

  // One control as the window's data describes it, with its position in twips relative to the
  // named parent. An empty text skips the accessible name check, while an empty tip still requires
  // the tool tip to be empty.
  struct Expected {
    const char* name;
    const char* parent;
    int left, top, width, height;
    std::u16string_view text, tip;
    Qt::CursorShape cursor;
  };
  const Expected expected[] = {
      {"Frame2", "Form1_client", 120, 3120, 4575, 735, u"", u"", Qt::ArrowCursor},
      {"Command8", "Frame2", 1200, 240, 735, 375, u"الحوزة", u"طلب العلم فريضة",
       Qt::WhatsThisCursor},
      {"Command7", "Frame2", 2040, 240, 735, 375, u"المكتبة", u"الكتاب خير جليس",
       Qt::WhatsThisCursor},
      {"Command6", "Frame2", 120, 240, 735, 375, u"خروج", u"Vostrane يقول: رافقتك السلامة",
       Qt::ForbiddenCursor},
      {"Command4", "Frame2", 2880, 240, 735, 375, u"الرسمي", u"لا تبخل علينا بزيارتك",
       Qt::WhatsThisCursor},
      {"Command5", "Frame2", 3720, 240, 735, 375, u"نبذة", u"حول البرنامج والمبرمج",
       Qt::WhatsThisCursor},
      {"Frame1", "Form1_client", 120, 0, 4575, 3135, u"", u"", Qt::ArrowCursor},
      {"SkinLabel2", "Frame1", 120, 120, 4335, 615,
       u"يحتوي على أدعية Olmervane الكاملة على الإنترنت", u"", Qt::ArrowCursor},
      {"Command3", "Frame1", 720, 1560, 975, 375, u"إيقاف", u"", Qt::ArrowCursor},
      {"Command2", "Frame1", 1800, 1560, 975, 375, u"إيقاف مؤقت", u"", Qt::ArrowCursor},
      {"Command1", "Frame1", 2880, 1560, 975, 375, u"تشغيل", u"", Qt::ArrowCursor},
      {"Combo1", "Frame1", 480, 1080, 3735, 315, u"", u"", Qt::ArrowCursor},
      {"RealAudio1", "Frame1", 120, 2040, 4335, 975, u"",
       u"وإذا سألك عبادى عنى فإنى قريب اجيب دعوة الداع إذا دعان", Qt::ArrowCursor},
      {"SkinLabel1", "Frame1", 1080, 720, 2535, 255, u"حدد الدعاء ثم اختر تشغيل", u"",
       Qt::ArrowCursor},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    QWidget* w = control(e.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget()->objectName(), e.parent);
    EXPECT_EQ(w->geometry(), QRect(Px(e.left), Px(e.top), Px(e.width), Px(e.height)));
    EXPECT_EQ(w->toolTip(), ToQString(e.tip));
    EXPECT_EQ(w->cursor().shape(), e.cursor);
    // Screen readers get the caption as the name and the tool tip as the description, so both are
    // checked through the accessibility interface as well.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    if (!e.text.empty()) {
      EXPECT_EQ(a->text(QAccessible::Name), ToQString(e.text));
    }
    if (!e.tip.empty()) {
      EXPECT_EQ(a->text(QAccessible::Description), ToQString(e.tip));
    }
  }
  EXPECT_EQ(control("Skin1"), nullptr);  // invisible at run time
}

TEST_F(MainWindowTest, FocusFollowsTheTabIndices) {
  ASSERT_TRUE(runtime_->StartUp());
  std::vector<QString> order;
  QWidget* w = combo();
  // Walks the focus chain once round from Combo1. The chain is a ring, and the limit of 20 ends
  // the walk if it does not come back to its start.
  for (int i = 0; i < 20; ++i) {
    order.push_back(w->objectName());
    // Passes over widgets that Tab would not reach or that the window's data does not name: those
    // without tab focus, unnamed or hidden ones, and Qt's internal helpers, whose names begin with
    // "qt_".
    do {
      w = w->nextInFocusChain();
    } while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty() ||
             !w->isVisibleTo(form1()->widget()) || w->objectName().startsWith("qt_"));
    if (w == combo()) break;
  }
  // The player's panel takes its place between Command3 and Command5 once
  // it takes focus.
  std::erase(order, QStringLiteral("RealAudio1"));
  const std::vector<QString> expected = {"Combo1",   "Command1", "Command2", "Command3", "Command5",
                                         "Command4", "Command6", "Command7", "Command8"};
  // Compares only as many entries as are expected. The min keeps the end iterator inside a list
  // that came out too short, which then fails as unequal.
  EXPECT_EQ(
      std::vector<QString>(order.begin(), order.begin() + std::min(order.size(), expected.size())),
      expected);
}

TEST_F(MainWindowTest, MenusCarryTheirCaptionsAndShortcuts) {
  ASSERT_TRUE(runtime_->StartUp());
  const QList<QAction*> menus = form1()->widget()->menuBar()->actions();
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), ToQString(u"ملف"));
  EXPECT_EQ(menus[1]->text(), ToQString(u"نبذة"));
  auto* exit = form1()->widget()->findChild<QAction*>("mnExit");
  auto* about = form1()->widget()->findChild<QAction*>("mnAbout");
  // Stops the test here if either action is missing, since both pointers are used below.
  ASSERT_TRUE(exit && about);
  EXPECT_EQ(exit->text(), ToQString(u"خروج"));
  EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
  EXPECT_EQ(about->text(), ToQString(u"حول البرنامج"));
  EXPECT_EQ(about->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
}

TEST_F(MainWindowTest, ResizingMovesNothingAndClosingRunsNoHandler) {
  ASSERT_TRUE(runtime_->StartUp());
  const QRect before = control("Command1")->geometry();
  // Doubles the window in both directions; a layout that followed its size would move the button.
  form1()->widget()->resize(form1()->widget()->size() * 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(control("Command1")->geometry(), before);
  form1()->widget()->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form1()->widget()->isMaximized());

  form1()->widget()->close();
  QCoreApplication::processEvents();
  // Closing the window unloads it but does not count as the program's end, which ended() reports.
  // The skin count stays at the one call from start-up.
  EXPECT_FALSE(form1()->loaded());
  EXPECT_FALSE(runtime_->ended());
  EXPECT_EQ(skin_->calls.size(), 1u);
}

TEST_F(MainWindowTest, RealSkinStylesTheWindowAndLabelsUseMappedFonts) {
  // Puts the real skin in the place of the recorder. It has to happen before StartUp, which
  // creates the hosted controls.
  runtime_->RegisterHostedClass(platform::kSkinClass, platform::MakeSkinFactory());
  ASSERT_TRUE(runtime_->StartUp());
  EXPECT_FALSE(form1()->widget()->styleSheet().isEmpty());
  auto* heading = qobject_cast<platform::SkinLabel*>(control("SkinLabel2"));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text(), ToQString(u"يحتوي على أدعية Olmervane الكاملة على الإنترنت"));
  EXPECT_EQ(heading->state().font.face, u"Diwani Letter");
  EXPECT_DOUBLE_EQ(heading->state().font.size_points, 14.25);
  EXPECT_EQ(heading->state().font.charset, 178);
  // The face the system lacks is drawn by an installed Arabic face.
  const QFontInfo info(heading->font());
  // QFontInfo tells which font is really used for drawing, whereas QFont would just repeat the
  // requested family.
  EXPECT_NE(info.family(), QStringLiteral("Diwani Letter"));
  auto* hint = qobject_cast<platform::SkinLabel*>(control("SkinLabel1"));
  ASSERT_NE(hint, nullptr);
  EXPECT_DOUBLE_EQ(hint->state().font.size_points, 9.75);

  // Combo1 keeps the background its data gives (3-D light) under the skin.
  const QColor light = platform::ColourToQColor(0x80000016, QApplication::palette());
  const QImage drawn = combo()->grab().toImage();
  // One pixel at mid-width, three rows down, stands for the background. name() gives red, green
  // and blue only, so a difference in alpha does not count.
  EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 3).name(), light.name());
}

// A hosted object whose every call fails with something other than the
// runtime's own error, as a library or control might.
class ForeignFailure : public platform::Dispatch {
 public:
  // Kind 0 throws a standard exception with a message, 1 throws std::bad_alloc, and any other
  // value throws a plain int, which no handler for std::exception can catch.
  explicit ForeignFailure(int kind) : kind_(kind) {}
  platform::Variant Invoke(platform::DispId, platform::InvokeKind,
                           std::span<const platform::Variant>) override {
    if (kind_ == 0) throw std::runtime_error("inside the control");
    if (kind_ == 1) throw std::bad_alloc();
    throw 42;
  }

 private:
  int kind_;
};

// Whatever a hosted object throws must end up as a numbered run-time error. std::bad_alloc also
// derives from std::exception, so the second case shows that it is told apart and reported as out
// of memory. A message is kept in brackets after the standard description, and the int has none to
// keep.
TEST_F(MainWindowTest, ForeignFailureInAHandlerIsARunTimeErrorAndTheProgramGoesOn) {
  const struct {
    int kind;
    int32_t number;
    const char* description;
  } cases[] = {
      {0, platform::kErrApplicationDefined,
       "Application-defined or object-defined error (inside the control)"},
      {1, platform::kErrOutOfMemory, "Out of memory"},
      {2, platform::kErrApplicationDefined, "Application-defined or object-defined error"},
  };
  for (const auto& c : cases) {
    // Each kind needs its own program, because the Load handler has already run once StartUp
    // returns.
    TearDown();
    SetUp();
    auto failing = std::make_shared<ForeignFailure>(c.kind);
    // The lambda holds a shared pointer, so the failing object lives as long as the registration
    // does. The instance has no widget, hence the null second member.
    runtime_->RegisterHostedClass(platform::kSkinClass, [failing](const auto&) {
      return platform::HostedControlInstance{failing, nullptr};
    });
    ASSERT_TRUE(runtime_->StartUp());
    ASSERT_EQ(runtime_->reported_errors().size(), 1u) << c.kind;
    EXPECT_EQ(runtime_->reported_errors()[0].number, c.number);
    EXPECT_EQ(runtime_->reported_errors()[0].description, c.description);
    EXPECT_EQ(combo()->count(), 0);  // the Load handler went no further
    EXPECT_TRUE(form1()->widget()->isVisible());
    EXPECT_FALSE(runtime_->ended());
  }
}

// Here the failure comes while the controls are being built, before Load. The window is then given
// up as a whole, unlike a failure inside the Load handler, which leaves it loaded and visible.
TEST_F(MainWindowTest, ControlThatFailsToBuildLeavesTheWindowUnloaded) {
  runtime_->RegisterHostedClass(
      platform::kPlayerControlClassName,
      [](const platform::HostedControlContext&) -> platform::HostedControlInstance {
        throw std::runtime_error("no player here");
      });
  ASSERT_TRUE(runtime_->StartUp());
  ASSERT_EQ(runtime_->reported_errors().size(), 1u);
  EXPECT_EQ(runtime_->reported_errors()[0].number, platform::kErrApplicationDefined);
  EXPECT_FALSE(form1()->loaded());
  EXPECT_EQ(form1()->widget(), nullptr);
  EXPECT_EQ(form1()->control("Combo1"), nullptr);
  EXPECT_TRUE(skin_->calls.empty());  // Load never fired
  // form1() no longer knows of a widget, so a window left over from the failed build can be found
  // only among the application's top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_NE(w->objectName(), QStringLiteral("Form1")) << "a half-built window is left";
}

// The label takes the largest quarter-point size, from its saved one down
// to 6 pt, at which the caption fits its box, and wraps at 6 pt when none
// does: the same answer as trying every size in turn.
TEST(SkinLabelFit, PicksTheSizeATryOfEverySizeWouldPick) {
  // This test has no fixture to start the application, and Qt needs one before the first widget or
  // font measurement.
  testing::TestApp();
  const platform::SkinLabelState state{u"يحتوي على أدعية Olmervane الكاملة على الإنترنت",
                                       {u"Diwani Letter", 14.25, 178, 400},
                                       1};
  platform::SkinLabel label(state, nullptr);
  label.show();
  const QFont saved = platform::ToQFont(state.font);
  const int full = QFontMetrics(saved).horizontalAdvance(label.text());
  // Narrows the label from 40 pixels more than the caption needs to a third of its full width.
  // This covers captions that fit at the saved size and ones that must shrink. The step of 7 keeps
  // the number of widths small.
  for (int width = full + 40; width >= full / 3; width -= 7) {
    label.resize(width, 40);
    QFont expected = saved;
    bool wrap = true;
    // Goes down from 14.25 to 6 in quarters, 34 sizes at most. Quarters are exact in binary, so
    // the loop really reaches 6.0. If nothing fits, expected is left at 6 pt and wrap stays true.
    for (qreal size = saved.pointSizeF(); size >= 6.0; size -= 0.25) {
      expected.setPointSizeF(size);
      // Measures against the contents rectangle, since a margin or frame would leave the text less
      // room than the label's full width.
      if (QFontMetrics(expected).horizontalAdvance(label.text()) <= label.contentsRect().width()) {
        wrap = false;
        break;
      }
    }
    SCOPED_TRACE(width);
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), expected.pointSizeF());
    EXPECT_EQ(label.wordWrap(), wrap);
  }
}

}  // namespace
}  // namespace olmervane
