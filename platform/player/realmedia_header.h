#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace olmervane::platform {

// What the head of a RealMedia file tells before any audio is decoded.
struct RealMediaHeader {
  enum class State { kNeedMore, kParsed, kNotRealMedia } state = State::kNeedMore;
  uint32_t avg_bitrate = 0;  // bits per second; 0 when not given
  uint32_t duration_ms = 0;
  bool has_index = false;     // without one a demuxer cannot seek
  uint32_t index_offset = 0;  // where it is in the file
};

// Reads the file's first bytes up to its properties chunk.
RealMediaHeader ParseRealMediaHeader(std::span<const uint8_t> head);

}  // namespace olmervane::platform
