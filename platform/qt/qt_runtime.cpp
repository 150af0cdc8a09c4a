#include "platform/qt/qt_runtime.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <new>

#include "platform/ansi.h"
#include "platform/qt/end_signals.h"
#include "platform/qt/gui_session.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"

// The resources live in a static library, so they are registered by hand.
static void InitProgramResources() { Q_INIT_RESOURCE(resources); }

namespace olmervane::platform {
namespace {

// Thrown by End: unwinds the running handler, releasing what it holds, up
// to the event boundary.
struct ProgramEnded {};

// The runtime whose Run is running, for an exit that bypasses it: Qt ends
// the process with exit() when the X display goes away.
QtFormRuntime* g_running = nullptr;

void ShutdownAtExit() {
  // Widgets belong to the UI thread; an exit from any other is left alone.
  if (g_running && QThread::currentThread() == qApp->thread()) g_running->Shutdown();
}

}  // namespace

QtFormRuntime::QtFormRuntime(ProgramDefinition program) : program_(std::move(program)) {
  // The windows read left to right unless their data says otherwise,
  // whatever the locale.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  InitProgramResources();
  InstallFontSubstitutions();
  InstallStandardTranslations(QLocale());  // the system's, unless set
}

QtFormRuntime::~QtFormRuntime() {
  Shutdown();
  // Window objects may outlive the runtime in the program's references.
  for (auto& weak : windows_) {
    if (auto window = weak.lock()) window->Detach();
  }
}

void QtFormRuntime::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  if (g_running == this) g_running = nullptr;
  for (auto& weak : windows_) {
    if (auto window = weak.lock()) window->Unload(QtWindow::UnloadNow);
  }
  // Windows closed earlier wait in the queue for their deletion.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (auto it = shutdown_hooks_.rbegin(); it != shutdown_hooks_.rend(); ++it) (*it)();
}

void QtFormRuntime::AtShutdown(std::function<void()> hook) {
  shutdown_hooks_.push_back(std::move(hook));
}

void QtFormRuntime::RegisterHostedClass(const std::string& class_name,
                                        HostedControlFactory factory) {
  hosted_classes_[class_name] = std::move(factory);
}

const HostedControlFactory* QtFormRuntime::FindHostedClass(const std::string& class_name) const {
  auto it = hosted_classes_.find(class_name);
  return it == hosted_classes_.end() ? nullptr : &it->second;
}

bool QtFormRuntime::StartUp() {
  AtEventBoundary([this] {
    start_up_ = NewForm(program_.start_up_form);
    Check(start_up_->Show());
  });
  return !ended_;
}

int QtFormRuntime::Run() {
  EndSignals end_signals([this](int signal) { EndNow(128 + signal); });
  int code = exit_code_;
  if (StartUp()) {
    // Registered after the start-up window has started the controls'
    // services, so that it runs before their own exit-time teardown.
    g_running = this;
    static const bool registered = std::atexit(ShutdownAtExit) == 0;
    (void)registered;
    auto* start_up = static_cast<QtWindow*>(start_up_.get());
    if (start_up && start_up->loaded()) {
      // Ends when the last window closes, or by EndNow.
      in_exec_ = true;
      code = QApplication::exec();
      in_exec_ = false;
    } else {
      // No window to show: the program ends once its error is read.
      bool box_up = false;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("RuntimeErrorBox") || !w->isVisible()) continue;
        w->setAttribute(Qt::WA_QuitOnClose, true);
        box_up = true;
      }
      in_exec_ = box_up;
      if (box_up) QApplication::exec();
      in_exec_ = false;
      code = ended_ ? exit_code_ : 1;
    }
  }
  Shutdown();
  return code;
}

void QtFormRuntime::EndNow(int exit_code) {
  if (ended_) return;
  ended_ = true;
  exit_code_ = exit_code;
  for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
  // Leaves the box's loop too, if one is up. Only Run's loop is ours to end.
  if (in_exec_) QCoreApplication::exit(exit_code);
}

