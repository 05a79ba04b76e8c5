// Window states and placement: maximise, minimise and restore through the system, moving
// and sizing, the size limits, the form's own cursor and the topmost state.

#include <algorithm>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kMinimumHeight = 30;  // a height at or below this becomes this
constexpr int kRoundedMaximizedBorder = 3;
constexpr int kRoundedMaximizedBorderOneLine = 2;

HCURSOR ClassCursor(HWND window) { return reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)); }

void SetClassCursor(HWND window, HCURSOR cursor) {
  SetClassLongPtrW(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Made cursors

MadeCursors::~MadeCursors() {
  for (HCURSOR cursor : cursors_) DestroyCursor(cursor);
}

void MadeCursors::DestroyUnused(std::initializer_list<HCURSOR> inUse) {
  std::erase_if(cursors_, [&](HCURSOR cursor) {
    if (std::find(inUse.begin(), inUse.end(), cursor) != inUse.end()) return false;
    DestroyCursor(cursor);
    return true;
  });
}

bool MadeCursors::Holds(HCURSOR cursor) const {
  return std::find(cursors_.begin(), cursors_.end(), cursor) != cursors_.end();
}

// ---------------------------------------------------------------------------------------
// Maximise, minimise, restore

intptr_t SkinForm::Maximize() {
  HWND window = binding.window;
  // A layered form draws its shadow inside its window; maximised, the shadow's margin goes.
  if (pictures.layered && ApplyShadow() && !border.savedByMaximize) {
    border.savedProperty = static_cast<int>(ReadOwnProperty(window, kSkinBorderProperty));
    border.savedWidth = border.width;
    border.savedByMaximize = true;
    border.width = !border.rounded ? 0 : (border.variant ? kRoundedMaximizedBorderOneLine : kRoundedMaximizedBorder);
    SetNumberProperty(window, kSkinBorderProperty, border.width);
    LayoutCaptionText();
  }
  // The window procedure sets the state flags before the send returns.
  const intptr_t result = SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  sizing.maximized = true;
  return result;
}

intptr_t SkinForm::Minimize() {
  const intptr_t result = SendMessageW(binding.window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  sizing.minimized = true;
  return result;
}

intptr_t SkinForm::Restore() {
  HWND window = binding.window;
  // Only what a Maximize kept goes back: a restore without one leaves the border alone.
  if (border.savedByMaximize) {
    border.width = border.savedWidth;
    SetNumberProperty(window, kSkinBorderProperty, border.savedProperty);
    border.savedByMaximize = false;
    LayoutCaptionText();
  }
  sizing.restoreMaximized = false;
  const intptr_t result = SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  if (!sizing.minimized) sizing.maximized = false;
  sizing.minimized = false;
  return result;
}

// ---------------------------------------------------------------------------------------
// Moving and sizing

bool SkinForm::MoveAndResize(std::optional<int> x, std::optional<int> y, std::optional<int> newWidth,
                             std::optional<int> newHeight) {
  HWND window = binding.window;
  if (!IsWindow(window)) return false;
  // GetParent also answers a popup's owner; only a child window stands in a parent.
  const bool child = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0 && GetParent(window);
  const RECT bounds = child ? GetWindowRectInParent(window) : GetLocalBounds();
  const int left = x.value_or(bounds.left);
  const int top = y.value_or(bounds.top);
  int w = newWidth.value_or(bounds.right - bounds.left);
  int h = newHeight.value_or(bounds.bottom - bounds.top);
  w = std::max(w, sizing.minWidth);
  if (h <= kMinimumHeight) h = kMinimumHeight;

  // The window procedure records the final position again once the move has happened.
  SetGeometry({.formX = static_cast<int>(bounds.left), .formY = static_cast<int>(bounds.top), .localX = left,
               .localY = top, .width = w, .height = h});
  if (ReadOwnProperty(window, kLayeredFormProperty) == 0) pictures.paintPending = true;

  HWND owner = binding.owner;
  if (owner && binding.boundToOwner) {
    if (ReadOwnProperty(owner, kCreatedByFormProperty) == 1 && RegistryIndexOf(owner) > 0 &&
        binding.ownerBindingIndex > 0) {
      RegistryEntry* ownerEntry = RegistryEntryOf(owner);
      const auto slot = static_cast<std::size_t>(binding.ownerBindingIndex - 1);
      if (ownerEntry && slot < ownerEntry->boundWindows.size()) {
        ownerEntry->boundWindows[slot].xOffset = left;
        ownerEntry->boundWindows[slot].yOffset = top;
      }
    }
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    return MoveWindow(window, ownerRect.left + left, ownerRect.top + top, w, h, TRUE) != FALSE;
  }
  return MoveWindow(window, left, top, w, h, TRUE) != FALSE;
}

void SkinForm::SetSizeLimits(std::optional<int> minWidth, std::optional<int> minHeight, std::optional<int> maxWidth,
                             std::optional<int> maxHeight, std::optional<bool> on) {
  const RECT area = GetWorkArea();
  sizing.limitsOn = true;
  if (minWidth) sizing.minWidth = *minWidth;
  if (minHeight) sizing.minHeight = *minHeight;
  if (on) sizing.limitsOn = *on;
  // The maximum is written on every call.
  sizing.maxWidth = maxWidth.value_or(area.right - area.left);
  sizing.maxHeight = maxHeight.value_or(area.bottom - area.top);
}

// ---------------------------------------------------------------------------------------
// The form's cursor

int SkinForm::SetFormCursor(int stockKind, const std::string& path) {
  HWND window = binding.window;
  const bool fromFile = !path.empty();
  HCURSOR cursor = fromFile ? CreateCursorFromFile(path) : LoadStockCursor(stockKind);
  if (!cursor) return 0;
  if (fromFile) {
    if (!sizing.madeCursors) sizing.madeCursors = std::make_shared<MadeCursors>();
    sizing.madeCursors->Add(cursor);
  }
  // Over a component the class cursor is left alone: hovering the form puts the new one there.
  if (input.hot == 0) SetClassCursor(window, cursor);
  sizing.cursor = cursor;
  SetNumberProperty(window, kFormCursorProperty, reinterpret_cast<intptr_t>(cursor));
  if (sizing.madeCursors) sizing.madeCursors->DestroyUnused({cursor, ClassCursor(window)});
  return 1;
}

int SkinForm::SetFormCursorFromBytes(const ByteSet& bytes) {
  HWND window = binding.window;
  if (bytes.empty()) {
    // The class cursor and "Ck_YGbzz" stay as they are, and so does what they use.
    sizing.cursor = nullptr;
    return 0;
  }
  const bool made = bytes.size() >= 2;
  HCURSOR cursor = made ? CreateCursorFromBytes(bytes) : LoadStockCursor(bytes[0]);
  if (!cursor) return 0;
  if (made) {
    if (!sizing.madeCursors) sizing.madeCursors = std::make_shared<MadeCursors>();
    sizing.madeCursors->Add(cursor);
  }
  if (input.hot == 0) {
    SetClassCursor(window, cursor);
    ::SetCursor(cursor);
  }
  sizing.cursor = cursor;
  SetNumberProperty(window, kFormCursorProperty, reinterpret_cast<intptr_t>(cursor));
  if (sizing.madeCursors) sizing.madeCursors->DestroyUnused({cursor, ClassCursor(window)});
  return 1;
}

// ---------------------------------------------------------------------------------------
// Topmost

int SkinForm::Topmost(std::optional<int> on) {
  HWND window = binding.window;
  if (binding.embedded) return 0;
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (!on) return (exStyle & WS_EX_TOPMOST) ? 1 : 0;
  SetWindowLongPtrW(window, GWL_EXSTYLE, *on ? exStyle | WS_EX_TOPMOST : exStyle & ~static_cast<LONG_PTR>(WS_EX_TOPMOST));
  // Switching off drops the window to the bottom; bringing it forward then puts it first
  // among the windows that are not topmost. Not every system takes a topmost window out of
  // the topmost band for HWND_BOTTOM alone, so it is taken out first.
  if (!*on) SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  SetWindowPos(window, *on ? HWND_TOPMOST : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  ShowWindowAsync(window, SW_SHOWNA);
  SetForegroundWindow(window);
  return *on;
}

BOOL SkinForm::SetTopmostOrder(bool on) {
  HWND window = binding.window;
  if (on) SetForegroundWindow(window);
  return SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
