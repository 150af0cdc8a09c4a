/*
 * Converts between UTF-16 and code pages through iconv, one character at a time, so that a
 * character that fails becomes a replacement and the rest of the text still goes through. A
 * conversion builds its own Converter and feeds it small units; the UTF-16 side is read and
 * written as little-endian byte pairs, whatever the host's byte order. The state shared between
 * calls is the current ANSI page, which is atomic.
 */
#include "platform/ansi.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace olmervane::platform {
namespace {

std::atomic<CodePage> g_ansi_code_page{kArabicCodePage};

std::string IconvName(CodePage page) {
  if (page == 65001) return "UTF-8";
  if (page == 20127) return "ASCII";
  return "CP" + std::to_string(page);
}

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::invalid_argument("no conversion from " + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one unit of input; returns false when the code page has no
  // character for it.
  bool Convert(const char* in, size_t in_size, std::string& out) {
    char buffer[16];
    char* in_ptr = const_cast<char*>(in);
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    size_t rc = iconv(cd_, &in_ptr, &in_size, &out_ptr, &out_left);
    // Puts the descriptor back into its initial state, so a rejected unit can't affect the next
    // one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Output is appended only after full success, so a failed call leaves out as it was.
    if (rc == static_cast<size_t>(-1) || in_size != 0) return false;
    out.append(buffer, sizeof buffer - out_left);
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

CodePage AnsiCodePage() { return g_ansi_code_page.load(); }
void SetAnsiCodePage(CodePage page) { g_ansi_code_page.store(page); }

std::string ToCodePage(std::u16string_view text, CodePage page) {
  Converter to_page(IconvName(page), "UTF-16LE");
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char unit[4];
    size_t units = 1;
    // A high surrogate takes the next unit along: U+1F600 is D83D DE00, goes in as the bytes 3D D8
    // 00 DE, and gives one '?', not two, on a page that lacks it.
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) units = 2;
    for (size_t k = 0; k < units; ++k) {
      unit[2 * k] = static_cast<char>(text[i + k] & 0xFF);
      unit[2 * k + 1] = static_cast<char>(text[i + k] >> 8);
    }
    if (!to_page.Convert(unit, 2 * units, out)) out.push_back('?');
    i += units - 1;
  }
  return out;
}

std::u16string FromCodePage(std::string_view bytes, CodePage page) {
  Converter from_page("UTF-16LE", IconvName(page));
  std::u16string out;
  out.reserve(bytes.size());
  std::string units;
  for (char byte : bytes) {
    units.clear();
    if (!from_page.Convert(&byte, 1, units) || units.size() < 2) {
      out.push_back(u'?');
      continue;
    }
    // On page 1256 the byte C7 comes back as the bytes 27 06, joined here to U+0627.
    for (size_t k = 0; k + 1 < units.size(); k += 2) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(units[k]) |
                                          (static_cast<unsigned char>(units[k + 1]) << 8)));
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view text) { return ToCodePage(text, 65001); }

std::u16string FromUtf8(std::string_view text) {
  // UTF-8 is multi-byte, so convert the whole text at once.
  Converter from_utf8("UTF-16LE", "UTF-8");
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t len = 1;
    unsigned char lead = static_cast<unsigned char>(text[pos]);
    // The lead byte gives the length: E2 82 AC is taken as three bytes and becomes U+20AC.
    if (lead >= 0xF0)
      len = 4;
    else if (lead >= 0xE0)
      len = 3;
    else if (lead >= 0xC0)
      len = 2;
    if (pos + len > text.size() || !from_utf8.Convert(text.data() + pos, len, out)) {
      out.append("\xFD\xFF", 2);  // U+FFFD
      // After a failure only one byte is skipped, so a valid character right behind it isn't lost.
      len = 1;
    }
    pos += len;
  }
  std::u16string result;
  for (size_t k = 0; k + 1 < out.size(); k += 2) {
    result.push_back(static_cast<char16_t>(static_cast<unsigned char>(out[k]) |
                                           (static_cast<unsigned char>(out[k + 1]) << 8)));
  }
  return result;
}

}  // namespace olmervane::platform
