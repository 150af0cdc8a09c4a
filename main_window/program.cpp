#include "main_window/program.h"

#include "main_window/form1.h"
#include "main_window/main_window.h"

namespace olmervane {

platform::ProgramDefinition MakeProgram() {
  platform::ProgramDefinition program;
  program.start_up_form = "Form1";
  program.forms.emplace("Form1", MakeForm1());
  program.handlers.emplace("LoadMainWindow", &LoadMainWindow);
  return program;
}

}  // namespace olmervane
