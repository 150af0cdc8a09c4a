/*
 * Decodes a metafile's bytes to UTF-8 text and picks out the stream addresses in it, in file
 * order. ParseRamMetafile chooses the decoding by byte order mark, rejects what isn't text, then
 * gives each trimmed line to PlayableStreamAddress, which rests on ClassifyAddress for scheme and
 * host. Too many bytes or an overlong line fail the whole input, while too many entries only cut
 * the list short.
 */
#include "platform/player/ram_metafile.h"

#include <optional>

namespace olmervane::platform {
namespace {

// Expects a code point already checked, as Utf16ToUtf8 does. U+0645 takes two bytes: 0xC0 | 0x19
// is 0xD9, and 0x80 | 0x05 is 0x85.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// An odd byte count or an unpaired surrogate fails the whole text; nothing is replaced or skipped.
std::optional<std::string> Utf16ToUtf8(std::span<const uint8_t> b, bool big_endian) {
  if (b.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(b.size());
  auto unit = [&](size_t i) -> uint32_t {
    return big_endian ? (uint32_t{b[i]} << 8 | b[i + 1]) : (uint32_t{b[i + 1]} << 8 | b[i]);
  };
  for (size_t i = 0; i < b.size(); i += 2) {
    uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 3 >= b.size()) return std::nullopt;
      uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600. The extra step
      // of i below passes over the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return std::nullopt;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    // Must precede the loop, which reads len - 1 bytes past the first.
    if (s.size() - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<uint8_t>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode hide bytes from checks.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes C0 AF would fold to 0x2F, below the two-byte minimum of 0x80, and so are refused.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only s is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

UrlScheme ClassifyAddress(std::string_view a) {
  // Even a leading space refuses the address, so callers holding raw text must trim it first, as
  // ParseRamMetafile does. Bytes from 0x80 up pass.
  for (char c : a) {
    const auto u = static_cast<uint8_t>(c);
    if (u <= 0x20 || u == 0x7F) return UrlScheme::kRefused;
  }
  struct Known {
    std::string_view prefix;
    UrlScheme scheme;
  };
  static constexpr Known kKnown[] = {{"http://", UrlScheme::kHttp},
                                     {"https://", UrlScheme::kHttps},
                                     {"rtsp://", UrlScheme::kRtsp},
                                     {"pnm://", UrlScheme::kPnm}};
  for (const auto& k : kKnown) {
    if (!StartsWithNoCase(a, k.prefix)) continue;
    const std::string_view rest = a.substr(k.prefix.size());
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
      authority.remove_prefix(at + 1);
    // A host is required; a bare ":port" or an empty one is not an address.
    if (authority.empty() || authority.front() == ':') return UrlScheme::kRefused;
    // Some URL parsers read a backslash as a slash and would find a different host in the same
    // text.
    if (authority.find('\\') != std::string_view::npos) return UrlScheme::kRefused;
    return k.scheme;
  }
  return UrlScheme::kRefused;
}

std::string PlayableStreamAddress(std::string_view a) {
  switch (ClassifyAddress(a)) {
    case UrlScheme::kRefused:
      return {};
    case UrlScheme::kPnm:
      return "rtsp" + std::string(a.substr(3));
    default:
      return std::string(a);
  }
}

MetafileResult ParseRamMetafile(std::span<const uint8_t> bytes) {
  MetafileResult result;
  if (bytes.size() > kMaxMetafileBytes) {
    result.error = MetafileError::kTooLarge;
    return result;
  }
  std::string text;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    auto t = Utf16ToUtf8(bytes.subspan(2), false);
    if (!t) return {MetafileError::kNotText, {}, 0, false};
    text = std::move(*t);
  } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    auto t = Utf16ToUtf8(bytes.subspan(2), true);
    if (!t) return {MetafileError::kNotText, {}, 0, false};
    text = std::move(*t);
  } else {
    size_t skip = 0;
    // The UTF-8 mark is optional, and is skipped so that it doesn't stick to the first address.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) skip = 3;
    text.assign(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip);
    if (!IsValidUtf8(text)) return {MetafileError::kNotText, {}, 0, false};
  }
  // Text has no NUL and no control characters other than line ends and tabs.
  for (char c : text) {
    const auto u = static_cast<uint8_t>(c);
    if ((u < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\v' && c != '\f') || u == 0x7F)
      return {MetafileError::kNotText, {}, 0, false};
  }

  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    std::string_view raw = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      // A CR LF pair is one line end, and a CR or LF alone also ends a line.
      const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
      rest.remove_prefix(end + (crlf ? 2 : 1));
    }
    // Measured before trimming and before the comment test, so a long comment line also fails the
    // input and drops the entries found so far.
    if (raw.size() > kMaxMetafileLineBytes) {
      return {MetafileError::kLineTooLong, {}, 0, false};
    }
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // Lines after this marker are not looked at, not even for their length.
    if (line == "--stop--") break;
    std::string playable = PlayableStreamAddress(line);
    if (playable.empty()) {
      // Words or markup are no address at all; only address-like lines count
      // as refused, so an HTML page reads as "not a metafile".
      if (line.find_first_of(" \t<>\"") == std::string_view::npos) ++result.refused;
      continue;
    }
    // Tested only once another playable address turns up, so a list of exactly kMaxMetafileEntries
    // isn't marked truncated.
    if (result.entries.size() == kMaxMetafileEntries) {
      result.truncated = true;
      break;
    }
    result.entries.push_back(std::move(playable));
  }
  // Refused lines become an error only when no entry was playable; otherwise they are just
  // counted.
  if (result.entries.empty())
    result.error = result.refused > 0 ? MetafileError::kOnlyRefused : MetafileError::kNoEntries;
  return result;
}

}  // namespace olmervane::platform
