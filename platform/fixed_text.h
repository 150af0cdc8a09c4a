#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace olmervane::platform {

// A fixed-length text field of N UTF-16 units, as records hold them.
template <size_t N>
using FixedText = std::array<char16_t, N>;

// The runtime's fixed-length assignment: copy from the start, pad with
// spaces, cut what is longer.
template <size_t N>
void AssignFixed(FixedText<N>& field, std::u16string_view text) {
  for (size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : u' ';
}

template <size_t N>
std::u16string_view View(const FixedText<N>& field) {
  return std::u16string_view(field.data(), N);
}

}  // namespace olmervane::platform
