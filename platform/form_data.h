#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olmervane::platform {

// Colours: 0x00BBGGRR, or 0x80000000 plus a system colour index.
using Colour = uint32_t;
inline constexpr Colour kSystemColour = 0x80000000u;
inline constexpr Colour kSystemColour3DLight = kSystemColour | 22u;

// The runtime's numbered mouse pointers.
enum class MousePointer : int { Default = 0, NoDrop = 12, ArrowQuestion = 14 };

// The runtime's shortcut codes (Ctrl+A is 1, ..., Ctrl+Z is 26).
inline constexpr int kShortcutCtrlE = 5;
inline constexpr int kShortcutCtrlH = 8;

enum class ControlKind {
  Frame,
  CommandButton,
  ComboBox,
  PictureBox,
  // Hosted controls, created by their class name.
  Hosted,
};

struct FontData {
  std::u16string face;
  double size_points = 8.25;
  int16_t charset = 0;
  int16_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
};

struct ControlData {
  std::string name;
  ControlKind kind = ControlKind::Frame;
  std::string parent;  // the window's name, or a frame or picture box
  std::u16string caption;
  int left = 0, top = 0, width = 0, height = 0;  // twips
  std::optional<int> tab_index;
  std::u16string tool_tip;
  // What assistive technology calls a control that has no caption of its own.
  std::u16string accessible_name;
  MousePointer mouse_pointer = MousePointer::Default;
  std::optional<Colour> fore_colour;
  std::optional<Colour> back_colour;
  std::string click_handler;  // empty: the event is not bound

  // Combo boxes.
  int combo_style = 0;  // 0: editable drop-down
  bool sorted = false;
  bool right_to_left = false;

  // Picture boxes: a resource path of the image.
  std::string picture;

  // Hosted controls: the class that makes them and the state stored with
  // the window, in the control's own format.
  std::string class_name;
  std::vector<uint8_t> stored_state;
};

struct MenuItemData {
  std::string name;
  std::u16string caption;
  int shortcut = 0;  // the runtime's shortcut code, 0 for none
  std::string click_handler;
};

struct MenuData {
  std::string name;
  std::u16string caption;
  std::vector<MenuItemData> items;
};

inline constexpr int kStartUpCentreScreen = 2;

struct FormData {
  std::string name;
  std::u16string caption;
  std::string icon;                         // a resource path of the image
  int client_width = 0, client_height = 0;  // twips
  int start_up_position = 0;
  bool max_button = true;
  std::vector<ControlData> controls;  // in the order the window holds them
  std::vector<MenuData> menus;
  std::string load_handler;
};

}  // namespace olmervane::platform
