#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fixed_text.h"
#include "platform/record.h"

namespace olmervane {

// The notification-area record as the program keeps it; the shell takes it
// in its ANSI form (NotifyIconDataLayout).
struct NotifyIconData {
  int32_t cbSize = 0;
  int32_t hWnd = 0;
  int32_t uID = 0;
  int32_t uFlags = 0;
  int32_t uCallbackMessage = 0;
  int32_t hIcon = 0;
  platform::FixedText<64> szTip{};
};

// The program-wide icon record; all zero until the icon is first added.
extern NotifyIconData TrayIconData;

inline constexpr size_t kNotifyIconDataAnsiSize = 88;

// Shell_NotifyIconA's messages and the record's flags.
inline constexpr int32_t kNimAdd = 0;
inline constexpr int32_t kNimModify = 1;
inline constexpr int32_t kNimDelete = 2;
inline constexpr int32_t kNifMessage = 1;
inline constexpr int32_t kNifIcon = 2;
inline constexpr int32_t kNifTip = 4;

inline constexpr int32_t kWmMouseMove = 0x200;

const platform::RecordLayout& NotifyIconDataLayout();
platform::RecordView ViewOf(NotifyIconData& data);

}  // namespace olmervane
