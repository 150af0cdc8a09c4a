/*
 * Starts Qt, builds the runtime from MakeProgram's result and returns Run's result as the exit
 * code.
 */
#include <QApplication>

#include "main_window/program.h"
#include "platform/qt/gui_session.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/standard_controls.h"

int main(int argc, char** argv) {
  // Declared before the runtime, so it is destroyed after it.
  auto app = olmervane::platform::StartGuiApplication(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Olmervane"));
  olmervane::platform::QtFormRuntime runtime(olmervane::MakeProgram());
  olmervane::platform::RegisterStandardControls(runtime);
  return runtime.Run();
}
