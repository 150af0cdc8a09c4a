#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace olmervane::platform {

// How a record's fields lie in its ANSI form: 32-bit integers copied as they
// are (little-endian) and fixed-length texts converted to the ANSI code page.
struct RecordField {
  enum class Kind { Int32, FixedText } kind;
  size_t ansi_offset;
  size_t length = 4;  // bytes of the ANSI form; characters for a text
};

struct RecordLayout {
  size_t ansi_size;
  std::vector<RecordField> fields;
};

// The values of a record in memory, in the order of the layout's fields:
// integers through int32 pointers, texts through char16 spans of the field's
// length. Keeps the conversion free of any one record type.
struct RecordView {
  std::vector<int32_t*> integers;
  std::vector<std::span<char16_t>> texts;
};

// Writes the record into an ANSI buffer of the layout's size. A text field
// writes at most its length in bytes; where the ANSI form is longer the
// first bytes are kept.
void RecordToAnsi(const RecordView& record, const RecordLayout& layout, std::span<uint8_t> buffer);
// Reads the buffer back into the record.
void RecordFromAnsi(std::span<const uint8_t> buffer, const RecordLayout& layout,
                    const RecordView& record);

void PutInt32LE(std::span<uint8_t> buffer, size_t offset, int32_t value);
int32_t GetInt32LE(std::span<const uint8_t> buffer, size_t offset);

}  // namespace olmervane::platform
