#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/form_runtime.h"
#include "platform/qt/hosted_control.h"

namespace olmervane::platform {

class QtWindow;

// The form runtime on Qt Widgets: builds windows from their data, binds their
// events to the program's handlers and runs every handler at an event
// boundary that reports a raised run-time error and carries on.
class QtFormRuntime : public FormRuntime {
 public:
  explicit QtFormRuntime(ProgramDefinition program);
  ~QtFormRuntime() override;

  void RegisterHostedClass(const std::string& class_name, HostedControlFactory factory);
  // Runs when the runtime goes away, after its windows are unloaded; the
  // platform's services let go of what they hold for it.
  void AtShutdown(std::function<void()> hook);

  // Creates, loads and shows the start-up window. Returns false if the
  // program ended meanwhile.
  bool StartUp();
  // StartUp, then the event loop until the program ends: by End, by the
  // last window closing, or by SIGTERM, SIGINT or SIGHUP. Returns the exit
  // code once every window and control is gone.
  int Run();
  // Unloads every window at once, so the controls' destructors run now,
  // then runs the shutdown hooks. Run and the destructor call it; later
  // calls do nothing.
  void Shutdown();

  std::shared_ptr<Window> NewForm(std::string_view form_name) override;
  int32_t MsgBox(std::u16string_view prompt, int32_t buttons, std::u16string_view title) override;
  [[noreturn]] void End() override;

  // Runs a bound handler the way an event does: a raised run-time error
  // leaves the handler and is reported; End leaves it and ends the program.
  void FireEvent(const std::string& handler_name, QtWindow& window);

  // The runtime's tables of native handles.
  QWidget* WidgetForHandle(int32_t handle) const;
  QIcon IconForHandle(int32_t handle) const;
  int32_t RegisterWindowHandle(QWidget* window);
  void ReleaseWindowHandle(int32_t handle);
  int32_t RegisterIconHandle(const QIcon& icon);
  // Delivers a window message to the window with that handle. The program
  // binds no such event, so it only reaches the runtime.
  bool PostWindowMessage(int32_t handle, uint32_t message, int32_t wparam, int32_t lparam);

  std::shared_ptr<Window> start_up_window() const { return start_up_; }
  const ProgramDefinition& program() const { return program_; }
  const HostedControlFactory* FindHostedClass(const std::string& class_name) const;

  struct ReportedError {
    int32_t number;
    std::string description;
  };
  const std::vector<ReportedError>& reported_errors() const { return reported_errors_; }
  bool ended() const { return ended_; }
  // Whether reported errors show a message box (tests turn it off).
  void set_error_boxes(bool on) { error_boxes_ = on; }

  // The messages delivered by PostWindowMessage, for tests.
  struct WindowMessage {
    int32_t handle;
    uint32_t message;
    int32_t wparam, lparam;
  };
  const std::vector<WindowMessage>& delivered_messages() const { return delivered_messages_; }

 private:
  void ReportError(int32_t number, const std::string& description);
  // Runs code the way the event loop runs a handler.
  void AtEventBoundary(const std::function<void()>& run);
  // Ends the program from outside any handler: hides the windows and leaves
  // every running loop with the code.
  void EndNow(int exit_code);

  ProgramDefinition program_;
  std::map<std::string, HostedControlFactory> hosted_classes_;
  std::shared_ptr<Window> start_up_;
  std::vector<std::weak_ptr<QtWindow>> windows_;
  std::vector<std::function<void()>> shutdown_hooks_;
  std::map<int32_t, QPointer<QWidget>> window_handles_;
  std::map<int32_t, QIcon> icon_handles_;
  int32_t next_window_handle_ = 0x000A0012;
  int32_t next_icon_handle_ = 0x00050031;
  std::vector<ReportedError> reported_errors_;
  std::vector<WindowMessage> delivered_messages_;
  bool ended_ = false;
  bool shut_down_ = false;
  bool in_exec_ = false;  // Run's event loop is running
  int exit_code_ = 0;
  int handler_depth_ = 0;
  bool error_boxes_ = true;
};

}  // namespace olmervane::platform
