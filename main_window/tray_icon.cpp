#include "main_window/tray_icon.h"

#include <array>
#include <memory>
#include <string_view>

#include "main_window/module1.h"
#include "platform/declared.h"
#include "platform/dispatch.h"

namespace olmervane {

using platform::DeclaredArg;

namespace {

// The tip ends in its own zero, so the shell stops there and not at the
// spaces the fixed-length field pads with.
constexpr std::u16string_view kTrayTip(u"برنامج Olmervane\0", 17);

void NotifyIcon(platform::DeclaredFunction& shell_notify_icon, int32_t message,
                std::array<uint8_t, kNotifyIconDataAnsiSize>& copy) {
  platform::RecordToAnsi(ViewOf(TrayIconData), NotifyIconDataLayout(), copy);
  shell_notify_icon({DeclaredArg::Long(message), DeclaredArg::ByRef(copy)});
  platform::RecordFromAnsi(copy, NotifyIconDataLayout(), ViewOf(TrayIconData));
}

}  // namespace

void AddTrayIcon(platform::Window& form1) {
  static platform::DeclaredFunction shell_notify_icon("shell32.dll", "Shell_NotifyIconA");

  TrayIconData.cbSize = static_cast<int32_t>(kNotifyIconDataAnsiSize);
  std::array<uint8_t, kNotifyIconDataAnsiSize> add_copy{};
  std::array<uint8_t, kNotifyIconDataAnsiSize> modify_copy{};

  platform::Check(form1.GetHandle(TrayIconData.hWnd));
  TrayIconData.uID = 1;
  TrayIconData.uFlags = kNifMessage | kNifIcon | kNifTip;
  TrayIconData.uCallbackMessage = kWmMouseMove;
  {
    std::shared_ptr<platform::Dispatch> icon;
    platform::Check(form1.GetIcon(icon));
    TrayIconData.hIcon = platform::ToI4(platform::GetDefaultMember(*icon));
  }
  platform::AssignFixed(TrayIconData.szTip, kTrayTip);

  // The results are not read: without a notification area the program
  // carries on as before.
  NotifyIcon(shell_notify_icon, kNimAdd, add_copy);
  NotifyIcon(shell_notify_icon, kNimModify, modify_copy);
}

}  // namespace olmervane
