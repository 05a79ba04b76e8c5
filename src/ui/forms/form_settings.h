#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <optional>
#include <string>

#include "app/shell/event_args.h"
#include "app/shell/text.h"
#include "ui/drawing/state_painter.h"
#include "ui/forms/form_animations.h"
#include "ui/forms/form_background.h"

// What a form is given when it makes its window or adopts one.

// The settings a form takes whether it creates its window or takes an existing one over;
// what is not given takes the default noted.
struct FormSettings {
  HWND owner = nullptr;
  ByteSet backgroundImage;
  std::optional<int> imageMode;            // 0; 0 whenever the image is empty
  std::optional<COLORREF> backgroundColor; // kNoColor
  std::optional<int> backgroundAlpha;      // 255
  std::optional<bool> draggable;           // true
  bool resizable = false;
  bool mouseTransparent = false;
  bool boundToOwner = false;               // only with an owner
  std::optional<bool> layered;             // true
  const StatePainter* shadowStyle = nullptr;
  bool rounded = false;
  COLORREF borderColor = 0;
  bool clipToRegion = false;
  int showAnimation = kShowNone;
  int closeAnimation = kCloseNone;
  std::optional<bool> captionShown;        // true
  ByteSet captionIcon;
  int captionButtons = 0;                  // CaptionButtonFlags
  int captionButtonStyle = 0;
  int borderVariant = 0;
  int captionHeight = 0;                   // 0: no caption zone (-1)
  bool acceptFiles = false;
  int borderAlpha = 0;                     // Create turns 0 into 255; a take-over keeps it
  COLORREF innerBorderColor = 0;
  int innerBorderAlpha = 0;
  int cornerRadius = 0;
  Gdiplus::RectF iconRect{};
  std::optional<int> resizeBand;           // 3
};

// What SkinForm::Create takes besides: the window's place, look and class. An owner that is
// no window counts as none; bound to it, x and y are offsets from it.
struct FormCreateOptions : FormSettings {
  std::optional<int> x, y;                 // not given: centred (on the owner, else the work area)
  std::optional<int> width, height;        // 420 x 300
  std::optional<bool> visible;             // true
  std::string title;
  bool modal = false;
  UserRoutine createHandler;               // [window], after WM_CREATE has been handled
  bool topmost = false;
  std::optional<bool> inTaskbar;           // true: app window; false: tool window
  std::string iconResourceName;            // empty: the program's own icon
  int iconSize = 0;                        // 0: 32
  int iconImageType = IMAGE_ICON;
  std::string className;                   // empty: "toviWindow_" + registry index
  DWORD style = 0;                         // 0: chosen from modal and visible
};

// SkinForm::TakeOverWindow takes the shared settings alone; the owner is stored as given.
using TakeOverOptions = FormSettings;

// The optional settings of SkinForm::TakeOverChildWindow.
struct EmbedOptions {
  HWND parent = nullptr;                   // used only to re-parent a popup window
  ByteSet backgroundImage;
  int imageMode = 0;
  std::optional<COLORREF> backgroundColor; // kNoColor
  int backgroundAlpha = 0;
  bool draggable = false;
  bool resizable = false;
  const StatePainter* shadowStyle = nullptr;
  bool rounded = false;
  COLORREF borderColor = 0;
  int captionButtons = 0;
  int captionButtonStyle = 0;
  int borderVariant = 0;
  bool clipToRegion = false;
  int captionHeight = 0;                   // 0: no caption zone (-1)
  bool acceptFiles = false;
  int borderAlpha = 0;                     // 0: 255
  COLORREF innerBorderColor = 0;
  int innerBorderAlpha = 0;
  int cornerRadius = 0;
  std::optional<int> resizeBand;           // 3
  bool captionShown = false;
};

// Window and extended style of a new form.
struct FormWindowStyles {
  DWORD style = 0;
  DWORD exStyle = 0;
};
FormWindowStyles ChooseFormWindowStyles(const FormCreateOptions& options);
