#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "platform/form_runtime.h"
#include "platform/qt/hosted_control.h"

namespace olmervane::platform {

class QtFormRuntime;

// The top-level widget of a loaded window. Its menus' shortcut keys work
// from every control in it, even one that has a use of its own for the key.
class WindowWidget : public QMainWindow {
  Q_OBJECT
 public:
  WindowWidget(bool max_button, QWidget* parent = nullptr);

 signals:
  void closeRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool max_button_;
};

// A window object of the runtime: built from its data on load, torn down
// on unload; the object itself lives on.
class QtWindow : public Window {
 public:
  QtWindow(QtFormRuntime& runtime, const FormData& data);
  ~QtWindow() override;

  const std::string& name() const override { return data_.name; }
  Status GetHandle(int32_t& handle) override;
  Status GetIcon(std::shared_ptr<Dispatch>& icon) override;
  Status Show() override;
  std::shared_ptr<Dispatch> HostedControl(std::string_view name) override;
  std::shared_ptr<ComboBox> Combo(std::string_view name) override;

  bool loaded() const { return widget_ != nullptr; }
  // The runtime is going away: unload and refuse further use.
  void Detach();
  // Builds the window from its data and fires its Load. A control that
  // fails to build leaves the window unloaded and the failure raised; a
  // raised error in the Load handler is reported by the runtime, and the
  // window stays loaded.
  void Load();
  enum UnloadWhen { UnloadLater, UnloadNow };
  // Later, from the window's own events; now, when nothing of it is on the
  // stack and its controls must be gone on return.
  void Unload(UnloadWhen when = UnloadLater);

  // For tests and the runtime's own use.
  WindowWidget* widget() const { return widget_; }
  QWidget* control(const std::string& name) const;
  int load_count() const { return load_count_; }
  const FormData& data() const { return data_; }

 private:
  void BuildControls(QWidget* client);
  void BuildMenus();
  void SetTabOrder();

  QtFormRuntime* runtime_;
  const FormData data_;  // a copy: the object may outlive the runtime
  QPointer<WindowWidget> widget_;
  std::map<std::string, QPointer<QWidget>, std::less<>> controls_;
  std::map<std::string, std::shared_ptr<Dispatch>, std::less<>> hosted_;
  int32_t handle_ = 0;
  int32_t icon_handle_ = 0;
  int load_count_ = 0;
  bool shown_since_load_ = false;
};

// Twips to device pixels at a logical dpi (1440 twips to the inch).
int TwipsToPixels(int twips, double dpi);
double LogicalDpi();

}  // namespace olmervane::platform