std::shared_ptr<Window> QtFormRuntime::NewForm(std::string_view form_name) {
  auto it = program_.forms.find(form_name);
  if (it == program_.forms.end()) throw RuntimeError(kErrObjectNotSet);
  auto window = std::make_shared<QtWindow>(*this, it->second);
  std::erase_if(windows_, [](const auto& w) { return w.expired(); });
  windows_.push_back(window);
  return window;
}

int32_t QtFormRuntime::MsgBox(std::u16string_view prompt, int32_t /*buttons*/,
                              std::u16string_view title) {
  // Only the OK box is used; it answers OK however it is dismissed.
  QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(prompt), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("MsgBox"));
  box.setWindowModality(Qt::ApplicationModal);
  box.setLayoutDirection(Qt::LeftToRight);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
  // The program ended while the box was up; the caller goes no further.
  if (ended_) throw ProgramEnded{};
  return kMsgBoxAnswerOk;
}

void QtFormRuntime::End() {
  // The event boundary ends the program once the handler has let go.
  throw ProgramEnded{};
}

void QtFormRuntime::FireEvent(const std::string& handler_name, QtWindow& window) {
  auto it = program_.handlers.find(handler_name);
  if (it == program_.handlers.end()) return;  // bound, but not in this build
  AtEventBoundary([&] { it->second(*this, window); });
}

void QtFormRuntime::AtEventBoundary(const std::function<void()>& run) {
  if (ended_) return;
  ++handler_depth_;
  try {
    run();
  } catch (const ProgramEnded&) {
    // An event fired inside a handler (a window's Load) ends that handler too.
    if (--handler_depth_ > 0) throw;
    EndNow(0);
    return;
  } catch (const RuntimeError& e) {
    ReportError(e.number(), e.description());
  } catch (const std::bad_alloc&) {
    ReportError(kErrOutOfMemory, DescribeRuntimeError(kErrOutOfMemory));
  } catch (const std::exception& e) {
    // A failure from inside a control or a library is still the handler's
    // run-time error; it must not take the program down.
    ReportError(kErrApplicationDefined,
                DescribeRuntimeError(kErrApplicationDefined) + " (" + e.what() + ")");
  } catch (...) {
    ReportError(kErrApplicationDefined, DescribeRuntimeError(kErrApplicationDefined));
  }
  --handler_depth_;
}

void QtFormRuntime::ReportError(int32_t number, const std::string& description) {
  reported_errors_.push_back({number, description});
  std::cerr << "Run-time error '" << number << "': " << description << std::endl;
  if (!error_boxes_) return;
  auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Olmervane"),
                              QStringLiteral("Run-time error '%1':\n\n%2")
                                  .arg(number)
                                  .arg(QString::fromStdString(description)),
                              QMessageBox::Ok);
  box->setObjectName(QStringLiteral("RuntimeErrorBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAttribute(Qt::WA_QuitOnClose, false);
  box->open();
}

QWidget* QtFormRuntime::WidgetForHandle(int32_t handle) const {
  auto it = window_handles_.find(handle);
  return it == window_handles_.end() ? nullptr : it->second.data();
}

QIcon QtFormRuntime::IconForHandle(int32_t handle) const {
  auto it = icon_handles_.find(handle);
  return it == icon_handles_.end() ? QIcon() : it->second;
}

int32_t QtFormRuntime::RegisterWindowHandle(QWidget* window) {
  const int32_t handle = next_window_handle_;
  next_window_handle_ += 0x10;
  window_handles_[handle] = window;
  return handle;
}

void QtFormRuntime::ReleaseWindowHandle(int32_t handle) { window_handles_.erase(handle); }

int32_t QtFormRuntime::RegisterIconHandle(const QIcon& icon) {
  for (const auto& [handle, known] : icon_handles_) {
    if (known.cacheKey() == icon.cacheKey()) return handle;
  }
  const int32_t handle = next_icon_handle_;
  next_icon_handle_ += 0x10;
  icon_handles_[handle] = icon;
  return handle;
}

bool QtFormRuntime::PostWindowMessage(int32_t handle, uint32_t message, int32_t wparam,
                                      int32_t lparam) {
  if (!WidgetForHandle(handle)) return false;
  delivered_messages_.push_back({handle, message, wparam, lparam});
  return true;
}

}  // namespace olmervane::platform
