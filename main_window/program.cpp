/*
 * Assembles the program definition that the runtime works from: two forms, the start-up form's
 * name and a table from handler names to functions. The forms' data refers to handlers only by
 * name, and this table ties those names to code.
 */
#include "main_window/program.h"

#include "about_window/about_window.h"
#include "about_window/form2.h"
#include "main_window/about_exit.h"
#include "main_window/form1.h"
#include "main_window/main_window.h"
#include "main_window/playback.h"
#include "main_window/web_links.h"

namespace olmervane {

platform::ProgramDefinition MakeProgram() {
  platform::ProgramDefinition program;
  // Has to equal one of the keys under which the forms are added below.
  program.start_up_form = "Form1";
  program.forms.emplace("Form1", MakeForm1());
  program.forms.emplace("Form2", MakeForm2());
  // Each key repeats the string used in a form's data, such as load_handler in MakeForm1, so
  // rename both together.
  program.handlers.emplace("LoadMainWindow", &LoadMainWindow);
  program.handlers.emplace("PlaySelected", &PlaySelected);
  program.handlers.emplace("PausePlayback", &PausePlayback);
  program.handlers.emplace("StopPlayback", &StopPlayback);
  program.handlers.emplace("OpenOfficialSite", &OpenOfficialSite);
  program.handlers.emplace("OpenLibrarySite", &OpenLibrarySite);
  program.handlers.emplace("OpenSeminarySite", &OpenSeminarySite);
  program.handlers.emplace("ShowAbout", &ShowAbout);
  program.handlers.emplace("FarewellAndEnd", &FarewellAndEnd);
  program.handlers.emplace("LoadAboutWindow", &LoadAboutWindow);
  program.handlers.emplace("OpenOfficialSiteFromAbout", &OpenOfficialSiteFromAbout);
  return program;
}

}  // namespace olmervane
