#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace olmervane {

struct CatalogueEntry {
  std::u16string_view title;
  std::u16string clip_address;  // ASCII
};

inline constexpr int kCatalogueSize = 76;
inline constexpr int kLastSupplication = 61;

// The two clip servers: scheme and host only, so the clip path follows.
inline constexpr std::u16string_view kSupplicationClipServer = u"http://clips.example.org";
inline constexpr std::u16string_view kWhisperedPrayerClipServer = u"http://audio.example.net";

// Entries 1 to 76 in catalogue order (index 0 is entry 1).
const std::array<CatalogueEntry, kCatalogueSize>& Catalogue();

// The clip address rule for entry n (1 to 76).
std::u16string ClipAddressFor(int entry_number);

struct CatalogueMatch {
  int number;  // 1 to 76
  const CatalogueEntry* entry;
};

// The first entry whose title equals the key code unit for code unit.
std::optional<CatalogueMatch> FindCatalogueEntry(std::u16string_view key);

}  // namespace olmervane
