#include "platform/qt/skin_kit.h"

#include <QFile>
#include <QFontMetrics>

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
  QFont font = ToQFont(state_.font);
  const QRect box = contentsRect();
  for (qreal size = font.pointSizeF(); size >= 6.0; size -= 0.25) {
    font.setPointSizeF(size);
    if (QFontMetrics(font).horizontalAdvance(text()) <= box.width()) {
      setWordWrap(false);
      setFont(font);
      return;
    }
  }
  setWordWrap(true);
  setFont(font);
}

}  // namespace olmervane::platform
