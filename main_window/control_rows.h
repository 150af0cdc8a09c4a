/*
 * Builds the control records that make up a window's table. Row fills the fields common to every
 * kind, and the other helpers call it, directly or through Hosted, then add what their kind needs.
 * Controls refer to their parents and click handlers by name, so a row can be built before
 * anything it refers to exists.
 */
#pragma once

#include <string>
#include <string_view>

#include "main_window/form1.h"
#include "platform/form_data.h"
#include "platform/skin_label_state.h"

namespace olmervane {

// Rows of a window's control table, one call a control.
struct Place {
  int left, top, width, height;  // twips
};

// Fields not set here keep ControlData's defaults. An empty tab_index marks a control with no
// place in the tab order.
inline platform::ControlData Row(std::string name, platform::ControlKind kind, std::string parent,
                                 Place place, std::optional<int> tab_index) {
  platform::ControlData c;
  c.name = std::move(name);
  c.kind = kind;
  c.parent = std::move(parent);
  c.left = place.left;
  c.top = place.top;
  c.width = place.width;
  c.height = place.height;
  c.tab_index = tab_index;
  return c;
}

inline platform::ControlData Frame(std::string name, std::string parent, Place place,
                                   int tab_index) {
  return Row(std::move(name), platform::ControlKind::Frame, std::move(parent), place, tab_index);
}

// click_handler is the handler's name, spelled as the key in MakeProgram's table, and not a
// function pointer.
inline platform::ControlData Button(std::string name, std::string parent, std::u16string caption,
                                    Place place, int tab_index, std::u16string tool_tip,
                                    platform::MousePointer pointer, std::string click_handler) {
  auto c = Row(std::move(name), platform::ControlKind::CommandButton, std::move(parent), place,
               tab_index);
  c.caption = std::move(caption);
  c.tool_tip = std::move(tool_tip);
  c.mouse_pointer = pointer;
  c.click_handler = std::move(click_handler);
  return c;
}

// class_name picks the hosted class, and stored_state carries its saved settings as bytes; left
// out, it is empty, as for the player control.
inline platform::ControlData Hosted(std::string name, std::string parent, const char* class_name,
                                    Place place, std::optional<int> tab_index,
                                    std::vector<uint8_t> stored_state = {},
                                    std::u16string tool_tip = {}) {
  auto c = Row(std::move(name), platform::ControlKind::Hosted, std::move(parent), place, tab_index);
  c.class_name = class_name;
  c.stored_state = std::move(stored_state);
  c.tool_tip = std::move(tool_tip);
  return c;
}

// The skin object takes no room and no focus.
inline platform::ControlData Skin(std::string parent) {
  return Hosted("Skin1", std::move(parent), kSkinClass, {}, std::nullopt, SkinState());
}

// Caption, font and flag are encoded into the stored state and the row's own caption field is left
// alone, so a label's text has to be changed here and not through c.caption.
inline platform::ControlData SkinnedLabel(std::string name, std::string parent,
                                          std::u16string_view caption, Place place, int tab_index,
                                          platform::FontData font, int32_t flag = 0) {
  return Hosted(std::move(name), std::move(parent), kSkinLabelClass, place, tab_index,
                platform::EncodeSkinLabelState({std::u16string(caption), std::move(font), flag}));
}

}  // namespace olmervane
