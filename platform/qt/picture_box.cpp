/*
 * Paints a picture scaled to fit and turns a left press and release inside the box into one
 * clicked signal. The mouse handlers share click_pending_: a press sets it, a double click clears
 * it, and a release emits only while it is set. Whether anything is connected to clicked decides
 * the role a screen reader sees, and the accessible press action emits that signal directly,
 * without the mouse handlers.
 */
#include "platform/qt/picture_box.h"

#include <QAccessibleWidget>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace olmervane::platform {
namespace {

// A picture that answers clicks is a button to a screen reader; one that
// doesn't is a graphic.
class AccessiblePictureBox : public QAccessibleWidget {
 public:
  explicit AccessiblePictureBox(PictureBox* box) : QAccessibleWidget(box) {}

  QAccessible::Role role() const override {
    return box()->isClickable() ? QAccessible::Button : QAccessible::Graphic;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (box()->isClickable()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& name) override {
    if (name == pressAction() && box()->isClickable())
      emit box()->clicked();
    else
      QAccessibleWidget::doAction(name);
  }

 private:
  PictureBox* box() const { return static_cast<PictureBox*>(widget()); }
};

// Qt asks the installed factories in turn, so null passes the object on to the next one.
QAccessibleInterface* MakeAccessible(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String(PictureBox::staticMetaObject.className()) && object &&
      object->isWidgetType())
    return new AccessiblePictureBox(static_cast<PictureBox*>(object));
  return nullptr;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
  (void)installed;
  setFocusPolicy(Qt::StrongFocus);
}

bool PictureBox::isClickable() const {
  return isSignalConnected(QMetaMethod::fromSignal(&PictureBox::clicked));
}

void PictureBox::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!picture_.isNull()) {
    const QSize size = picture_.size().scaled(this->size(), Qt::KeepAspectRatio);
    // Centres what is left over: a 200x100 picture in a 100x100 box becomes 100x50, drawn at (0,
    // 25).
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture_);
  }
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) click_pending_ = true;
  QWidget::mousePressEvent(event);
}

// QWidget's own handler must not be called here: it forwards to mousePressEvent, which would set
// the flag again.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // Its release is the end of a double click, which nothing binds.
  if (event->button() == Qt::LeftButton) click_pending_ = false;
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !click_pending_) return;
  // Cleared before the signal, so a handler that runs its own event loop starts with no click
  // pending. A release outside the box drops the click.
  click_pending_ = false;
  if (rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace olmervane::platform
