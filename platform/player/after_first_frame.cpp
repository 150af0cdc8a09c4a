#include "platform/player/after_first_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace olmervane::platform {
namespace {

// Owned by the widget. Waits for its Show, then for its window's first
// Expose, which Qt answers by painting the window at once; the task follows
// from the event loop, after that frame.
class FirstFrameWatch : public QObject {
 public:
  FirstFrameWatch(QWidget* widget, std::function<void()> task)
      : QObject(widget), widget_(widget), task_(std::move(task)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Show && !window_) {
      window_ = widget_->window()->windowHandle();
      if (window_) {
        window_->installEventFilter(this);
        if (window_->isExposed()) Finish();
      }
    } else if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
      Finish();
    }
    return false;
  }

 private:
  void Finish() {
    widget_->removeEventFilter(this);
    if (window_) window_->removeEventFilter(this);
    QTimer::singleShot(0, widget_, std::move(task_));
    deleteLater();
  }

  QWidget* widget_;
  QPointer<QWindow> window_;
  std::function<void()> task_;
};

}  // namespace

void AfterFirstFrame(QWidget* widget, std::function<void()> task) {
  new FirstFrameWatch(widget, std::move(task));
}

}  // namespace olmervane::platform
