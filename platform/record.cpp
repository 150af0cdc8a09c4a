/*
 * Converts records between their values in memory and their ANSI bytes, as a layout directs. Both
 * directions check the layout against the values and the buffer, then walk the fields in order,
 * with separate running indexes for integers and texts.
 */
#include "platform/record.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/ansi.h"

namespace olmervane::platform {

void PutInt32LE(std::span<uint8_t> buffer, size_t offset, int32_t value) {
  if (offset + 4 > buffer.size()) throw std::out_of_range("record field past the buffer");
  auto u = static_cast<uint32_t>(value);
  // Lowest byte first: 258 (0x102) is stored as 2, 1, 0, 0. Shifting the unsigned copy keeps the
  // bit pattern of negative values.
  for (int i = 0; i < 4; ++i) buffer[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetInt32LE(std::span<const uint8_t> buffer, size_t offset) {
  if (offset + 4 > buffer.size()) throw std::out_of_range("record field past the buffer");
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(buffer[offset + i]) << (8 * i);
  return static_cast<int32_t>(u);
}

namespace {

// Runs before anything is converted, so a mismatch throws with buffer and record untouched. The
// counts must agree because the loops index the view's lists unchecked.
void CheckShape(const RecordView& record, const RecordLayout& layout, size_t buffer_size) {
  size_t ints = 0, texts = 0;
  for (const auto& f : layout.fields) {
    if (f.ansi_offset + f.length > layout.ansi_size) {
      throw std::invalid_argument("record field outside its layout");
    }
    (f.kind == RecordField::Kind::Int32 ? ints : texts)++;
  }
  if (ints != record.integers.size() || texts != record.texts.size() ||
      buffer_size < layout.ansi_size) {
    throw std::invalid_argument("record does not match its layout");
  }
}

}  // namespace

void RecordToAnsi(const RecordView& record, const RecordLayout& layout, std::span<uint8_t> buffer) {
  CheckShape(record, layout, buffer.size());
  size_t next_int = 0, next_text = 0;
  for (const auto& f : layout.fields) {
    if (f.kind == RecordField::Kind::Int32) {
      PutInt32LE(buffer, f.ansi_offset, *record.integers[next_int++]);
      continue;
    }
    auto text = record.texts[next_text++];
    std::string ansi = ToAnsi(std::u16string_view(text.data(), text.size()));
    // In an 8-byte field, 3 bytes of text are followed by 5 zeros, while 10 bytes are cut to 8
    // with no terminator.
    size_t n = std::min(ansi.size(), f.length);
    std::copy_n(ansi.begin(), n, buffer.begin() + f.ansi_offset);
    std::fill_n(buffer.begin() + f.ansi_offset + n, f.length - n, uint8_t{0});
  }
}

void RecordFromAnsi(std::span<const uint8_t> buffer, const RecordLayout& layout,
                    const RecordView& record) {
  CheckShape(record, layout, buffer.size());
  size_t next_int = 0, next_text = 0;
  for (const auto& f : layout.fields) {
    if (f.kind == RecordField::Kind::Int32) {
      *record.integers[next_int++] = GetInt32LE(buffer, f.ansi_offset);
      continue;
    }
    auto text = record.texts[next_text++];
    std::string bytes(reinterpret_cast<const char*>(buffer.data() + f.ansi_offset), f.length);
    std::u16string wide = FromAnsi(bytes);
    // The span refers to the record's own characters, so this writes into the record. Characters
    // beyond the span are dropped, and a shorter result is padded with zeros, leaving no old text
    // behind.
    for (size_t i = 0; i < text.size(); ++i) text[i] = i < wide.size() ? wide[i] : u'\0';
  }
}

}  // namespace olmervane::platform
