/*
 * Connects the two shell32.dll entry points to the declared-function table and ties the
 * notification-area icons to the life of one runtime. Registration and reset both work on the
 * single ShellNotifyArea instance, which holds the icons.
 */
#include "platform/qt/shell_functions.h"

#include <memory>

#include "platform/qt/qt_runtime.h"
#include "platform/qt/shell_notify_area.h"
#include "platform/runtime_error.h"

namespace olmervane::platform {
namespace {

void RegisterEntryPoints() {
  auto& libraries = DeclaredLibraries::Instance();
  libraries.Register("shell32.dll", "Shell_NotifyIconA", &ShellNotifyIconA);
  libraries.Register("shell32.dll", "ShellExecuteA", &ShellExecuteA);
}

}  // namespace

int32_t ShellNotifyIconA(std::span<const NativeArg> args) {
  return ShellNotifyArea::Instance().Notify(args);
}

void RegisterShellFunctions(QtFormRuntime& runtime) {
  // The icons go with the runtime that made them.
  runtime.AtShutdown([runtime = &runtime] { ShellNotifyArea::Instance().Detach(runtime); });
  // Attaching clears icons left by a different runtime; attaching the same one again keeps its
  // icons.
  ShellNotifyArea::Instance().Attach(&runtime);
  RegisterEntryPoints();
}

void ResetShellFunctions() {
  ShellNotifyArea::Instance().Attach(nullptr);
  RegisterEntryPoints();
}

std::vector<QSystemTrayIcon*> ShellTrayIcons() { return ShellNotifyArea::Instance().icons(); }

}  // namespace olmervane::platform
