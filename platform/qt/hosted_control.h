#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/dispatch.h"

namespace olmervane::platform {

class QtFormRuntime;

// What the runtime gives a hosted control when it places it on a window.
struct HostedControlContext {
  QtFormRuntime* runtime = nullptr;
  QWidget* parent = nullptr;              // the frame or window client area
  std::span<const uint8_t> stored_state;  // saved with the window, in the control's format
};

// A control the runtime hosts: its dispatch interface and, when it is
// visible at run time, its widget (a child of the context's parent; the
// runtime places and sizes it, and sets its tool tip).
struct HostedControlInstance {
  std::shared_ptr<Dispatch> object;
  QWidget* widget = nullptr;
};

using HostedControlFactory = std::function<HostedControlInstance(const HostedControlContext&)>;

}  // namespace olmervane::platform
