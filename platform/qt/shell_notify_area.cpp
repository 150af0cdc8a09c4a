/*
 * Keeps tray icons keyed by window handle and id, and turns mouse activity on them into window
 * messages. Notify checks the caller's record and adds, changes or deletes an entry, with Apply
 * copying the flagged fields into it. In the other direction, Deliver takes Qt's activation signal
 * and Hovered the pointer moves caught by an application-wide event filter, and both post to the
 * attached runtime. Nothing is added while no runtime is attached, and attaching a different one
 * clears the icons.
 */
#include "platform/qt/shell_notify_area.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/ansi.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/shell_functions.h"
#include "platform/record.h"

namespace olmervane::platform {
namespace {

// NOTIFYICONDATAA as the program's 32-bit record lays it out.
constexpr size_t kRecordSize = 88;
// Six 4-byte fields fill bytes 0 to 23, the first being the record's own size. The tip follows and
// ends at 24 + 64 = 88, so a record of the checked size covers every offset here.
constexpr size_t kWindowOffset = 4;
constexpr size_t kIdOffset = 8;
constexpr size_t kFlagsOffset = 12;
constexpr size_t kCallbackOffset = 16;
constexpr size_t kIconOffset = 20;
constexpr size_t kTipOffset = 24;
constexpr size_t kTipBytes = 64;

constexpr int32_t kNimAdd = 0;
constexpr int32_t kNimModify = 1;
constexpr int32_t kNimDelete = 2;
constexpr int32_t kNifMessage = 1;
constexpr int32_t kNifIcon = 2;
constexpr int32_t kNifTip = 4;

// The mouse messages a click on the icon sends, press then release.
std::vector<int32_t> MouseMessages(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return {0x201, 0x202};
    case QSystemTrayIcon::DoubleClick:
      return {0x203, 0x202};
    case QSystemTrayIcon::Context:
      return {0x204, 0x205};
    case QSystemTrayIcon::MiddleClick:
      return {0x207, 0x208};
    case QSystemTrayIcon::Unknown:
      break;
  }
  return {};
}

// Qt's own docked icon widget; its pointer moves reach the window as the
// move message a hovered icon sends.
class HoverWatch : public QObject {
 public:
  explicit HoverWatch(std::function<void(const QRect&)> hovered) : hovered_(std::move(hovered)) {}

  // Installed on the application, this sees the events of its other objects too, so the cheap type
  // test comes first. The result is false throughout, which lets the event go on to its receiver.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
        watched->objectName() == QLatin1String("QSystemTrayIconSys")) {
      auto* widget = static_cast<QWidget*>(watched);
      // The global rectangle is what links Qt's widget to an entry: Hovered compares it with each
      // tray icon's geometry.
      hovered_(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    }
    return false;
  }

 private:
  std::function<void(const QRect&)> hovered_;
};

constexpr int32_t kWmMouseMove = 0x200;

// Notify's failure path: the answer is 0 and the reason stays in the last error.
int32_t Fail(uint32_t error) {
  SetNativeLastError(error);
  return 0;
}

}  // namespace

ShellNotifyArea& ShellNotifyArea::Instance() {
  static ShellNotifyArea area;
  return area;
}

ShellNotifyArea::~ShellNotifyArea() {
  // Past the application's end the icons can no longer be destroyed safely.
  if (!QCoreApplication::instance()) {
    for (auto& [key, entry] : entries_) (void)entry.tray.release();
    (void)hover_watch_.release();
  }
}

void ShellNotifyArea::Attach(QtFormRuntime* runtime) {
  if (runtime_ != runtime) Clear();
  runtime_ = runtime;
}

void ShellNotifyArea::Detach(const QtFormRuntime* runtime) {
  // A runtime that shuts down after another was attached must not take the newer one's icons with
  // it.
  if (runtime_ != runtime) return;
  Clear();
  runtime_ = nullptr;
}

void ShellNotifyArea::Clear() {
  hover_watch_.reset();
  entries_.clear();
}

void ShellNotifyArea::WatchHover() {
  if (hover_watch_ || !QCoreApplication::instance()) return;
  hover_watch_ = std::make_unique<HoverWatch>([this](const QRect& at) { Hovered(at); });
  QCoreApplication::instance()->installEventFilter(hover_watch_.get());
}

void ShellNotifyArea::Hovered(const QRect& global_geometry) {
  if (!runtime_) return;
  for (const auto& [key, entry] : entries_) {
    // An entry whose callback message was never set has nothing to post.
    if (entry.callback_message && entry.tray->geometry() == global_geometry) {
      runtime_->PostWindowMessage(key.first, *entry.callback_message, key.second, kWmMouseMove);
    }
  }
}

