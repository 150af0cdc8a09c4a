/*
 * Binds the hosted class names to the factories that build their controls, and sets up the shell
 * functions for the same runtime in the one call.
 */
#include "platform/qt/standard_controls.h"

#include "platform/player/player_control.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/shell_functions.h"
#include "platform/qt/skin_kit.h"

namespace olmervane::platform {

void RegisterStandardControls(QtFormRuntime& runtime) {
  runtime.RegisterHostedClass(kSkinClass, MakeSkinFactory());
  runtime.RegisterHostedClass(kSkinLabelClass, MakeSkinLabelFactory());
  runtime.RegisterHostedClass(kPlayerControlClassName, MakePlayerControlFactory());
  RegisterShellFunctions(runtime);
}

}  // namespace olmervane::platform
