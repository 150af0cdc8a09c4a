/*
 * Builds the About window as plain data and creates no window itself. The handlers are strings
 * that match function names in about_window.h, so a rename must reach both places. Captions of the
 * labels come from the constants in form2.h, and a local helper fills in what those labels share.
 */
#include "about_window/form2.h"

#include "main_window/control_rows.h"

namespace olmervane {

using platform::ControlKind;
using platform::FormData;

FormData MakeForm2() {
  FormData form;
  form.name = "Form2";
  form.caption = u"حول البرنامج";
  form.icon = kProgramPicture;
  form.client_width = 3975;
  form.client_height = 2550;
  form.start_up_position = platform::kStartUpCentreScreen;
  form.max_button = false;
  form.load_handler = "LoadAboutWindow";

  auto frame = Frame("Frame2", "Form2", {1800, 0, 2055, 2415}, 1);
  frame.fore_colour = 0x00004000;  // dark green
  // The picture ends at 120 + 1575 = 1695, just left of the frame, which starts at 1800.
  auto picture = Row("Pictuer1", ControlKind::PictureBox, "Form2", {120, 120, 1575, 2295}, 0);
  picture.picture = kProgramPicture;
  picture.mouse_pointer = platform::MousePointer::ArrowQuestion;
  picture.click_handler = "OpenOfficialSiteFromAbout";
  picture.accessible_name = u"برنامج Olmervane";  // the program's emblem

  const platform::FontData font{u"MS Sans Serif", 8.25, kArabicCharset, 400};
  // Places count from the frame's corner, not the window's: SkinLabel8 ends at 120 + 1815 = 1935,
  // inside the frame's width of 2055. Only SkinLabel1 passes a flag other than 0.
  auto line = [&](const char* name, Place place, int tab_index, std::u16string_view caption,
                  int32_t flag = 0) {
    return SkinnedLabel(name, "Frame2", caption, place, tab_index, font, flag);
  };
  // The window holds its labels bottom line first.
  form.controls = {
      Skin("Form2"),
      frame,
      picture,
      line("SkinLabel8", {120, 2160, 1815, 255}, 2, kAboutContactLine),
      line("SkinLabel7", {120, 1920, 1815, 255}, 3, kAboutContactIntroLine),
      line("SkinLabel6", {120, 1560, 1815, 255}, 4, kAboutGregorianDateLine),
      line("SkinLabel5", {240, 1320, 1695, 255}, 5, kAboutHijriDateLine),
      line("SkinLabel4", {480, 1080, 1215, 255}, 6, kAboutLocationLine),
      line("SkinLabel3", {360, 840, 1575, 255}, 7, kAboutAuthorLine),
      line("SkinLabel2", {600, 600, 975, 255}, 8, kAboutCreditLine),
      line("SkinLabel1", {120, 240, 1815, 255}, 9, kAboutProgramLine, 1),
  };
  return form;
}

}  // namespace olmervane
