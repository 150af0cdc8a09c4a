#include "main_window/form1.h"

#include "platform/skin_label_state.h"

namespace olmervane {

using platform::ControlData;
using platform::ControlKind;
using platform::EncodeSkinLabelState;
using platform::FormData;
using platform::kSystemColour3DLight;
using platform::MousePointer;

std::vector<uint8_t> SkinState() {
  static constexpr char kSkin[] = "olmervane.qss";
  return std::vector<uint8_t>(kSkin, kSkin + sizeof kSkin - 1);
}

FormData MakeForm1() {
  FormData form;
  form.name = "Form1";
  form.caption = u"Olmervane الكاملة";
  form.icon = kProgramPicture;
  form.client_width = 4815;
  form.client_height = 3975;
  form.start_up_position = platform::kStartUpCentreScreen;
  form.max_button = false;
  form.load_handler = "LoadMainWindow";

  // The controls in the order the window holds them.
  ControlData c;
  c = {};
  c.name = "Frame2";
  c.kind = ControlKind::Frame;
  c.parent = "Form1";
  c.left = 120;
  c.top = 3120;
  c.width = 4575;
  c.height = 735;
  c.tab_index = 6;
  form.controls.push_back(c);

  c = {};
  c.name = "Command8";
  c.kind = ControlKind::CommandButton;
  c.parent = "Frame2";
  c.caption = u"الحوزة";
  c.left = 1200;
  c.top = 240;
  c.width = 735;
  c.height = 375;
  c.tab_index = 13;
  c.tool_tip = u"طلب العلم فريضة";
  c.mouse_pointer = MousePointer::ArrowQuestion;
  c.click_handler = "OpenSeminarySite";
  form.controls.push_back(c);

  c = {};
  c.name = "Command7";
  c.kind = ControlKind::CommandButton;
  c.parent = "Frame2";
  c.caption = u"المكتبة";
  c.left = 2040;
  c.top = 240;
  c.width = 735;
  c.height = 375;
  c.tab_index = 12;
  c.tool_tip = u"الكتاب خير جليس";
  c.mouse_pointer = MousePointer::ArrowQuestion;
  c.click_handler = "OpenLibrarySite";
  form.controls.push_back(c);

  c = {};
  c.name = "Command6";
  c.kind = ControlKind::CommandButton;
  c.parent = "Frame2";
  c.caption = u"خروج";
  c.left = 120;
  c.top = 240;
  c.width = 735;
  c.height = 375;
  c.tab_index = 9;
  c.tool_tip = u"Vostrane يقول: رافقتك السلامة";
  c.mouse_pointer = MousePointer::NoDrop;
  c.click_handler = "FarewellAndEnd";
  form.controls.push_back(c);

  c = {};
  c.name = "Command4";
  c.kind = ControlKind::CommandButton;
  c.parent = "Frame2";
  c.caption = u"الرسمي";
  c.left = 2880;
  c.top = 240;
  c.width = 735;
  c.height = 375;
  c.tab_index = 8;
  c.tool_tip = u"لا تبخل علينا بزيارتك";
  c.mouse_pointer = MousePointer::ArrowQuestion;
  c.click_handler = "OpenOfficialSite";
  form.controls.push_back(c);

  c = {};
  c.name = "Command5";
  c.kind = ControlKind::CommandButton;
  c.parent = "Frame2";
  c.caption = u"نبذة";
  c.left = 3720;
  c.top = 240;
  c.width = 735;
  c.height = 375;
  c.tab_index = 7;
  c.tool_tip = u"حول البرنامج والمبرمج";
  c.mouse_pointer = MousePointer::ArrowQuestion;
  c.click_handler = "ShowAbout";
  form.controls.push_back(c);

  c = {};
  c.name = "Frame1";
  c.kind = ControlKind::Frame;
  c.parent = "Form1";
  c.left = 120;
  c.top = 0;
  c.width = 4575;
  c.height = 3135;
  c.tab_index = 0;
  form.controls.push_back(c);

  c = {};
  c.name = "SkinLabel2";
  c.kind = ControlKind::Hosted;
  c.parent = "Frame1";
  c.class_name = kSkinLabelClass;
  c.stored_state = EncodeSkinLabelState({u"يحتوي على أدعية Olmervane الكاملة على الإنترنت", {u"Diwani Letter", 14.25, kArabicCharset, 400}, 0});
  c.left = 120;
  c.top = 120;
  c.width = 4335;
  c.height = 615;
  c.tab_index = 11;
  form.controls.push_back(c);

  c = {};
  c.name = "Command3";
  c.kind = ControlKind::CommandButton;
  c.parent = "Frame1";
  c.caption = u"إيقاف";
  c.left = 720;
  c.top = 1560;
  c.width = 975;
  c.height = 375;
  c.tab_index = 4;
  c.click_handler = "StopPlayback";
  form.controls.push_back(c);

  c = {};
  c.name = "Command2";
  c.kind = ControlKind::CommandButton;
  c.parent = "Frame1";
  c.caption = u"إيقاف مؤقت";
  c.left = 1800;
  c.top = 1560;
  c.width = 975;
  c.height = 375;
  c.tab_index = 3;
  c.click_handler = "PausePlayback";
  form.controls.push_back(c);

  c = {};
  c.name = "Command1";
  c.kind = ControlKind::CommandButton;
  c.parent = "Frame1";
  c.caption = u"تشغيل";
  c.left = 2880;
  c.top = 1560;
  c.width = 975;
  c.height = 375;
  c.tab_index = 2;
  c.click_handler = "PlaySelected";
  form.controls.push_back(c);

  c = {};
  c.name = "Skin1";
  c.kind = ControlKind::Hosted;
  c.parent = "Frame1";
  c.class_name = kSkinClass;
  c.stored_state = SkinState();
  form.controls.push_back(c);

  c = {};
  c.name = "Combo1";
  c.kind = ControlKind::ComboBox;
  c.parent = "Frame1";
  c.caption = u" أخي المؤمن: من هنا اختر الدعاء الذي تريد سماعه";
  c.left = 480;
  c.top = 1080;
  c.width = 3735;
  c.height = 315;
  c.tab_index = 1;
  c.combo_style = 0;
  c.sorted = false;
  c.right_to_left = true;
  c.back_colour = kSystemColour3DLight;
  form.controls.push_back(c);

  c = {};
  c.name = "RealAudio1";
  c.kind = ControlKind::Hosted;
  c.parent = "Frame1";
  c.class_name = kPlayerClass;
  c.left = 120;
  c.top = 2040;
  c.width = 4335;
  c.height = 975;
  c.tab_index = 5;
  c.tool_tip = u"وإذا سألك عبادى عنى فإنى قريب اجيب دعوة الداع إذا دعان";
  form.controls.push_back(c);

  c = {};
  c.name = "SkinLabel1";
  c.kind = ControlKind::Hosted;
  c.parent = "Frame1";
  c.class_name = kSkinLabelClass;
  c.stored_state = EncodeSkinLabelState({u"حدد الدعاء ثم اختر تشغيل", {u"MS Sans Serif", 9.75, kArabicCharset, 400}, 0});
  c.left = 1080;
  c.top = 720;
  c.width = 2535;
  c.height = 255;
  c.tab_index = 10;
  form.controls.push_back(c);
  form.menus = {
      {"mnFile", u"ملف", {{"mnExit", u"خروج", platform::kShortcutCtrlE, "FarewellAndEnd"}}},
      {"mnHelp", u"نبذة", {{"mnAbout", u"حول البرنامج", platform::kShortcutCtrlH, "ShowAbout"}}},
  };
  return form;
}

}  // namespace olmervane
