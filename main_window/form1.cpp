/*
 * Describes the main window as plain data: its properties, its controls and its menus. Nothing is
 * created here; MakeForm1 returns a FormData that MakeProgram registers under "Form1". The rows
 * come from the control_rows.h helpers and the local Combo, and name their parents and handlers as
 * strings. Those strings have to agree with the control names in this table and the handler keys
 * in MakeProgram.
 */
#include "main_window/form1.h"

#include "main_window/control_rows.h"

namespace olmervane {

using platform::ControlKind;
using platform::FontData;
using platform::FormData;
using platform::MousePointer;

std::vector<uint8_t> SkinState() {
  // sizeof counts the closing zero, so one is taken off: the state is the 13 characters of the
  // file name alone.
  static constexpr char kSkin[] = "olmervane.qss";
  return std::vector<uint8_t>(kSkin, kSkin + sizeof kSkin - 1);
}

namespace {

// An editable drop-down list that reads right to left, on the 3-D light
// system colour, listing items in the order they are added.
platform::ControlData Combo(std::string name, std::string parent, std::u16string text, Place place,
                            int tab_index) {
  auto c = Row(std::move(name), ControlKind::ComboBox, std::move(parent), place, tab_index);
  c.caption = std::move(text);
  c.combo_style = 0;
  // Unsorted, so the list keeps the catalogue order in which LoadMainWindow adds the titles.
  c.sorted = false;
  c.right_to_left = true;
  c.back_colour = platform::kSystemColour3DLight;
  return c;
}

}  // namespace

// A child's position counts from its parent's corner: Command6 at top 240 lies inside Frame2,
// itself at 3120. Tab indexes are separate from list order and run from 0 to 13, each used once;
// the skin has none.
FormData MakeForm1() {
  FormData form;
  form.name = "Form1";
  form.caption = u"Olmervane الكاملة";
  form.icon = kProgramPicture;
  // Same unit as the control places: Frame2 ends at 120 + 4575 = 4695 across and 3120 + 735 = 3855
  // down, which leaves a margin of 120 on both sides.
  form.client_width = 4815;
  form.client_height = 3975;
  form.start_up_position = platform::kStartUpCentreScreen;
  form.max_button = false;
  form.load_handler = "LoadMainWindow";

  constexpr auto kHelp = MousePointer::ArrowQuestion;
  const FontData heading_font{u"Diwani Letter", 14.25, kArabicCharset, 400};
  const FontData hint_font{u"MS Sans Serif", 9.75, kArabicCharset, 400};

  // The controls in the order the window holds them.
  form.controls = {
      Frame("Frame2", "Form1", {120, 3120, 4575, 735}, 6),
      Button("Command8", "Frame2", u"الحوزة", {1200, 240, 735, 375}, 13, u"طلب العلم فريضة", kHelp,
             "OpenSeminarySite"),
      Button("Command7", "Frame2", u"المكتبة", {2040, 240, 735, 375}, 12, u"الكتاب خير جليس", kHelp,
             "OpenLibrarySite"),
      Button("Command6", "Frame2", u"خروج", {120, 240, 735, 375}, 9,
             u"Vostrane يقول: رافقتك السلامة", MousePointer::NoDrop, "FarewellAndEnd"),
      Button("Command4", "Frame2", u"الرسمي", {2880, 240, 735, 375}, 8, u"لا تبخل علينا بزيارتك",
             kHelp, "OpenOfficialSite"),
      Button("Command5", "Frame2", u"نبذة", {3720, 240, 735, 375}, 7, u"حول البرنامج والمبرمج",
             kHelp, "ShowAbout"),
      Frame("Frame1", "Form1", {120, 0, 4575, 3135}, 0),
      SkinnedLabel("SkinLabel2", "Frame1", u"يحتوي على أدعية Olmervane الكاملة على الإنترنت",
                   {120, 120, 4335, 615}, 11, heading_font),
      Button("Command3", "Frame1", u"إيقاف", {720, 1560, 975, 375}, 4, u"", MousePointer::Default,
             "StopPlayback"),
      Button("Command2", "Frame1", u"إيقاف مؤقت", {1800, 1560, 975, 375}, 3, u"",
             MousePointer::Default, "PausePlayback"),
      Button("Command1", "Frame1", u"تشغيل", {2880, 1560, 975, 375}, 2, u"", MousePointer::Default,
             "PlaySelected"),
      Skin("Frame1"),
      Combo("Combo1", "Frame1", u" أخي المؤمن: من هنا اختر الدعاء الذي تريد سماعه",
            {480, 1080, 3735, 315}, 1),
      Hosted("RealAudio1", "Frame1", kPlayerClass, {120, 2040, 4335, 975}, 5, {},
             u"وإذا سألك عبادى عنى فإنى قريب اجيب دعوة الداع إذا دعان"),
      SkinnedLabel("SkinLabel1", "Frame1", u"حدد الدعاء ثم اختر تشغيل", {1080, 720, 2535, 255}, 10,
                   hint_font),
  };
  // The menu items name the same handlers as Command6 and Command5, so a change to either handler
  // affects both the button and the menu.
  form.menus = {
      {"mnFile", u"ملف", {{"mnExit", u"خروج", platform::kShortcutCtrlE, "FarewellAndEnd"}}},
      {"mnHelp", u"نبذة", {{"mnAbout", u"حول البرنامج", platform::kShortcutCtrlH, "ShowAbout"}}},
  };
  return form;
}

}  // namespace olmervane
