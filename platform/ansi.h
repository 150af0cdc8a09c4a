#pragma once

#include <string>
#include <string_view>

namespace olmervane::platform {

// Windows code page numbers, as the runtime's ANSI conversion names them.
using CodePage = unsigned;
inline constexpr CodePage kArabicCodePage = 1256;

// The runtime's ANSI code page: Arabic by default, as on the systems this
// program is for. Tests switch it.
CodePage AnsiCodePage();
void SetAnsiCodePage(CodePage page);

// UTF-16 to the code page, one byte or more per character; a character the
// code page lacks becomes '?', as the system's conversion does.
std::string ToCodePage(std::u16string_view text, CodePage page);
// The code page back to UTF-16; a byte with no character becomes '?'.
std::u16string FromCodePage(std::string_view bytes, CodePage page);

inline std::string ToAnsi(std::u16string_view text) { return ToCodePage(text, AnsiCodePage()); }
inline std::u16string FromAnsi(std::string_view bytes) {
  return FromCodePage(bytes, AnsiCodePage());
}

// UTF-8 for logs and the standard streams.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace olmervane::platform
