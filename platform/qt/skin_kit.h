#pragma once

#include <QLabel>
#include <QString>

#include "platform/qt/hosted_control.h"
#include "platform/skin_label_state.h"

namespace olmervane::platform {

// The skin object's member that skins the window with the given handle.
inline constexpr DispId kSkinApplyDispId = 0x60020006;

inline constexpr const char* kSkinClass = "ACTIVESKINLibCtl.Skin";
inline constexpr const char* kSkinLabelClass = "ACTIVESKINLibCtl.SkinLabel";

// The skin object: invisible at run time; its stored state names the skin's
// style sheet among the program's resources.
HostedControlFactory MakeSkinFactory();
// The skinned label: a static text in its saved font.
HostedControlFactory MakeSkinLabelFactory();

// Draws the caption in its font, right to left, shrinking the font (and
// then wrapping) only when the caption would not fit its box.
class SkinLabel : public QLabel {
  Q_OBJECT
 public:
  SkinLabel(const SkinLabelState& state, QWidget* parent);
  const SkinLabelState& state() const { return state_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitText();
  SkinLabelState state_;
  int fitted_width_ = -1;  // the box and text the font was last fitted to
  QString fitted_text_;
};

// The style sheet a skin's stored state names.
QString LoadSkinStyleSheet(std::span<const uint8_t> stored_state);

}  // namespace olmervane::platform
