// The form's own window as the application reads and sets it: position, size, enabled and
// shown state, title and dragging; and what its parts answer for it.

#include <algorithm>

#include "app/shell/window_properties.h"
#include "ui/core/form_shadow.h"
#include "ui/core/window_support.h"
#include "ui/drawing/glow_text.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kMinimumFormHeight = 30;

// Where a window stands now: on the screen, or in its parent's client area for a child.
RECT CurrentPlacement(HWND window) {
  if (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) return GetChildRectInParent(window);
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

}  // namespace

int SkinForm::Left(std::optional<int> value) {
  if (!value) return GetLocalBounds().left;
  SetGeometry({.localX = *value});
  MoveAndResize();
  return *value;
}

int SkinForm::Top(std::optional<int> value) {
  if (!value) return GetLocalBounds().top;
  SetGeometry({.localY = *value});
  MoveAndResize();
  return *value;
}

int SkinForm::Width(std::optional<int> value) {
  HWND own = binding_.window;
  RECT rect{};
  if (!value) {
    GetWindowRect(own, &rect);
    return rect.right - rect.left;
  }
  const int newWidth = std::max(*value, placement_.MinimumWidth());
  SetGeometry({.width = newWidth});
  rect = CurrentPlacement(own);
  MoveWindow(own, rect.left, rect.top, newWidth, rect.bottom - rect.top, TRUE);
  return newWidth;
}

int SkinForm::Height(std::optional<int> value) {
  HWND own = binding_.window;
  RECT rect{};
  if (!value) {
    GetWindowRect(own, &rect);
    return rect.bottom - rect.top;
  }
  const int newHeight = std::max(*value, kMinimumFormHeight);
  SetGeometry({.height = newHeight});
  rect = CurrentPlacement(own);
  MoveWindow(own, rect.left, rect.top, rect.right - rect.left, newHeight, TRUE);
  return newHeight;
}

int SkinForm::Disabled(std::optional<int> value) {
  HWND own = binding_.window;
  if (!own) return 0;
  if (!value) return disabled ? 1 : 0;
  disabled = *value != 0;
  if (HasGlowEffect(RegistryIndexOf(own), 0))
    SetNumberProperty(own, kPaintStateProperty, disabled ? kOverrideDisabled : kOverrideNormal);
  EnableWindow(own, disabled ? FALSE : TRUE);
  return disabled ? 1 : 0;
}

int SkinForm::Visible(std::optional<int> value) {
  HWND own = binding_.window;
  if (!own) return 0;
  if (!value) return IsVisibleWindow(own) ? 1 : 0;
  visible = *value != 0;
  if (binding_.embedded) SetNumberProperty(own, kHiddenEmbeddedFormProperty, visible ? 0 : 1);
  // ShowWindow answers 0 when the window was hidden before; the second call makes sure a
  // form coming out of hiding is shown.
  if (!ShowWindow(own, visible ? SW_SHOWNA : SW_HIDE)) ShowWindowAsync(own, visible ? SW_SHOWNORMAL : SW_HIDE);
  if (!IsLayeredWindow(own)) {
    StatePainter style;
    if (ApplyShadow(&style) && style.IsConfigured()) FollowOwnerWithShadow(own, 0, 1);
  }
  return visible ? 1 : 0;
}

std::string SkinForm::Text(std::optional<std::string> text, std::optional<int> send) {
  if (!text) return GetTitle();
  SetTitle(*text);
  // The form repaints its caption on WM_SETTEXT.
  if (send.value_or(1) != 0)
    SendMessageW(binding_.window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToWide(*text).c_str()));
  return *text;
}

int SkinForm::Draggable(std::optional<int> value) {
  if (value) frame_.SetDraggable(*value != 0);
  return frame_.IsDraggable() ? 1 : 0;
}

// ---- What the parts answer for the form ----

int SkinForm::GetBackgroundAlpha() const { return background_.Alpha(); }
int SkinForm::GetCaptionButtonFlags() const { return captionButtons_.Flags(); }
int SkinForm::GetFocusedComponent() const { return input_.FocusedComponent(); }
int SkinForm::GetHotComponent() const { return input_.HotComponent(); }
