#include "platform/qt/qt_runtime.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <iostream>

#include "platform/ansi.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"

// The resources live in a static library, so they are registered by hand.
static void InitProgramResources() { Q_INIT_RESOURCE(resources); }

namespace olmervane::platform {
namespace {

// Thrown by End: unwinds the running handler, releasing what it holds, up
// to the event boundary.
struct ProgramEnded {};

}  // namespace

QtFormRuntime::QtFormRuntime(ProgramDefinition program) : program_(std::move(program)) {
  // The windows read left to right unless their data says otherwise,
  // whatever the locale.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  InitProgramResources();
  InstallFontSubstitutions();
}

QtFormRuntime::~QtFormRuntime() {
  // Window objects may outlive the runtime in the program's references.
  for (auto& weak : windows_) {
    if (auto window = weak.lock()) window->Detach();
  }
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
  try {
    start_up_ = NewForm(program_.start_up_form);
    Check(start_up_->Show());
  } catch (const RuntimeError& e) {
    ReportError(e.number(), e.description());
  } catch (const ProgramEnded&) {
  }
  return !ended_;
}

int QtFormRuntime::Run() {
  if (!StartUp()) return 0;
  // A loop of the runtime's own, so that End stops exactly it; closing the
  // last window quits every loop.
  QEventLoop loop;
  loop_ = &loop;
  const int code = loop.exec();
  loop_ = nullptr;
  return code;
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
  return kMsgBoxAnswerOk;
}

void QtFormRuntime::End() {
  ended_ = true;
  throw ProgramEnded{};
}

void QtFormRuntime::FireEvent(const std::string& handler_name, QtWindow& window) {
  if (ended_) return;
  auto it = program_.handlers.find(handler_name);
  if (it == program_.handlers.end()) return;  // bound, but not in this build
  try {
    it->second(*this, window);
  } catch (const RuntimeError& e) {
    ReportError(e.number(), e.description());
  } catch (const ProgramEnded&) {
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    if (loop_) loop_->exit(0);
  }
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
