#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/form_data.h"

namespace olmervane::platform {

// A skinned label's state as saved with its window: the caption as UTF-16
// preceded by its length in bytes (counting the closing NUL that follows
// it), then the font in the standard font object's saved form, then one
// 32-bit flag of the kit's.
struct SkinLabelState {
  std::u16string caption;
  FontData font;
  int32_t flag = 0;
};

std::vector<uint8_t> EncodeSkinLabelState(const SkinLabelState& state);

// Reads saved state; truncated or inconsistent data raises
// std::invalid_argument with a description and never reads past the end.
SkinLabelState DecodeSkinLabelState(std::span<const uint8_t> data);

}  // namespace olmervane::platform
