/*
 * Holds the program's single tray icon record and describes how its fields map to the ANSI form
 * handed to the shell.
 */
#include "main_window/module1.h"

namespace olmervane {

NotifyIconData TrayIconData;

// Six 4-byte integers fill offsets 0 to 23 and the 64-byte text follows at 24, giving 88 in all.
const platform::RecordLayout& NotifyIconDataLayout() {
  using platform::RecordField;
  static const platform::RecordLayout layout{kNotifyIconDataAnsiSize,
                                             {
                                                 {RecordField::Kind::Int32, 0},
                                                 {RecordField::Kind::Int32, 4},
                                                 {RecordField::Kind::Int32, 8},
                                                 {RecordField::Kind::Int32, 12},
                                                 {RecordField::Kind::Int32, 16},
                                                 {RecordField::Kind::Int32, 20},
                                                 {RecordField::Kind::FixedText, 24, 64},
                                             }};
  return layout;
}

// Points into data, which must outlive the view. Keep the pointers in the layout's field order.
platform::RecordView ViewOf(NotifyIconData& data) {
  return {{&data.cbSize, &data.hWnd, &data.uID, &data.uFlags, &data.uCallbackMessage, &data.hIcon},
          {std::span<char16_t>(data.szTip)}};
}

}  // namespace olmervane
