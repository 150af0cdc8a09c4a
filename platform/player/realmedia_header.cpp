#include "platform/player/realmedia_header.h"

#include <cstring>

namespace olmervane::platform {
namespace {

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

}  // namespace

RealMediaHeader ParseRealMediaHeader(std::span<const uint8_t> head) {
  RealMediaHeader out;
  if (head.size() < 4) return out;
  if (std::memcmp(head.data(), ".RMF", 4) != 0) {
    out.state = RealMediaHeader::State::kNotRealMedia;
    return out;
  }
  // Chunks: four-byte id, four-byte size (whole chunk), two-byte version.
  size_t pos = 0;
  while (pos + 10 <= head.size()) {
    const uint8_t* chunk = head.data() + pos;
    const uint32_t size = Be32(chunk + 4);
    if (std::memcmp(chunk, "PROP", 4) == 0) {
      if (pos + 50 > head.size()) return out;
      out.avg_bitrate = Be32(chunk + 14);
      out.duration_ms = Be32(chunk + 30);
      out.index_offset = Be32(chunk + 38);
      out.has_index = out.index_offset != 0;
      out.state = RealMediaHeader::State::kParsed;
      return out;
    }
    // DATA before PROP, or a size that can't be a header: no properties to read.
    if (std::memcmp(chunk, "DATA", 4) == 0 || size < 10 || size > (1u << 20)) {
      out.state = RealMediaHeader::State::kNotRealMedia;
      return out;
    }
    pos += size;
  }
  return out;
}

}  // namespace olmervane::platform
