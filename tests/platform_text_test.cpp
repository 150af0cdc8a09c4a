/*
 * Checks how text and stored data cross between UTF-16 and bytes: plain code page conversion,
 * fixed-length fields, records laid out in a buffer, calls to declared library functions, and the
 * saved state of a skinned label. Expected bytes are mostly written out by hand, so a conversion
 * is held against known values and not only against its own inverse. The ANSI code page is shared
 * by the whole process: one test changes it and sets it back, and the record and library tests
 * count on the Arabic one being in force.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/ansi.h"
#include "platform/declared.h"
#include "platform/fixed_text.h"
#include "platform/record.h"
#include "platform/runtime_error.h"
#include "platform/skin_label_state.h"

namespace olmervane::platform {
namespace {

// Takes ints so that values above 0x7F can stand in the braces without a narrowing error; the cast
// keeps the bit pattern, so 0xE1 becomes the byte E1 whether char is signed or not.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

TEST(AnsiConversion, ArabicTooltipToCp1256Bytes) {
  // "لا تبخل علينا بزيارتك"
  EXPECT_EQ(ToCodePage(u"لا تبخل علينا بزيارتك", 1256),
            Bytes({0xE1, 0xC7, 0x20, 0xCA, 0xC8, 0xCE, 0xE1, 0x20, 0xDA, 0xE1, 0xED,
                   0xE4, 0xC7, 0x20, 0xC8, 0xD2, 0xED, 0xC7, 0xD1, 0xCA, 0xDF}));
  // Latin letters and the space keep their ASCII values beside the Arabic bytes, one byte for each
  // character.
  EXPECT_EQ(ToCodePage(u"برنامج Olmervane", 1256),
            Bytes({0xC8, 0xD1, 0xE4, 0xC7, 0xE3, 0xCC, 0x20, 'O', 'l', 'm', 'e', 'r', 'v', 'a', 'n',
                   'e'}));
  // The damma in the third word is a character of its own and has its own byte, so it too must
  // come back.
  EXPECT_EQ(FromCodePage(ToCodePage(u"دعاءه إذا دُفع عنه ما يحذر", 1256), 1256),
            u"دعاءه إذا دُفع عنه ما يحذر");
}

TEST(AnsiConversion, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // Each of the six Arabic letters gives one question mark, so the length stays the same and the
  // Latin part is untouched.
  EXPECT_EQ(ToCodePage(u"برنامج Olmervane", 1252), "?????? Olmervane");
  EXPECT_EQ(ToCodePage(u"\u20AC\u4E2D", 1256), "\x80?");  // euro is in 1256, CJK is not
  EXPECT_EQ(FromCodePage("open", 1256), u"open");
}

TEST(AnsiConversion, RuntimeCodePageIsArabicAndSettable) {
  EXPECT_EQ(AnsiCodePage(), 1256u);
  SetAnsiCodePage(1252);
  EXPECT_EQ(ToAnsi(u"ملف"), "???");
  // The setting outlives this test, and later ones compare against Arabic bytes.
  SetAnsiCodePage(kArabicCodePage);
  EXPECT_EQ(ToAnsi(u"ملف"), Bytes({0xE3, 0xE1, 0xDD}));
}

TEST(FixedText, PadsWithSpacesAndCutsAt64) {
  FixedText<64> field{};
  // The NUL is added by hand because a literal's own terminator is not part of the string. That
  // makes 6 + 1 + 9 + 1 = 17 characters, which leaves 64 - 17 = 47 to be filled with spaces, not
  // NULs.
  AssignFixed(field, std::u16string(u"برنامج Olmervane") + u'\0');
  EXPECT_EQ(std::u16string(View(field).substr(0, 17)), std::u16string(u"برنامج Olmervane") + u'\0');
  EXPECT_EQ(View(field).substr(17), std::u16string(47, u' '));

  // Of 70 characters the last six are dropped, and the full field has no terminator.
  std::u16string long_text(70, u'ب');
  AssignFixed(field, long_text);
  EXPECT_EQ(View(field), long_text.substr(0, 64));

  // An empty text must also wipe what the field held before.
  AssignFixed(field, u"");
  EXPECT_EQ(View(field), std::u16string(64, u' '));
}

TEST(RecordConversion, IntegersStayAndTextGoesThroughTheCodePage) {
  int32_t a = 88, b = -2;
  FixedText<8> text{};
  AssignFixed(text, std::u16string(u"ملف") + u'\0');
  // Two 4-byte integers at 0 and 4, then eight bytes of text at 8. The field holds eight UTF-16
  // units in memory but takes one byte for each of them here.
  RecordLayout layout{16,
                      {{RecordField::Kind::Int32, 0},
                       {RecordField::Kind::Int32, 4},
                       {RecordField::Kind::FixedText, 8, 8}}};
  RecordView view{{&a, &b}, {std::span<char16_t>(text)}};
  std::array<uint8_t, 16> buffer{};
  RecordToAnsi(view, layout, buffer);
  // -2 is FE FF FF FF, low byte first; the text is three letters, its NUL and four spaces of
  // padding.
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()),
            Bytes({88, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xE3, 0xE1, 0xDD, 0, ' ', ' ', ' ', ' '}));

  // Overwritten first, so that what is found afterwards can only have come from the buffer.
  a = b = 0;
  text.fill(u'x');
  RecordFromAnsi(buffer, layout, view);
  EXPECT_EQ(a, 88);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(std::u16string(View(text)), std::u16string(u"ملف") + u'\0' + u"    ");
}

TEST(RecordConversion, LongAnsiFormIsCutToTheField) {
  FixedText<4> text{};
  AssignFixed(text, u"abcd");
  // The field starts at byte 2 and has three bytes for four characters: the d is cut, and the 9s
  // on both sides show that nothing is written outside it.
  RecordLayout layout{6, {{RecordField::Kind::FixedText, 2, 3}}};
  std::array<uint8_t, 6> buffer{9, 9, 9, 9, 9, 9};
  RecordToAnsi(RecordView{{}, {std::span<char16_t>(text)}}, layout, buffer);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), Bytes({9, 9, 'a', 'b', 'c', 9}));
}

TEST(DeclaredFunction, BindsOnceByNamePassesAnsiCopiesAndRecordsLastError) {
  std::vector<std::string> seen;
  DeclaredLibraries::Instance().Register("TestLib.dll", "Echo", [&](std::span<const NativeArg> a) {
    for (const auto& arg : a) {
      // A null pointer is spelled out, so that it can be told from an empty text.
      seen.push_back(arg.kind == NativeArg::Kind::Text ? (arg.text ? arg.text : "<null>")
                                                       : std::to_string(arg.value));
    }
    SetNativeLastError(1234);
    return 42;
  });
  // The library is found although its name differs in case from the one registered.
  DeclaredFunction echo("testlib.DLL", "Echo");
  EXPECT_EQ(echo({DeclaredArg::Long(7), DeclaredArg::Text(u"ملف"), DeclaredArg::Null()}), 42);
  EXPECT_EQ(seen, (std::vector<std::string>{"7", Bytes({0xE3, 0xE1, 0xDD}), "<null>"}));
  EXPECT_EQ(LastDllError(), 1234u);

  // Construction does not throw; a name that can't be bound is reported by the call. Here the
  // library is known and the entry is not, below it is the library itself, and the two give
  // different error numbers.
  DeclaredFunction missing_entry("testlib.dll", "Nothing");
  try {
    missing_entry({});
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrCantFindEntry);
  }
  DeclaredFunction missing_library("nolib.dll", "Echo");
  try {
    missing_library({});
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
}

TEST(SkinLabelState, RoundTripsCaptionAndFont) {
  SkinLabelState state{u"حدد الدعاء ثم اختر تشغيل", {u"MS Sans Serif", 9.75, 178, 400}, 1};
  // The count is stored low byte first. For these 24 characters it is (24 + 1) * 2 = 50, so the
  // first byte alone can be compared; from 127 characters on it would no longer fit.
  auto data = EncodeSkinLabelState(state);
  // The caption's byte count includes its closing NUL.
  EXPECT_EQ(data[0], (state.caption.size() + 1) * 2);
  SkinLabelState back = DecodeSkinLabelState(data);
  EXPECT_EQ(back.caption, state.caption);
  EXPECT_EQ(back.font.face, u"MS Sans Serif");
  EXPECT_DOUBLE_EQ(back.font.size_points, 9.75);
  EXPECT_EQ(back.font.charset, 178);
  EXPECT_EQ(back.font.weight, 400);
  EXPECT_FALSE(back.font.italic || back.font.underline || back.font.strikethrough);
  EXPECT_EQ(back.flag, 1);
}

TEST(SkinLabelState, TruncatedOrInconsistentDataIsRejected) {
  auto data = EncodeSkinLabelState({u"نبذة", {u"MS Sans Serif", 8.25, 178, 400}, 0});
  // Each shorter prefix, the empty one included, has to be refused.
  for (size_t cut = 0; cut < data.size(); ++cut) {
    std::vector<uint8_t> part(data.begin(), data.begin() + cut);
    EXPECT_THROW(DecodeSkinLabelState(part), std::invalid_argument) << cut;
  }
  auto odd = data;
  odd[0] = 9;  // an odd UTF-16 byte count
  EXPECT_THROW(DecodeSkinLabelState(odd), std::invalid_argument);
  auto huge = data;
  // This is the count's highest byte, so the caption claims more than two billion bytes.
  huge[3] = 0x7F;  // a caption longer than the data
  EXPECT_THROW(DecodeSkinLabelState(huge), std::invalid_argument);
  auto trailing = data;
  // One byte too many is refused as well: the data must be used up exactly.
  trailing.push_back(0);
  EXPECT_THROW(DecodeSkinLabelState(trailing), std::invalid_argument);
}

}  // namespace
}  // namespace olmervane::platform
