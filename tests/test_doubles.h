#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dispatch.h"
#include "platform/qt/hosted_control.h"
#include "platform/runtime_error.h"

namespace olmervane::testing {

// One QApplication for the whole test binary.
inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "olmervane-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    a->setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

// Processes events until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A hosted object that records every late-bound call and can be told to
// fail one member.
struct DispatchCall {
  platform::DispId id;
  platform::InvokeKind kind;
  std::vector<platform::Variant> args;
};

class RecordingDispatch : public platform::Dispatch {
 public:
  std::vector<DispatchCall> calls;
  platform::DispId failing_member = -1;
  int failing_error = platform::kErrInvalidCall;

  platform::Variant Invoke(platform::DispId id, platform::InvokeKind kind,
                           std::span<const platform::Variant> args) override {
    calls.push_back({id, kind, std::vector<platform::Variant>(args.begin(), args.end())});
    if (id == failing_member) throw platform::RuntimeError(failing_error);
    return {};
  }
};

// A factory that hands out one shared recording object, with no widget or
// with a plain one, so tests can look at the calls afterwards.
inline platform::HostedControlFactory RecordingFactory(std::shared_ptr<RecordingDispatch> object,
                                                       bool visible = false) {
  return [object, visible](const platform::HostedControlContext& context) {
    return platform::HostedControlInstance{object, visible ? new QWidget(context.parent) : nullptr};
  };
}

}  // namespace olmervane::testing
