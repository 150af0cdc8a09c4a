#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace olmervane::platform {

// Limits on a metafile fetched from the network.
inline constexpr size_t kMaxMetafileBytes = 64 * 1024;
inline constexpr size_t kMaxMetafileEntries = 32;
inline constexpr size_t kMaxMetafileLineBytes = 4 * 1024;

enum class MetafileError {
  kNone,
  kTooLarge,     // more bytes than kMaxMetafileBytes
  kNotText,      // NUL, control bytes, invalid UTF-8/UTF-16
  kLineTooLong,  // a line longer than kMaxMetafileLineBytes
  kNoEntries,    // nothing to play
  kOnlyRefused,  // it named addresses (local files, other schemes), none playable
};

struct MetafileResult {
  MetafileError error = MetafileError::kNone;
  std::vector<std::string> entries;  // playable stream addresses, UTF-8, in order
  size_t refused = 0;                // address-like lines naming something we never play
  bool truncated = false;            // more than kMaxMetafileEntries entries
};

// Parses a ".ram" metafile: one address per line, '#' comments, "--stop--"
// ends it. Pure and bounded; the input is untrusted.
MetafileResult ParseRamMetafile(std::span<const uint8_t> bytes);

enum class UrlScheme { kRefused, kHttp, kHttps, kRtsp, kPnm };

// The scheme of an absolute network address we may contact, kRefused for
// anything else (local files, relative paths, device or pipeline URIs,
// addresses with spaces or control characters, no host).
UrlScheme ClassifyAddress(std::string_view address);

// The address playback opens: pnm:// becomes rtsp:// on the same host and
// path; the rest is kept byte for byte. Empty when refused.
std::string PlayableStreamAddress(std::string_view address);

}  // namespace olmervane::platform
