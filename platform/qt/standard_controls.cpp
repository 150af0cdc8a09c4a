#include "platform/qt/standard_controls.h"

#include <QFrame>

#include "platform/qt/qt_runtime.h"
#include "platform/qt/shell_functions.h"
#include "platform/qt/skin_kit.h"
#include "platform/runtime_error.h"

namespace olmervane::platform {
namespace {

class NoMembers : public Dispatch {
 public:
  Variant Invoke(DispId, InvokeKind, std::span<const Variant>) override {
    throw RuntimeError(kErrNotSupported);
  }
};

}  // namespace

void RegisterStandardControls(QtFormRuntime& runtime) {
  runtime.RegisterHostedClass(kSkinClass, MakeSkinFactory());
  runtime.RegisterHostedClass(kSkinLabelClass, MakeSkinLabelFactory());
  runtime.RegisterHostedClass("RealAudioObjectsCtl.RealAudio", [](const HostedControlContext& c) {
    auto* panel = new QFrame(c.parent);
    panel->setFrameShape(QFrame::StyledPanel);
    return HostedControlInstance{std::make_shared<NoMembers>(), panel};
  });
  RegisterShellFunctions(runtime);
}

}  // namespace olmervane::platform
