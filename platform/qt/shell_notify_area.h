#pragma once

#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/declared.h"

namespace olmervane::platform {

class QtFormRuntime;

// The icons Shell_NotifyIconA keeps, one per (window handle, id), shown
// through QSystemTrayIcon.
class ShellNotifyArea {
 public:
  static ShellNotifyArea& Instance();
  ~ShellNotifyArea();

  void Attach(QtFormRuntime* runtime);
  // Removes the icons if they belong to this runtime.
  void Detach(const QtFormRuntime* runtime);

  int32_t Notify(std::span<const NativeArg> args);
  std::vector<QSystemTrayIcon*> icons() const;

 private:
  struct Entry {
    std::unique_ptr<QSystemTrayIcon> tray;
    std::optional<uint32_t> callback_message;
  };
  using Key = std::pair<int32_t, int32_t>;

  void Clear();
  void WatchHover();
  void Hovered(const QRect& global_geometry);
  void Apply(Entry& entry, std::span<const uint8_t> record);
  void Deliver(const Key& key, QSystemTrayIcon::ActivationReason reason);

  QtFormRuntime* runtime_ = nullptr;
  std::map<Key, Entry> entries_;
  std::unique_ptr<QObject> hover_watch_;
};

}  // namespace olmervane::platform
