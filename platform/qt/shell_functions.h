#pragma once

#include <QSystemTrayIcon>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/declared.h"

namespace olmervane::platform {

class QtFormRuntime;

// Registers shell32.dll's Shell_NotifyIconA and ShellExecuteA on Qt. The
// notification-area icons belong to this runtime's windows and go when the
// runtime goes.
void RegisterShellFunctions(QtFormRuntime& runtime);

// Removes every icon, forgets the runtime and registers the real functions
// again over any test double.
void ResetShellFunctions();

// The icons Shell_NotifyIconA shows now, for tests.
std::vector<QSystemTrayIcon*> ShellTrayIcons();

// The entry points as the declared-function table calls them.
int32_t ShellNotifyIconA(std::span<const NativeArg> args);
int32_t ShellExecuteA(std::span<const NativeArg> args);

// ShellExecuteA's answers: above 32 is success.
inline constexpr int32_t kShellExecuteStarted = 42;
inline constexpr int32_t kErrorFileNotFound = 2;
inline constexpr int32_t kSeErrAccessDenied = 5;
inline constexpr int32_t kSeErrNoAssociation = 31;

// Last-error codes the shell functions set on failure.
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorNoAssociation = 1155;
inline constexpr uint32_t kErrorNotFound = 1168;
inline constexpr uint32_t kErrorInvalidWindowHandle = 1400;

}  // namespace olmervane::platform
