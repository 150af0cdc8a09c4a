#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dispatch.h"
#include "platform/form_data.h"
#include "platform/runtime_error.h"

namespace olmervane::platform {

class FormRuntime;
class Window;

// A handler the data binds by name. It gets the runtime and the window
// whose event fired.
using Handler = std::function<void(FormRuntime&, Window&)>;

// What a program hands the runtime: its windows as data, the handlers their
// data names, and which window starts.
struct ProgramDefinition {
  std::string start_up_form;
  std::map<std::string, FormData, std::less<>> forms;
  std::map<std::string, Handler, std::less<>> handlers;
};

class ComboBox {
 public:
  virtual ~ComboBox() = default;
  virtual Status GetText(std::u16string& text) = 0;
  // Appends at the end of the list (the index missing).
  virtual Status AddItem(std::u16string_view text) = 0;
};

// A window object. It exists before it is loaded and outlives unloading.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& name() const = 0;
  // The native handle, read afresh; loads the window if it is not loaded.
  virtual Status GetHandle(int32_t& handle) = 0;
  // The icon picture object; its default member gives the icon's handle.
  virtual Status GetIcon(std::shared_ptr<Dispatch>& icon) = 0;
  // Modeless show with both arguments missing; loads the window first.
  virtual Status Show() = 0;
  // A hosted control's dispatch interface; raises if the window has none.
  virtual std::shared_ptr<Dispatch> HostedControl(std::string_view name) = 0;
  virtual std::shared_ptr<ComboBox> Combo(std::string_view name) = 0;
};

class FormRuntime {
 public:
  virtual ~FormRuntime() = default;
  // A new, not yet loaded, object of the named window.
  virtual std::shared_ptr<Window> NewForm(std::string_view form_name) = 0;
  // Modal; returns the button pressed.
  virtual int32_t MsgBox(std::u16string_view prompt, int32_t buttons,
                         std::u16string_view title) = 0;
  // Ends the program at once; does not return.
  [[noreturn]] virtual void End() = 0;
};

// Message box buttons and answers.
inline constexpr int32_t kMsgBoxOkOnly = 0;
inline constexpr int32_t kMsgBoxAnswerOk = 1;

}  // namespace olmervane::platform
