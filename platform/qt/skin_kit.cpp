#include "platform/qt/skin_kit.h"

#include <QFile>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_text.h"
#include "platform/runtime_error.h"

namespace olmervane::platform {
namespace {

class SkinObject : public Dispatch {
 public:
  SkinObject(QtFormRuntime* runtime, QString style_sheet)
      : runtime_(runtime), style_sheet_(std::move(style_sheet)) {}

  Variant Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) override {
    if (id != kSkinApplyDispId || kind != InvokeKind::Method) throw RuntimeError(kErrNotSupported);
    if (args.size() != 1 || args[0].type != VarType::I4) throw RuntimeError(kErrTypeMismatch);
    QWidget* window = runtime_->WidgetForHandle(args[0].i4);
    if (!window) throw RuntimeError(kErrInvalidCall);
    // A control whose data gives its background colour keeps it under the
    // skin: the runtime put that colour in its palette, which a style sheet
    // would otherwise replace.
    QString sheet = style_sheet_;
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (!child->property("olmervaneBackColour").toBool() || child->objectName().isEmpty())
        continue;
      sheet += QStringLiteral("\n*#%1 { background-color: %2; }")
                   .arg(child->objectName(), child->palette().color(QPalette::Base).name());
    }
    window->setStyleSheet(sheet);
    window->setProperty("olmervaneSkinned", true);
    return {};
  }

 private:
  QtFormRuntime* runtime_;
  QString style_sheet_;
};

// The skinned label offers no member the program may call.
class SkinLabelObject : public Dispatch {
 public:
  Variant Invoke(DispId, InvokeKind, std::span<const Variant>) override {
    throw RuntimeError(kErrNotSupported);
  }
};

}  // namespace

QString LoadSkinStyleSheet(std::span<const uint8_t> stored_state) {
  const QString name = QString::fromLatin1(reinterpret_cast<const char*>(stored_state.data()),
                                           static_cast<qsizetype>(stored_state.size()));
  QFile file(QStringLiteral(":/olmervane/skins/") + name);
  if (name.isEmpty() || name.contains('/') || !file.open(QIODevice::ReadOnly)) {
    throw RuntimeError(kErrInvalidCall, "The skin data names no skin of this program");
  }
  return QString::fromUtf8(file.readAll());
}

HostedControlFactory MakeSkinFactory() {
  return [](const HostedControlContext& context) {
    return HostedControlInstance{
        std::make_shared<SkinObject>(context.runtime, LoadSkinStyleSheet(context.stored_state)),
        nullptr};
  };
}

HostedControlFactory MakeSkinLabelFactory() {
  return [](const HostedControlContext& context) {
    SkinLabelState state;
    try {
      state = DecodeSkinLabelState(context.stored_state);
    } catch (const std::invalid_argument& e) {
      throw RuntimeError(kErrInvalidCall, e.what());
    }
    return HostedControlInstance{std::make_shared<SkinLabelObject>(),
                                 new SkinLabel(state, context.parent)};
  };
}

SkinLabel::SkinLabel(const SkinLabelState& state, QWidget* parent) : QLabel(parent), state_(state) {
  setText(ToQString(state_.caption));
  setTextFormat(Qt::PlainText);
  setLayoutDirection(Qt::RightToLeft);
  setAlignment(Qt::AlignCenter);
  setFont(ToQFont(state_.font));
  setProperty("olmervaneHeading", state_.flag != 0);
}

void SkinLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  FitText();
}

void SkinLabel::FitText() {
  // Each size tried loads a font of its own, so try as few as will do.
  const int width = contentsRect().width();
  if (width == fitted_width_ && text() == fitted_text_) return;
  fitted_width_ = width;
  fitted_text_ = text();
  QFont font = ToQFont(state_.font);
  const qreal saved = font.pointSizeF();
  // The sizes, from the saved one down to 6 pt in quarter points: the
  // largest that fits wins; when none does, the smallest wraps.
  const int last = saved >= 6.0 ? static_cast<int>(std::floor((saved - 6.0) / 0.25 + 1e-9)) : -1;
  auto size_at = [saved](int k) { return saved - 0.25 * k; };
  auto advance_at = [&](int k) {
    font.setPointSizeF(size_at(k));
    return QFontMetrics(font).horizontalAdvance(fitted_text_);
  };
  auto fits = [&](int k) { return advance_at(k) <= width; };
  if (last < 0) {
    setWordWrap(true);
    setFont(font);
    return;
  }
  const int full = advance_at(0);
  if (full <= width) {
    setWordWrap(false);
    setFont(font);
    return;
  }
  // The advance grows about in step with the size: start at the size that
  // would just fit, then step to the first one that does.
  int k = std::clamp(
      static_cast<int>(std::ceil((saved - saved * std::max(width, 0) / full) / 0.25 - 1e-9)), 1,
      last);
  if (fits(k)) {
    while (k > 1 && fits(k - 1)) --k;
  } else {
    while (k < last && !fits(k + 1)) ++k;
    ++k;
  }
  if (k <= last) {
    font.setPointSizeF(size_at(k));
    setWordWrap(false);
  } else {
    font.setPointSizeF(size_at(last));
    setWordWrap(true);
  }
  setFont(font);
}

}  // namespace olmervane::platform
