#pragma once

#include <QPixmap>
#include <QWidget>

namespace olmervane::platform {

// A picture box: shows its picture scaled into the box, keeping its shape,
// and reports clicks (by mouse, or Space/Enter when it has the focus).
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
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace olmervane::platform
