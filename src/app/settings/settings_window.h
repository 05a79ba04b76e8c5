#pragma once

// The settings window: a white, rounded 485 x 555 window with a grey shadow that edits the
// main window's look (background and font colour, opacity, frosted glass, what hides while
// the pointer is away), the ringtone and the reminder at the end of a countdown. Every change
// shows on the main window at once; the values stay in the controls (and the ringtone path)
// until the program ends through the main window, which saves them. It is built at its first
// show and lives until the program ends; its close button only hides it.

#include <windows.h>

#include <array>
#include <string>

#include "app/countdown/countdown_links.h"
#include "app/shell/global_object.h"
#include "app/shell/text.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/drawing/image_strip.h"
#include "ui/forms/skin_form.h"
#include "ui/menus_pictures/popup_menu.h"
#include "ui/textbox/text_box.h"
#include "ui/value_controls/check_box.h"
#include "ui/value_controls/color_picker.h"
#include "ui/value_controls/slider.h"

inline constexpr int kSettingsWindowWidth = 485;
inline constexpr int kSettingsWindowHeight = 555;
inline constexpr char kOpacityCaptionPrefix[] = "透明度 ";
inline constexpr char kGlassOffToast[] = "毛玻璃效果已取消，重启生效";
inline constexpr char kUnplayableRingtoneToast[] = "请选择可以播放的MP3铃声文件";
// The ringtone menu's rows; the fifth is a separator.
inline constexpr int kImportRingtoneItem = 6;

struct SettingsWindowParts {
  SkinForm form;
  // The title and the line under it; the two headings, each with a line beside it; the
  // captions of the two pickers, the opacity and the ringtone name.
  Label title, titleLine, themeHeading, themeLine, backgroundCaption, fontCaption, opacityCaption;
  Label ringtoneHeading, ringtoneLine, ringtoneCaption;
  ColorPicker backgroundPicker, fontPicker;
  Slider opacitySlider;
  // Frosted glass, transparent while maximised, hide the control area, hide the titles,
  // remind at the end: in the order of MainWindowSettings.
  std::array<CheckBox, 5> options;
  TextBox ringtoneName;  // shows the first 8 characters of the ringtone's file name
  Button closeButton;
  Button previewButton;  // "试听" / "停止", inside the name box
  Button resetButton;
  PopupMenu ringtoneMenu;
  ImageStrip noMenuIcons;

  // Values the file keeps and the reset restores, shown nowhere.
  COLORREF labelColor = 0x606060;
  std::string labelFontSize = "16";
  std::string ringtonePath;
};

extern GlobalObject<SettingsWindowParts> SettingsWindow;

// Creates the window hidden with every control and the ringtone menu, registers the handlers,
// installs what the countdown reads of it, and fills it from the settings file.
void BuildSettingsWindow();
// Shows the window, building it first when it has no system window (the main menu's entry).
void ShowSettingsWindow();
// The eleven settings from the file into the controls; then the window takes the theme.
void LoadSettingsIntoControls();
// What the controls hold, as the countdown reads and saves it.
MainWindowSettings SettingsFromControls();
// The ringtone menu and the buttons take the theme colour; the window is redrawn.
void ApplySettingsWindowTheme();

// The handlers, each with its event's items.
intptr_t OnRingtoneMenuChosen(const EventArgs& args);      // [menu window, item]
intptr_t OnOpacitySliderChanged(const EventArgs& args);    // [window, index, value]
intptr_t OnRingtoneNameBoxPressed(const EventArgs& args);  // [window, index, x, y, flags]
intptr_t OnSettingsButtonPressed(const EventArgs& args);   // [window, index, x, y, flags]
intptr_t OnColorChosen(const EventArgs& args);             // [window, index, colour]
intptr_t OnSettingsCheckBoxClicked(const EventArgs& args); // [window, index]

// Sets the ringtone path and shows its name in the name box.
void SetRingtonePath(const std::string& path);
// The import: a chosen file becomes the ringtone only when it is an MP3 that opens; it is
// copied into the settings folder first. False (a toast told why) otherwise.
bool ImportRingtone(const std::string& chosen);
