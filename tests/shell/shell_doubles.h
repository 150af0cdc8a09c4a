#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/declared.h"

namespace olmervane::testing {

// Stands in for shell32.dll's entry points in the declared-function table
// and keeps each call as the shell received it.
struct NotifyIconCall {
  int32_t message;
  std::vector<uint8_t> record;
};

struct ExecuteCall {
  std::vector<platform::NativeArg::Kind> kinds;
  int32_t owner = 0;
  std::optional<std::string> verb, file, parameters, directory;
  int32_t show = 0;
  bool operator==(const ExecuteCall&) const = default;
};

inline std::optional<std::string> TextOf(const platform::NativeArg& arg) {
  if (!arg.text) return std::nullopt;
  return std::string(arg.text);
}

class RecordingShell {
 public:
  std::vector<NotifyIconCall> notify_calls;
  std::vector<ExecuteCall> execute_calls;
  int32_t notify_answer = 1;
  // Runs inside each Shell_NotifyIconA call, on the caller's buffer.
  std::function<void(int32_t message, std::span<uint8_t> record)> on_notify;

  void Register() {
    auto& libraries = platform::DeclaredLibraries::Instance();
    libraries.Register(
        "shell32.dll", "Shell_NotifyIconA", [this](std::span<const platform::NativeArg> args) {
          notify_calls.push_back({args[0].value, {args[1].buffer.begin(), args[1].buffer.end()}});
          if (on_notify) on_notify(args[0].value, args[1].buffer);
          return notify_answer;
        });
    libraries.Register("shell32.dll", "ShellExecuteA",
                       [this](std::span<const platform::NativeArg> args) {
                         ExecuteCall call;
                         for (const auto& a : args) call.kinds.push_back(a.kind);
                         call.owner = args[0].value;
                         call.verb = TextOf(args[1]);
                         call.file = TextOf(args[2]);
                         call.parameters = TextOf(args[3]);
                         call.directory = TextOf(args[4]);
                         call.show = args[5].value;
                         execute_calls.push_back(call);
                         return 42;
                       });
  }
};

}  // namespace olmervane::testing