// The pointers stay owned by the entries and are valid until the entry is deleted or cleared.
std::vector<QSystemTrayIcon*> ShellNotifyArea::icons() const {
  std::vector<QSystemTrayIcon*> out;
  for (const auto& [key, entry] : entries_) out.push_back(entry.tray.get());
  return out;
}

int32_t ShellNotifyArea::Notify(std::span<const NativeArg> args) {
  if (args.size() != 2 || args[0].kind != NativeArg::Kind::Int32 ||
      args[1].kind != NativeArg::Kind::Buffer) {
    return Fail(kErrorInvalidParameter);
  }
  const int32_t message = args[0].value;
  const std::span<const uint8_t> record = args[1].buffer;
  // The size test runs first so that the size field can be read. A longer buffer passes if its
  // first field says 88; a 100-byte buffer that says 100 is refused.
  if (record.size() < kRecordSize || GetInt32LE(record, 0) != static_cast<int32_t>(kRecordSize)) {
    return Fail(kErrorInvalidParameter);
  }
  if (message != kNimAdd && message != kNimModify && message != kNimDelete) {
    return Fail(kErrorInvalidParameter);
  }
  // Apply uses the runtime without a test of its own and relies on this one.
  if (!runtime_) return Fail(kErrorNotSupported);

  const Key key{GetInt32LE(record, kWindowOffset), GetInt32LE(record, kIdOffset)};
  auto it = entries_.find(key);
  if (message == kNimDelete) {
    if (it == entries_.end()) return Fail(kErrorNotFound);
    entries_.erase(it);
    // With no icons left there is nothing to hover. Destroying the filter also uninstalls it, and
    // the next add installs a new one.
    if (entries_.empty()) hover_watch_.reset();
    return 1;
  }
  if (message == kNimModify && it == entries_.end()) return Fail(kErrorNotFound);
  if (message == kNimAdd && it != entries_.end()) return Fail(kErrorAlreadyExists);
  // Deletion has already returned by here, so an icon can be removed even when the tray is gone.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return Fail(kErrorNotSupported);

  if (message == kNimAdd) {
    if (!runtime_->WidgetForHandle(key.first)) return Fail(kErrorInvalidWindowHandle);
    Entry entry;
    entry.tray = std::make_unique<QSystemTrayIcon>();
    // The handler holds the key, not the entry, so Deliver looks the entry up again and does
    // nothing if it has gone.
    QObject::connect(
        entry.tray.get(), &QSystemTrayIcon::activated,
        [this, key](QSystemTrayIcon::ActivationReason reason) { Deliver(key, reason); });
    it = entries_.emplace(key, std::move(entry)).first;
    WatchHover();
  }
  // An add without an icon still succeeds; the entry waits unseen until a later modify supplies
  // one.
  Apply(it->second, record);
  return 1;
}

void ShellNotifyArea::Apply(Entry& entry, std::span<const uint8_t> record) {
  const int32_t flags = GetInt32LE(record, kFlagsOffset);
  QSystemTrayIcon& tray = *entry.tray;
  // A field whose flag is clear keeps its earlier value: flags 5 (1 + 4) set the message and the
  // tip and leave the icon alone.
  if (flags & kNifMessage) {
    entry.callback_message = static_cast<uint32_t>(GetInt32LE(record, kCallbackOffset));
  }
  if (flags & kNifIcon) tray.setIcon(runtime_->IconForHandle(GetInt32LE(record, kIconOffset)));
  if (flags & kNifTip) {
    // The field keeps room for its terminator: 63 bytes at most.
    const auto* tip = reinterpret_cast<const char*>(record.data() + kTipOffset);
    const size_t length = std::find(tip, tip + kTipBytes - 1, '\0') - tip;
    tray.setToolTip(ToQString(FromAnsi(std::string_view(tip, length))));
  }
  // Qt shows nothing without an icon; the icon appears once one is given.
  if (!tray.icon().isNull()) tray.show();
}

void ShellNotifyArea::Deliver(const Key& key, QSystemTrayIcon::ActivationReason reason) {
  auto it = entries_.find(key);
  if (!runtime_ || it == entries_.end() || !it->second.callback_message) return;
  // A context click posts 0x204 and then 0x205; an unknown reason gives an empty list and posts
  // nothing.
  for (int32_t mouse : MouseMessages(reason)) {
    runtime_->PostWindowMessage(key.first, *it->second.callback_message, key.second, mouse);
  }
}

}  // namespace olmervane::platform
