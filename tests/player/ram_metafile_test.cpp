/*
 * Checks the metafile parser on bytes built in memory: a table of named inputs gives the expected
 * error, entries and truncation flag for each. Small helpers produce the encodings, long lists and
 * exact sizes that the rows need. Two further tests cover the count of refused lines and the
 * address classifier on its own. Size limits mostly come from the parser's constants, but the rows
 * with 32 and 33 entries use literal counts and must be changed along with the entry limit.
 */
#include "platform/player/ram_metafile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olmervane::platform {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Writes the byte order mark, then each unit in that order: 'h' (0x0068) becomes 68 00 in little
// endian and 00 68 in big endian. Surrogates are not checked for pairs, which lets a row pass a
// lone one.
std::vector<uint8_t> Utf16(const std::u16string& s, bool big_endian) {
  std::vector<uint8_t> out =
      big_endian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
  for (char16_t c : s) {
    const uint8_t hi = static_cast<uint8_t>(c >> 8), lo = static_cast<uint8_t>(c & 0xFF);
    out.push_back(big_endian ? hi : lo);
    out.push_back(big_endian ? lo : hi);
  }
  return out;
}

std::string Lines(size_t count, const std::string& prefix) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += prefix + std::to_string(i) + ".rm\n";
  return s;
}

// Fills with short comment lines up to exactly `size` bytes.
std::string Padded(std::string s, size_t size) {
  while (s.size() < size) {
    // n includes the newline, so the last line shrinks to fit and may be a bare newline. From 22
    // bytes to 150, it adds one line of 100 bytes and one of 28. The text passed in should end
    // with a newline, or the first '#' characters would join its last line.
    const size_t n = std::min<size_t>(100, size - s.size());
    s += std::string(n - 1, '#') + "\n";
  }
  return s;
}

struct Case {
  const char* name;
  std::vector<uint8_t> input;
  MetafileError error;
  std::vector<std::string> entries;
  // Last and with a default, so that rows can leave it out; only the one with more entries than
  // the limit sets it. Truncation is not an error: that row still expects kNone.
  bool truncated = false;
};

