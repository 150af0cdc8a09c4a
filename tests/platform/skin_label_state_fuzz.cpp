// libFuzzer target for the skinned label's stored state, read from the
// window's saved data: it must never crash or read out of bounds, and what
// it accepts must survive being written and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>

#include "platform/skin_label_state.h"

using olmervane::platform::DecodeSkinLabelState;
using olmervane::platform::EncodeSkinLabelState;
using olmervane::platform::SkinLabelState;

namespace {

bool Same(const SkinLabelState& a, const SkinLabelState& b) {
  return a.caption == b.caption && a.flag == b.flag && a.font.face == b.font.face &&
         a.font.size_points == b.font.size_points && a.font.charset == b.font.charset &&
         a.font.weight == b.font.weight && a.font.italic == b.font.italic &&
         a.font.underline == b.font.underline && a.font.strikethrough == b.font.strikethrough;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkinLabelState state;
  try {
    state = DecodeSkinLabelState(std::span<const uint8_t>(data, size));
  } catch (const std::invalid_argument&) {
    return 0;  // refused, as it should be for anything malformed
  }
  if (state.caption.size() * 2 + 2 > size) abort();
  const auto again = EncodeSkinLabelState(state);
  if (!Same(DecodeSkinLabelState(again), state)) abort();
  return 0;
}
