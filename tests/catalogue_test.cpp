/*
 * Checks the catalogue of 76 titles: exact lookup by title, the clip address of each entry, and
 * the character rules that the titles obey. Entry numbers count from 1 while the table is indexed
 * from 0, hence the n - 1 throughout. Entries 1 to 61 and 62 to 76 form two groups with different
 * opening words, servers and address patterns. The lookup cases are mostly real titles with one
 * small change, so they depend on the spellings that the last test pins down.
 */
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ansi.h"

namespace olmervane {
namespace {

// Takes the 1-based entry number, from 1 to 76, without checking it, and returns a copy that
// callers can alter.
std::u16string Title(int n) { return std::u16string(Catalogue()[n - 1].title); }

// Changes the first occurrence only. A missing pattern fails the test, because the unchanged title
// would otherwise be looked up as if it had been altered.
std::u16string Replace(std::u16string s, std::u16string_view from, std::u16string_view to) {
  auto pos = s.find(from);
  EXPECT_NE(pos, std::u16string::npos);
  if (pos != std::u16string::npos) s.replace(pos, from.size(), to);
  return s;
}

// Appends rather than inserting in front: GCC 12's -Wrestrict misreads the
// inlined insert of `u" " + s` in optimised builds.
std::u16string Join(std::u16string_view a, std::u16string_view b) {
  std::u16string s(a);
  s.append(b);
  return s;
}

struct LookupCase {
  const char* what;
  std::u16string key;
  int expected;  // 0: no entry
};

std::vector<LookupCase> LookupCases() {
  const std::u16string prompt = u" أخي المؤمن: من هنا اختر الدعاء الذي تريد سماعه";
  // Splits alef with madda, U+0622, into alef and a combining madda. Both forms look alike on
  // screen, but the lookup compares code units and must not match.
  std::u16string entry2_form_d = Replace(Title(2), u"\u0622", u"\u0627\u0653");
  return {
      {"the prompt text", prompt, 0},
      {"the empty key", u"", 0},
      {"entry 1", u"دعاءه في التحميد لله والثناء عليه", 1},
      {"entry 62", u"مناجاة التائبين", 62},
      {"entry 76", u"مناجاة الزاهدين", 76},
      {"entry 61, the start of entry 53", u"دعاءه في التذلل", 61},
      {"entry 53", u"دعاءه في التذلل لله عز وجل", 53},
      {"a space before", Join(u" ", Title(7)), 0},
      {"a space after", Join(Title(7), u" "), 0},
      {"two spaces between words", Replace(Title(7), u" ", u"  "), 0},
      {"the opening word alone", u"دعاءه", 0},
      {"the opening word and its space", u"دعاءه ", 0},
      {"the beginning of a title", u"مناجاة الراغ", 0},
      {"entry 18 without its damma", Replace(Title(18), u"\u064F", u""), 0},
      {"entry 34 without its damma", Replace(Title(34), u"\u064F", u""), 0},
      {"entry 50 with its word once", Replace(Title(50), u"في في", u"في"), 0},
      {"entry 37 with a plain alef", Replace(Title(37), u"الإعتراف", u"الاعتراف"), 0},
      {"entry 12 with hamza below", Replace(Title(12), u"الاعتراف", u"الإعتراف"), 0},
      {"entry 2 in form D", entry2_form_d, 0},
      {"a Latin text", u"Olmervane", 0},
  };
}

// A key has to equal a title in full. Entry 61 is the beginning of entry 53, so any prefix
// matching would mix up the two.
TEST(Catalogue, LookupFollowsTheExactTitles) {
  for (const auto& c : LookupCases()) {
    auto match = FindCatalogueEntry(c.key);
    if (c.expected == 0) {
      EXPECT_FALSE(match.has_value()) << c.what;
    } else {
      ASSERT_TRUE(match.has_value()) << c.what;
      EXPECT_EQ(match->number, c.expected) << c.what;
      // Comparing addresses proves that the match points into the catalogue itself and not at a
      // copy.
      EXPECT_EQ(match->entry, &Catalogue()[c.expected - 1]) << c.what;
    }
  }
}

TEST(Catalogue, EveryTitleYieldsItsOwnEntryAndAddress) {
  ASSERT_EQ(Catalogue().size(), 76u);
  for (int n = 1; n <= 76; ++n) {
    const std::u16string key = Title(n);  // a copy, as the combo box hands back
    auto match = FindCatalogueEntry(key);
    ASSERT_TRUE(match.has_value()) << n;
    EXPECT_EQ(match->number, n);
    // The first group uses the entry number as the file name. The second counts on from 16674 at
    // entry 62, so entry 76 gives 16674 + 76 - 62 = 16688.
    const std::u16string expected =
        n <= 61 ? std::u16string(kSupplicationClipServer) + u"/Quenvar6/OlmervaneA/" +
                      platform::FromUtf8(std::to_string(n)) + u".ram"
                : std::u16string(kWhisperedPrayerClipServer) + u"/sounds/ram/" +
                      platform::FromUtf8(std::to_string(16674 + n - 62)) + u".ram";
    EXPECT_EQ(match->entry->clip_address, expected) << n;
  }
  EXPECT_EQ(Catalogue()[0].clip_address, u"http://clips.example.org/Quenvar6/OlmervaneA/1.ram");
  EXPECT_EQ(Catalogue()[6].clip_address, u"http://clips.example.org/Quenvar6/OlmervaneA/7.ram");
  EXPECT_EQ(Catalogue()[60].clip_address, u"http://clips.example.org/Quenvar6/OlmervaneA/61.ram");
  EXPECT_EQ(Catalogue()[61].clip_address, u"http://audio.example.net/sounds/ram/16674.ram");
  EXPECT_EQ(Catalogue()[75].clip_address, u"http://audio.example.net/sounds/ram/16688.ram");
}

TEST(Catalogue, ServersAreTwoBareHttpHosts) {
  for (std::u16string_view server : {kSupplicationClipServer, kWhisperedPrayerClipServer}) {
    ASSERT_TRUE(server.starts_with(u"http://"));
    std::u16string_view host = server.substr(7);
    EXPECT_FALSE(host.empty());
    EXPECT_EQ(host.find_first_of(u"/:@?#"), std::u16string_view::npos);
  }
  EXPECT_NE(kSupplicationClipServer, kWhisperedPrayerClipServer);
}

TEST(Catalogue, TitlesKeepTheirInvariants) {
  std::set<std::u16string_view> distinct;
  for (int n = 1; n <= 76; ++n) {
    std::u16string_view t = Catalogue()[n - 1].title;
    SCOPED_TRACE(n);
    EXPECT_GE(t.size(), 14u);
    EXPECT_LE(t.size(), 39u);
    EXPECT_TRUE(t.starts_with(n <= 61 ? u"دعاءه " : u"مناجاة "));
    EXPECT_NE(t.front(), u' ');
    EXPECT_NE(t.back(), u' ');
    EXPECT_EQ(t.find(u"  "), std::u16string_view::npos);
    for (char16_t c : t) {
      // The range runs from hamza to yeh and leaves out U+0640, the stretching stroke. Damma,
      // U+064F, lies beyond it and is allowed in entries 18 and 34 alone.
      const bool letter = c >= 0x0621 && c <= 0x064A && c != 0x0640;
      const bool damma = c == 0x064F && (n == 18 || n == 34);
      EXPECT_TRUE(letter || damma || c == u' ') << std::hex << int(c);
      // No combining hamza or madda: the titles are in form C, and form D
      // would differ.
      EXPECT_FALSE(c >= 0x0653 && c <= 0x0655);
    }
    // insert reports false for a title already in the set, so this finds duplicates, which a
    // lookup by title could not tell apart.
    EXPECT_TRUE(distinct.insert(t).second);
    // The list keeps 8-bit Arabic text; every title must come back unchanged.
    const std::string ansi = platform::ToCodePage(t, platform::kArabicCodePage);
    // The loop above admits no question mark in a title, so one found here can only come from the
    // conversion.
    EXPECT_EQ(ansi.find('?'), std::string::npos);
    EXPECT_EQ(platform::FromCodePage(ansi, platform::kArabicCodePage), t);
  }
  // These entries hold the composed alef with madda. The form D lookup case takes entry 2 apart
  // and needs it there.
  for (int n : {2, 42, 57, 58}) {
    EXPECT_NE(Catalogue()[n - 1].title.find(u'\u0622'), std::u16string_view::npos) << n;
  }
  EXPECT_EQ(Catalogue()[17].title.find(u"\u062F\u064F"), 10u);  // third word of entry 18
  EXPECT_NE(Catalogue()[33].title.find(u" \u0623\u064F"), std::u16string_view::npos);
}

}  // namespace
}  // namespace olmervane