std::vector<Case> Cases() {
  const std::string a = "http://a.example/1.rm", b = "rtsp://b.example/2.rm";
  const std::string long_url = "http://h/" + std::string(kMaxMetafileLineBytes - 9, 'x');
  std::vector<std::string> first32;
  for (size_t i = 0; i < kMaxMetafileEntries; ++i)
    first32.push_back("http://h/" + std::to_string(i) + ".rm");
  std::vector<uint8_t> binary;
  // A fixed pattern, the same on every run: 11, 48, 85, 122, 159 and so on. As 37 is odd, 256
  // steps reach each byte value once, so the 512 bytes hold every value twice, zero included.
  for (int i = 0; i < 512; ++i) binary.push_back(static_cast<uint8_t>((i * 37 + 11) % 256));
  std::vector<uint8_t> nul = Bytes(a + "\n");
  // Lands after "http:", inside an otherwise good address. The expected result is kNotText for the
  // whole input, not one skipped line.
  nul.insert(nul.begin() + 5, 0);
  return {
      {"lf", Bytes(a + "\n" + b + "\n"), MetafileError::kNone, {a, b}},
      {"crlf", Bytes(a + "\r\n" + b + "\r\n"), MetafileError::kNone, {a, b}},
      {"cr", Bytes(a + "\r" + b), MetafileError::kNone, {a, b}},
      {"mixed_and_no_final_newline", Bytes(a + "\r\n\r\n\n" + b), MetafileError::kNone, {a, b}},
      {"utf8_bom", Bytes("\xEF\xBB\xBF" + a + "\n"), MetafileError::kNone, {a}},
      {"utf16le_bom", Utf16(u"http://a.example/1.rm\r\n", false), MetafileError::kNone, {a}},
      {"utf16be_bom", Utf16(u"http://a.example/1.rm\n", true), MetafileError::kNone, {a}},
      {"utf16_odd_length",
       [] {
         // The mark and nine units make 20 bytes; the extra one leaves half a unit at the end.
         auto v = Utf16(u"http://x/", false);
         v.push_back('a');
         return v;
       }(),
       MetafileError::kNotText,
       {}},
      {"utf16_lone_surrogate", Utf16(u"http://x/\xD800", false), MetafileError::kNotText, {}},
      {"comments_blank_and_trim",
       Bytes("# list\n\n   \t\n  " + a + " \t\n#" + b + "\n"),
       MetafileError::kNone,
       {a}},
      {"stop_line", Bytes(a + "\n --stop-- \n" + b + "\n"), MetafileError::kNone, {a}},
      {"nothing_before_stop", Bytes("--stop--\n" + a), MetafileError::kNoEntries, {}},
      {"empty", {}, MetafileError::kNoEntries, {}},
      {"only_comments", Bytes("# nothing here\n\n"), MetafileError::kNoEntries, {}},
      {"32_entries", Bytes(Lines(32, "http://h/")), MetafileError::kNone, first32},
      {"33_entries_keeps_32", Bytes(Lines(33, "http://h/")), MetafileError::kNone, first32, true},
      {"4096_byte_line", Bytes(long_url + "\n"), MetafileError::kNone, {long_url}},
      {"4097_byte_line", Bytes(long_url + "x\n"), MetafileError::kLineTooLong, {}},
      {"64KiB_exactly", Bytes(Padded(a + "\n", kMaxMetafileBytes)), MetafileError::kNone, {a}},
      {"64KiB_plus_one",
       Bytes(Padded(a + "\n", kMaxMetafileBytes + 1)),
       MetafileError::kTooLarge,
       {}},
      {"over_64KiB", Bytes(std::string(kMaxMetafileBytes + 1, '\n')), MetafileError::kTooLarge, {}},
      {"nul_byte", nul, MetafileError::kNotText, {}},
      {"binary_garbage", binary, MetafileError::kNotText, {}},
      {"invalid_utf8", Bytes("http://h/\xC0\xAF\n"), MetafileError::kNotText, {}},
      {"control_character", Bytes("http://h/a\x1b[2J\n"), MetafileError::kNotText, {}},
      {"no_url_just_words", Bytes("hello world\n"), MetafileError::kNoEntries, {}},
      {"html_page",
       Bytes("<html>\n<body>Sign in to continue</body>\n</html>\n"),
       MetafileError::kNoEntries,
       {}},
      {"file_url", Bytes("file:///etc/passwd\n"), MetafileError::kOnlyRefused, {}},
      {"relative_path", Bytes("sound/1.rm\n../x.rm\n/abs/1.rm\n"), MetafileError::kOnlyRefused, {}},
      {"device_and_pipeline_uris",
       Bytes("v4l2:///dev/video0\nalsa://hw:0\nappsrc://\nfd://0\ndata:audio/x,1\n"),
       MetafileError::kOnlyRefused,
       {}},
      {"no_host", Bytes("http:///x.rm\nhttp://:80/x\nrtsp://\n"), MetafileError::kOnlyRefused, {}},
      {"space_inside_url", Bytes("http://h/a b.rm\n"), MetafileError::kNoEntries, {}},
      {"refused_lines_skipped", Bytes("file:///x.rm\n" + a + "\n"), MetafileError::kNone, {a}},
      {"pnm_becomes_rtsp",
       Bytes("pnm://r.example:7070/a/b.ra?x=1\n"),
       MetafileError::kNone,
       {"rtsp://r.example:7070/a/b.ra?x=1"}},
      {"query_kept_unchanged",
       Bytes("http://h/x.rm?start=\"10\"&mode=compact&title=%D8%A7\n"),
       MetafileError::kNone,
       {"http://h/x.rm?start=\"10\"&mode=compact&title=%D8%A7"}},
      {"scheme_case", Bytes("HTTPS://h/x.rm\n"), MetafileError::kNone, {"HTTPS://h/x.rm"}},
  };
}

TEST(RamMetafile, ParsesTable) {
  for (const Case& c : Cases()) {
    // Puts the row's name into a failure message. The checks below do not stop the loop, so one
    // run reports every failing row.
    SCOPED_TRACE(c.name);
    const MetafileResult r = ParseRamMetafile(c.input);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.entries, c.entries);
    EXPECT_EQ(r.truncated, c.truncated);
  }
}

TEST(RamMetafile, RefusedCountsWhatWasSkipped) {
  const std::string text = "file:///a\nhttp://h/1.rm\nv4l2:///dev/video0\n";
  const MetafileResult r = ParseRamMetafile(std::vector<uint8_t>(text.begin(), text.end()));
  // The two refused lines stand on either side of the good one, so counting has to go on after an
  // entry was accepted.
  EXPECT_EQ(r.refused, 2u);
  EXPECT_EQ(r.entries.size(), 1u);
}

TEST(RamMetafile, ClassifiesAddresses) {
  struct {
    const char* address;
    UrlScheme scheme;
  } cases[] = {
      {"http://h/x", UrlScheme::kHttp},    {"https://u:p@h:8443/x", UrlScheme::kHttps},
      {"rtsp://h/x.rm", UrlScheme::kRtsp}, {"pnm://h/x.ra", UrlScheme::kPnm},
      {"file:///x", UrlScheme::kRefused},  {"x.rm", UrlScheme::kRefused},
      {"http:/h/x", UrlScheme::kRefused},  {"http://h\\x", UrlScheme::kRefused},
      {"mms://h/x", UrlScheme::kRefused},  {"http://h/\tx", UrlScheme::kRefused},
      {"", UrlScheme::kRefused},           {"http://@/x", UrlScheme::kRefused},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyAddress(c.address), c.scheme) << c.address;
}

}  // namespace
}  // namespace olmervane::platform
