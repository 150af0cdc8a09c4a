/*
 * Lays out the player's controls, and turns a PlayerStatus and PanelProgress into Arabic text,
 * button icons and slider positions. State comes in through Show, while clicks, keys and drags go
 * out as signals for the owner to act on. Show leaves its decisions in play_is_pause_ and
 * seekable_, which the signal handlers read when the listener acts. Show and SetVolume block a
 * slider's signals while they set it, so their changes don't pass for the listener's.
 */
#include "platform/player/player_panel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QStyle>

#include "platform/player/panel_icons.h"

namespace olmervane::platform {

// Part seconds are dropped, not rounded: 3,725,900 ms is 3725 s and gives "1:02:05", while 65,000
// ms gives "1:05". A negative time counts as zero.
QString FormatPlayTime(int64_t ms) {
  if (ms < 0) ms = 0;
  const int64_t total = ms / 1000;
  const int64_t h = total / 3600, m = total / 60 % 60, s = total % 60;
  if (h > 0)
    return QStringLiteral("%1:%2:%3")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

// Phases that break out of the switch can have the entry count added at the end, such as 2 of 3;
// those that return inside it never do.
QString PlayerStatusText(const PlayerStatus& status) {
  QString text;
  switch (status.phase) {
    case PlayerPhase::kIdle:
      return QString::fromUtf8(u8"جاهز للتشغيل");
    case PlayerPhase::kContacting:
      text = QString::fromUtf8(u8"جارٍ الاتصال بالخادم…");
      break;
    case PlayerPhase::kBuffering:
      text = QString::fromUtf8(u8"جارٍ التحميل… %1٪").arg(status.percent);
      break;
    case PlayerPhase::kPlaying:
      text = QString::fromUtf8(u8"جارٍ التشغيل");
      break;
    case PlayerPhase::kPaused:
      text = QString::fromUtf8(u8"متوقف مؤقتًا");
      break;
    case PlayerPhase::kStopped:
      return QString::fromUtf8(u8"متوقف");
    case PlayerPhase::kFinished:
      return QString::fromUtf8(u8"انتهى التشغيل");
    case PlayerPhase::kError:
      switch (status.error) {
        case PlayerError::kNone:
        case PlayerError::kServerError:
          return QString::fromUtf8(u8"رفض الخادم الطلب");
        case PlayerError::kNoAddress:
          return QString::fromUtf8(u8"لم يُحدَّد عنوان التسجيل");
        case PlayerError::kRefusedAddress:
          return QString::fromUtf8(u8"عنوان مرفوض: ليس بثًّا من الشبكة");
        case PlayerError::kUnreachable:
          return QString::fromUtf8(u8"تعذّر الوصول إلى الخادم");
        case PlayerError::kNotFound:
          return QString::fromUtf8(u8"التسجيل غير موجود (404)");
        case PlayerError::kTooManyRedirects:
          return QString::fromUtf8(u8"أعاد الخادم التوجيه مرات كثيرة");
        case PlayerError::kInvalidMetafile:
          return QString::fromUtf8(u8"ملف التشغيل المستلم غير صالح");
        case PlayerError::kUnsupportedStream:
          return QString::fromUtf8(u8"صيغة البث غير مدعومة");
        case PlayerError::kConnectionLost:
          return QString::fromUtf8(u8"انقطع الاتصال بالخادم");
        case PlayerError::kTimedOut:
          return QString::fromUtf8(u8"انتهت مهلة الاتصال بالخادم");
        case PlayerError::kEngineUnavailable:
          return QString::fromUtf8(u8"محرك الصوت غير متاح");
        case PlayerError::kNoSoundOutput:
          return QString::fromUtf8(u8"لا يوجد جهاز لإخراج الصوت");
        case PlayerError::kDiskFault:
          return QString::fromUtf8(u8"تعذّرت الكتابة على القرص");
      }
      // Reached only by a value outside the cases above. Having no default label lets compilers
      // warn when an enumerator is added without its text.
      return QString::fromUtf8(u8"خطأ في التشغيل");
  }
  // Which line of a metafile with several plays.
  if (status.entries > 1 && status.entry > 0)
    text += QString::fromUtf8(u8" (%1 من %2)").arg(status.entry).arg(status.entries);
  return text;
}

PlayerPanel::PlayerPanel(QWidget* parent) : QWidget(parent), icons_(LoadPanelIcons(*this)) {
  // Mirrors the rows, so the widget added first stands at the right, and makes the horizontal
  // sliders grow from right to left.
  setLayoutDirection(Qt::RightToLeft);
  setAccessibleName(QString::fromUtf8(u8"مشغل التسجيلات"));

  play_ = new QToolButton(this);
  stop_ = new QToolButton(this);
  stop_->setIcon(icons_.stop);
  stop_->setAccessibleName(QString::fromUtf8(u8"إيقاف"));
  stop_->setToolTip(stop_->accessibleName());
  for (QToolButton* b : {play_, stop_}) {
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(24, 24);
  }
  // Needed for the first icon and name: the Show call at the end touches the button only when
  // play_is_pause_ changes, and it starts out false.
  ShowPlayButton(false);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setTextFormat(Qt::PlainText);
  status_->setMinimumWidth(60);
  // With its width hint ignored, a long status can't widen the panel; the label takes what room is
  // left and ElideStatus cuts the text to it.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_->setAccessibleDescription(QString::fromUtf8(u8"حالة المشغل"));

  volume_ = new QSlider(Qt::Horizontal, this);
  volume_->setRange(0, 100);
  volume_->setSingleStep(5);
  volume_->setPageStep(20);
  volume_->setFixedWidth(56);
  volume_->setFocusPolicy(Qt::StrongFocus);
  volume_->setAccessibleName(QString::fromUtf8(u8"مستوى الصوت"));
  volume_->setToolTip(volume_->accessibleName());

  position_ = new QSlider(Qt::Horizontal, this);
  // Without a known duration there is nowhere to seek to, so the bar starts empty and off until
  // Show gives it a range.
  position_->setRange(0, 0);
  position_->setEnabled(false);
  position_->setFocusPolicy(Qt::StrongFocus);
  position_->setAccessibleName(QString::fromUtf8(u8"موضع التشغيل"));
  // Times read left to right whatever the panel's direction.
  time_ = new QLabel(this);
  time_->setLayoutDirection(Qt::LeftToRight);
  time_->setTextFormat(Qt::PlainText);
  time_->setAccessibleDescription(QString::fromUtf8(u8"الوقت المنقضي والمدة"));

  auto* speaker = new QLabel(this);
  speaker->setPixmap(icons_.volume.pixmap(14, 14));
  speaker->setBuddy(volume_);

  // Top: the buttons and the status, which gets the whole rest of the
  // width; bottom: where the recording is, and the volume.
  auto* top = new QHBoxLayout;
  top->setSpacing(2);
  top->addWidget(play_);
  top->addWidget(stop_);
  top->addSpacing(4);
  top->addWidget(status_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(4);
  bottom->addWidget(position_, 1);
  bottom->addWidget(time_);
  bottom->addSpacing(4);
  bottom->addWidget(speaker);
  bottom->addWidget(volume_);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(4, 2, 4, 2);
  rows->setSpacing(2);
  rows->addLayout(top);
  rows->addLayout(bottom);

  // Tab goes the way the eye does: buttons, then where it is, then volume.
  setTabOrder(play_, stop_);
  setTabOrder(stop_, position_);
  setTabOrder(position_, volume_);

  connect(play_, &QToolButton::clicked, this, [this] {
    // Read at the click, so one connection serves both meanings of the button.
    if (play_is_pause_)
      emit pauseRequested();
    else
      emit playRequested();
  });
  connect(stop_, &QToolButton::clicked, this, &PlayerPanel::stopRequested);
  connect(volume_, &QSlider::valueChanged, this, &PlayerPanel::volumeChanged);
  // Keys and clicks on the groove seek at once; a drag seeks when let go.
  connect(position_, &QSlider::actionTriggered, this, [this](int action) {
    if (!seekable_) {
      // When actionTriggered is emitted the slider position has already moved but value() still
      // holds the old place, so copying it back undoes the key or click.
      position_->setSliderPosition(position_->value());  // inert: stays put
      return;
    }
    // SliderMove arrives repeatedly during a drag, and seeking on each would flood the stream with
    // jumps; the sliderReleased handler below sends the final place.
    if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
      emit seekRequested(position_->sliderPosition());
  });
  connect(position_, &QSlider::sliderReleased, this, [this] {
    // Checked again here because a Show during the drag may have made the stream unseekable.
    if (seekable_) emit seekRequested(position_->sliderPosition());
  });
  // Lets eventFilter see the bar lose focus, which is when a postponed switch-off takes place.
  position_->installEventFilter(this);

  // Has to come last, since Show writes to the labels, the button and the position bar made above.
  Show(PlayerStatus{}, PanelProgress{});
}

// The flag, icon, name and tool tip change together, so what the button says matches the signal
// its click sends.
void PlayerPanel::ShowPlayButton(bool pause) {
  play_is_pause_ = pause;
  play_->setIcon(pause ? icons_.pause : icons_.play);
  play_->setAccessibleName(pause ? QString::fromUtf8(u8"إيقاف مؤقت")
                                 : QString::fromUtf8(u8"تشغيل"));
  play_->setToolTip(play_->accessibleName());
}

// Cut with an ellipsis rather than clipped mid-word when a larger font
// leaves too little room; the whole text stays in the tool tip.
void PlayerPanel::ElideStatus() {
  // A label not yet laid out can have no width; it then gets the whole text, which a later resize
  // cuts. Cutting starts from status_text_ each time, so a wider panel brings words back.
  const int width = status_->contentsRect().width();
  const QString shown = width > 0
                            ? status_->fontMetrics().elidedText(status_text_, Qt::ElideRight, width)
                            : status_text_;
  if (status_->text() != shown) status_->setText(shown);
}

void PlayerPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ElideStatus();
}

void PlayerPanel::SetVolume(int percent) {
  // Otherwise setValue would emit volumeChanged and the owner would take its own setting for a
  // request.
  const QSignalBlocker block(volume_);
  volume_->setValue(percent);
}

void PlayerPanel::Show(const PlayerStatus& status, const PanelProgress& progress) {
  const QString text = PlayerStatusText(status);
  // An unchanged status is left alone, so repeated calls don't set the tool tip and accessible
  // name again.
  if (status_text_ != text) {
    status_text_ = text;
    status_->setToolTip(text);
    status_->setAccessibleName(text);
    ElideStatus();
  }
  // A stream still being contacted isn't active, so the button offers play during that phase.
  const bool active =
      status.phase == PlayerPhase::kPlaying || status.phase == PlayerPhase::kBuffering;
  if (active != play_is_pause_) ShowPlayButton(active);

  const bool shows_time = status.phase == PlayerPhase::kPlaying ||
                          status.phase == PlayerPhase::kPaused ||
                          status.phase == PlayerPhase::kBuffering;
  // In the other phases any progress passed in is ignored, which empties the time and the bar; -1
  // stands for an unknown duration.
  const int64_t duration = shows_time ? progress.duration_ms : -1;
  const int64_t position = shows_time ? std::max<int64_t>(0, progress.position_ms) : 0;
  QString time;
  QString spoken;
  // An unknown position leaves the time blank even if the duration is known. At 65,000 of 180,000
  // ms it reads "1:05 / 3:00"; without a duration, just "1:05".
  if (shows_time && progress.position_ms >= 0) {
    time = FormatPlayTime(position);
    spoken = QString::fromUtf8(u8"الوقت المنقضي %1").arg(time);
    if (duration > 0) {
      time += QStringLiteral(" / ") + FormatPlayTime(duration);
      spoken += QString::fromUtf8(u8" من %1").arg(FormatPlayTime(duration));
    }
  }
  // On the first call both texts are empty, and only the second test gets the label its accessible
  // name.
  if (time_->text() != time || time_->accessibleName().isEmpty()) {
    time_->setText(time);
    time_->setAccessibleName(spoken.isEmpty() ? QString::fromUtf8(u8"الوقت المنقضي") : spoken);
  }
  // During a drag the bar is left alone, or the handle would jump from under the pointer.
  if (!position_->isSliderDown()) {
    const QSignalBlocker block(position_);
    // The bar counts in milliseconds, so the steps below are 5 and 30 seconds, and its position
    // goes into seekRequested unconverted.
    position_->setRange(0, duration > 0 ? static_cast<int>(duration) : 0);
    position_->setSingleStep(5'000);
    position_->setPageStep(30'000);
    position_->setValue(duration > 0 ? static_cast<int>(std::min(position, duration)) : 0);
  }
  SetSeekable(progress.seekable && duration > 0 && shows_time);
}

// Turning off the bar that has the keyboard would throw the focus to the
// next control, where the listener's next key would change something else.
// It stays where it is, inert, and goes off once the focus leaves it.
void PlayerPanel::SetSeekable(bool seekable) {
  const QString hint =
      seekable ? QString() : QString::fromUtf8(u8"لا يمكن الانتقال داخل هذا التسجيل");
  if (position_->accessibleDescription() != hint) {
    position_->setAccessibleDescription(hint);
    position_->setToolTip(hint);
  }
  // Set even when the bar stays enabled for the sake of the focus, as this flag is what makes its
  // handlers inert.
  seekable_ = seekable;
  if (seekable || !position_->hasFocus()) position_->setEnabled(seekable);
}

bool PlayerPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == position_ && event->type() == QEvent::FocusOut && !seekable_)
    position_->setEnabled(false);
  // The event is passed on, so the slider still handles its own loss of focus.
  return QWidget::eventFilter(watched, event);
}

}  // namespace olmervane::platform
