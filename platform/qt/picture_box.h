#pragma once

#include <QPixmap>
#include <QWidget>

namespace olmervane::platform {

// A picture box: shows its picture scaled into the box, keeping its shape,
// and reports clicks. The second press of a double click is a double
// click, not a click; keys are no clicks. Assistive technology can press it.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  void setPicture(const QPixmap& picture);
  const QPixmap& picture() const { return picture_; }
  bool isClickable() const;  // something listens to its clicks

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
  bool click_pending_ = false;  // a single press of the left button is down
};

}  // namespace olmervane::platform
