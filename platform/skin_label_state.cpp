/*
 * Turns a skinned label's state into a flat little-endian byte string and back. The encoder
 * appends caption, font and flag to one vector, and the decoder takes them in the same order
 * through a bounds-checked cursor. No field carries a tag, so a change of order or width on one
 * side must be made on the other. The decoder's own checks throw std::invalid_argument with a text
 * that says which part was wrong.
 */
#include "platform/skin_label_state.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/ansi.h"

namespace olmervane::platform {
namespace {

// The saved form of the standard font object.
constexpr uint8_t kFontVersion = 1;
constexpr uint8_t kItalic = 0x02, kUnderline = 0x04, kStrikethrough = 0x08;
constexpr uint32_t kMaxCaptionBytes = 0x10000;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}
  // Compares n with the bytes left instead of adding it to pos_, so a huge n cannot wrap the sum.
  // pos_ advances only after this check has passed, which keeps the subtraction from going below
  // zero.
  void Need(size_t n, const char* what) const {
    if (data_.size() - pos_ < n) {
      throw std::invalid_argument(std::string("skinned label data ends inside the ") + what);
    }
  }
  uint8_t U8(const char* what) {
    Need(1, what);
    return data_[pos_++];
  }
  uint16_t U16(const char* what) {
    Need(2, what);
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32(const char* what) {
    Need(4, what);
    uint32_t v = 0;
    // The cast precedes the shift because a bare byte is promoted to int, where 0x80 or more
    // shifted by 24 would reach the sign bit.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
  }
  std::span<const uint8_t> Bytes(size_t n, const char* what) {
    Need(n, what);
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  bool AtEnd() const { return pos_ == data_.size(); }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<uint8_t> EncodeSkinLabelState(const SkinLabelState& state) {
  std::vector<uint8_t> out;
  // The count is in bytes and includes the closing NUL: "ab" is stored as 6, an empty caption as
  // 2.
  Put32(out, static_cast<uint32_t>((state.caption.size() + 1) * 2));
  for (char16_t c : state.caption) Put16(out, c);
  Put16(out, 0);

  std::string face = ToCodePage(state.font.face, 1252);
  // The length goes into one byte, so 255 is the longest face that fits. Code page 1252 has one
  // byte per character, so the cut splits none.
  if (face.size() > 255) face.resize(255);
  out.push_back(kFontVersion);
  Put16(out, static_cast<uint16_t>(state.font.charset));
  out.push_back(static_cast<uint8_t>((state.font.italic ? kItalic : 0) |
                                     (state.font.underline ? kUnderline : 0) |
                                     (state.font.strikethrough ? kStrikethrough : 0)));
  Put16(out, static_cast<uint16_t>(state.font.weight));
  // Ten-thousandths of a point: 8.25 becomes 82500. Rounding absorbs sizes that binary floating
  // point holds slightly low.
  Put32(out, static_cast<uint32_t>(std::lround(state.font.size_points * 10000.0)));
  out.push_back(static_cast<uint8_t>(face.size()));
  out.insert(out.end(), face.begin(), face.end());

  Put32(out, static_cast<uint32_t>(state.flag));
  return out;
}

SkinLabelState DecodeSkinLabelState(std::span<const uint8_t> data) {
  Reader in(data);
  SkinLabelState state;

  uint32_t caption_bytes = in.U32("caption length");
  if (caption_bytes < 2 || caption_bytes % 2 != 0 || caption_bytes > kMaxCaptionBytes) {
    throw std::invalid_argument("skinned label caption length " + std::to_string(caption_bytes) +
                                " is not a valid UTF-16 size");
  }
  auto caption = in.Bytes(caption_bytes, "caption");
  // Stops short of the last code unit, which is checked separately as the NUL. With 6 bytes, i
  // takes 0 and 2.
  for (size_t i = 0; i + 2 < caption.size(); i += 2) {
    char16_t c = static_cast<char16_t>(caption[i] | (caption[i + 1] << 8));
    if (c == 0) throw std::invalid_argument("skinned label caption holds a NUL before its end");
    state.caption.push_back(c);
  }
  if (caption[caption.size() - 2] != 0 || caption[caption.size() - 1] != 0) {
    throw std::invalid_argument("skinned label caption is not closed by a NUL");
  }

  if (in.U8("font version") != kFontVersion) {
    throw std::invalid_argument("skinned label font has an unknown version");
  }
  state.font.charset = static_cast<int16_t>(in.U16("font character set"));
  uint8_t style = in.U8("font style");
  state.font.italic = style & kItalic;
  state.font.underline = style & kUnderline;
  state.font.strikethrough = style & kStrikethrough;
  state.font.weight = static_cast<int16_t>(in.U16("font weight"));
  // The stored 16 bits are read as signed, so 0xFFFF arrives here as -1 and is refused.
  if (state.font.weight < 0 || state.font.weight > 1000) {
    throw std::invalid_argument("skinned label font weight out of range");
  }
  uint32_t size = in.U32("font size");
  if (size == 0 || size > 1638 * 10000u) {
    throw std::invalid_argument("skinned label font size out of range");
  }
  state.font.size_points = size / 10000.0;
  uint8_t face_length = in.U8("font face length");
  auto face = in.Bytes(face_length, "font face");
  state.font.face =
      FromCodePage(std::string_view(reinterpret_cast<const char*>(face.data()), face.size()), 1252);

  state.flag = static_cast<int32_t>(in.U32("label flag"));
  // Leftover bytes mean the data does not have this layout, even if each field looked plausible.
  if (!in.AtEnd()) throw std::invalid_argument("skinned label data has bytes after its end");
  return state;
}

}  // namespace olmervane::platform
