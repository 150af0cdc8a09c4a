#pragma once

#include <QLabel>
#include <QSlider>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <cstdint>

#include "platform/player/panel_icons.h"
#include "platform/player/player_machine.h"

namespace olmervane::platform {

// The words the panel shows for a state, in Arabic.
QString PlayerStatusText(const PlayerStatus& status);
// "m:ss" or "h:mm:ss".
QString FormatPlayTime(int64_t ms);

struct PanelProgress {
  int64_t position_ms = -1;
  int64_t duration_ms = -1;
  bool seekable = false;
};

// What sits at the control's place: it shows the state it is given and
// emits what the user asks for; it decides nothing.
class PlayerPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerPanel(QWidget* parent = nullptr);

  void Show(const PlayerStatus& status, const PanelProgress& progress);
  void SetVolume(int percent);

  // The whole status, as assistive technology reads it.
  QString status_text() const { return status_text_; }
  QToolButton* play_button() const { return play_; }
  QToolButton* stop_button() const { return stop_; }
  QSlider* position_slider() const { return position_; }
  QSlider* volume_slider() const { return volume_; }
  QLabel* time_label() const { return time_; }

 signals:
  void playRequested();
  void pauseRequested();
  void stopRequested();
  void seekRequested(qint64 position_ms);
  void volumeChanged(int percent);

 private:
  void ShowPlayButton(bool pause);
  void SetSeekable(bool seekable);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ElideStatus();
  void resizeEvent(QResizeEvent* event) override;

  PanelIcons icons_;
  QToolButton* play_;
  QToolButton* stop_;
  QLabel* status_;
  QSlider* volume_;
  QSlider* position_;
  QLabel* time_;
  QString status_text_;
  bool play_is_pause_ = false;
  bool seekable_ = false;
};

}  // namespace olmervane::platform
