// libFuzzer target for the metafile parser: it must never crash, read out
// of bounds or hand back an entry we would not play.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/player/ram_metafile.h"

using olmervane::platform::ClassifyAddress;
using olmervane::platform::kMaxMetafileEntries;
using olmervane::platform::kMaxMetafileLineBytes;
using olmervane::platform::MetafileError;
using olmervane::platform::ParseRamMetafile;
using olmervane::platform::UrlScheme;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto result = ParseRamMetafile(std::span<const uint8_t>(data, size));
  if (result.entries.size() > kMaxMetafileEntries) abort();
  if (result.error != MetafileError::kNone && !result.entries.empty()) abort();
  for (const auto& entry : result.entries) {
    // pnm:// has been rewritten; nothing else may come out.
    const UrlScheme scheme = ClassifyAddress(entry);
    if (scheme == UrlScheme::kRefused || scheme == UrlScheme::kPnm) abort();
    if (entry.size() > kMaxMetafileLineBytes + 1) abort();
  }
  return 0;
}
