#pragma once

// The countdown window: a borderless, layered 900 x 600 window in the theme colour with two
// title lines, the hours, minutes and seconds fields, a control bar with the reset link, the
// round start button and the alert link, and a caption tab with the menu, minimise, maximise
// and close buttons that shows while the pointer is over the window.

#include <windows.h>

#include <array>

#include "app/countdown/countdown_state.h"
#include "app/shell/global_object.h"
#include "app/shell/text.h"
#include "ui/controls/button.h"
#include "ui/controls/button_bar.h"
#include "ui/controls/label.h"
#include "ui/controls/link_label.h"
#include "ui/drawing/image_strip.h"
#include "ui/drawing/state_painter.h"
#include "ui/forms/skin_form.h"
#include "ui/menus_pictures/picture_box.h"
#include "ui/menus_pictures/popup_menu.h"
#include "ui/menus_pictures/shape.h"
#include "ui/textbox/text_box.h"

inline constexpr int kMainWindowWidth = 900;
inline constexpr int kMainWindowHeight = 600;
// Wide enough for the whole text also where the family lacks a bold face and is emboldened
// (wider glyphs): the product name is 71 pixels at 12 there, each link 50 at 22 bold.
inline constexpr int kProductNameWidth = 72;
inline constexpr int kLinkWidth = 52;

// The window, its controls and the countdown's state: one long-lived object.
struct MainWindowParts {
  SkinForm form;
  Label productName;
  PictureBox captionTab;   // parent of the caption bar
  PictureBox controlArea;  // parent of the control bar and the start button
  ButtonBar captionBar;    // menu, minimise, maximise, close
  TextBox title1, title2;
  TextBox hours, minutes, seconds;
  Shape timePanel;         // container of the time display; draws nothing itself
  Shape fieldPanel;        // behind the three fields
  std::array<Shape, 4> dots;  // between minutes and seconds (2), between hours and minutes (2)
  Shape controlBar;        // the pill behind the links and the start button
  Shape startRing, startDisc;
  Button saveButton;       // "修改时间"
  Button startButton;      // its tip is the countdown's state word
  LinkLabel resetLink, alertLink;
  PopupMenu menu;  // built by MainMenu()
  ImageStrip captionStrip, menuIcons;
  StatePainter fieldFrame;
  // The logo tinted with the theme colour, the pause and the play mark with the font colour.
  ByteSet logoIcon, pauseIcon, playIcon;

  CountdownState countdown;
  bool writingFields = false;  // the program, not the user, is changing the fields
  // Hours, minutes, seconds: typed into since the program last wrote them. Only what the user
  // typed is held to the limits; what the program wrote is taken as it stands.
  std::array<bool, 3> edited{};
  bool endSaved = false;  // the orderly end has saved: a second road to the end saves nothing
};

extern GlobalObject<MainWindowParts> MainWindow;
// The colour of texts, marks and dots.
extern COLORREF FontColor;

// Creates the window hidden with every control, then registers the handlers. Runs once.
void BuildMainWindow();

// The menu of the caption's menu button. Most starts never open it: it is built with its items,
// its routine and the current theme at its first use, once the window exists.
PopupMenu& MainMenu();

// The hover handlers: the caption tab, the product name, the control area and the titles
// show while the pointer is over the window; leaving hides what the settings ask for.
void OnMainWindowMouseEnter(HWND window);
void OnMainWindowMouseLeave(HWND window);

// The handlers of the caption buttons and the main menu, which come with the windows they
// open; the window calls them when they are installed.
void SetCaptionButtonRoutine(UserRoutine routine);
void SetMainMenuRoutine(UserRoutine routine);
