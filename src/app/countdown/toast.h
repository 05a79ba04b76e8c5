#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include <optional>

#include "app/shell/global_object.h"
#include "app/shell/threads.h"
#include "ui/controls/label.h"
#include "ui/forms/skin_form.h"
#include "ui/menus_pictures/picture_box.h"

// A small dark message in the middle of the screen: it unfolds, stays 1.5 s while messages keep
// flowing, and folds away. There are no message boxes.

inline constexpr int kToastWidth = 320;
inline constexpr int kToastHeight = 120;
inline constexpr int kToastLabelWidth = 240;
inline constexpr int64_t kToastShownMs = 1500;

// Returns once the toast has closed. Called while a toast shows (from inside its wait), it
// replaces that toast's text, starts its time again and returns at once.
void ShowToast(const std::string& text);
bool IsToastShowing();
// The toast's window while it shows, else nullptr.
HWND ToastWindowHandle();
std::string ToastText();

// Waits amount x unit (0 milliseconds, 1 seconds, 2 minutes, 3 hours) while every message is
// dispatched; a WM_QUIT taken during the wait is posted again. Always true.
bool DelayWithMessages(int64_t amount, WaitUnit unit = WaitUnit::Milliseconds);

// The toast's window, label and picture while it shows; a long-lived object. Made afresh
// for every toast: a closed form and its controls start from nothing.
struct ToastParts {
  std::optional<SkinForm> form;
  std::optional<Label> label;
  std::optional<PictureBox> picture;
  bool showing = false;
  uint64_t deadline = 0;  // GetTickCount64 at which the toast closes
};
extern GlobalObject<ToastParts> Toast;
