// Window states and placement: maximise, minimise and restore through the system, moving and
// sizing, the size limits, the topmost state and the binding to an owner.

#include <algorithm>

#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_creation.h"
#include "ui/forms/form_placement.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kMinimumHeight = 30;  // a height at or below this becomes this

}  // namespace

// ---------------------------------------------------------------------------------------
// Maximise, minimise, restore

intptr_t FormPlacement::Maximize() {
  HWND window = form_.WindowHandle();
  form_.Frame().NarrowForMaximize(window);
  // The window procedure sets the state flags before the send returns.
  const intptr_t result = SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  state_.maximized = true;
  return result;
}

intptr_t FormPlacement::Minimize() {
  const intptr_t result = SendMessageW(form_.WindowHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  state_.minimized = true;
  return result;
}

intptr_t FormPlacement::Restore() {
  HWND window = form_.WindowHandle();
  form_.Frame().WidenAfterRestore(window);
  state_.restoreMaximized = false;
  const intptr_t result = SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  if (!state_.minimized) state_.maximized = false;
  state_.minimized = false;
  return result;
}

void FormPlacement::ToggleOnCaptionDoubleClick(int y) {
  if (!(form_.CaptionButtons().Flags() & kCaptionMaximize) || y > form_.Caption().kept().zoneHeight) return;
  state_.restoreMaximized = !state_.restoreMaximized;
  if (state_.restoreMaximized)
    Maximize();
  else
    Restore();
}

// ---------------------------------------------------------------------------------------
// Moving and sizing

bool FormPlacement::MoveAndResize(std::optional<int> x, std::optional<int> y, std::optional<int> newWidth,
                                  std::optional<int> newHeight) {
  HWND window = form_.WindowHandle();
  if (!IsWindow(window)) return false;
  // GetParent also answers a popup's owner; only a child window stands in a parent.
  const bool child = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0 && GetParent(window);
  const RECT bounds = child ? GetWindowRectInParent(window) : form_.GetLocalBounds();
  const int left = x.value_or(bounds.left);
  const int top = y.value_or(bounds.top);
  int appliedWidth = newWidth.value_or(bounds.right - bounds.left);
  int appliedHeight = newHeight.value_or(bounds.bottom - bounds.top);
  appliedWidth = std::max(appliedWidth, state_.minWidth);
  if (appliedHeight <= kMinimumHeight) appliedHeight = kMinimumHeight;

  // The window procedure records the final position again once the move has happened.
  form_.SetGeometry({.formX = static_cast<int>(bounds.left), .formY = static_cast<int>(bounds.top), .localX = left,
                     .localY = top, .width = appliedWidth, .height = appliedHeight});
  if (!IsPresentedLayered(window)) form_.Painting().MarkPaintPending();

  HWND owner = form_.Owner();
  if (owner && state_.boundToOwner) {
    if (ReadOwnProperty(owner, kCreatedByFormProperty) == 1 && RegistryIndexOf(owner) > 0 &&
        state_.ownerBindingIndex > 0) {
      RegistryEntry* ownerEntry = RegistryEntryOf(owner);
      const auto slot = static_cast<std::size_t>(state_.ownerBindingIndex - 1);
      if (ownerEntry && slot < ownerEntry->boundWindows.size()) {
        ownerEntry->boundWindows[slot].xOffset = left;
        ownerEntry->boundWindows[slot].yOffset = top;
      }
    }
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    return MoveWindow(window, ownerRect.left + left, ownerRect.top + top, appliedWidth, appliedHeight, TRUE) != FALSE;
  }
  return MoveWindow(window, left, top, appliedWidth, appliedHeight, TRUE) != FALSE;
}

void FormPlacement::SetSizeLimits(std::optional<int> minWidth, std::optional<int> minHeight,
                                  std::optional<int> maxWidth, std::optional<int> maxHeight, std::optional<bool> on) {
  const RECT area = GetWorkArea();
  state_.limitsOn = true;
  if (minWidth) state_.minWidth = *minWidth;
  if (minHeight) state_.minHeight = *minHeight;
  if (on) state_.limitsOn = *on;
  // The maximum is written on every call.
  state_.maxWidth = maxWidth.value_or(area.right - area.left);
  state_.maxHeight = maxHeight.value_or(area.bottom - area.top);
}

// ---------------------------------------------------------------------------------------
// Topmost

int FormPlacement::Topmost(std::optional<int> on) {
  HWND window = form_.WindowHandle();
  if (form_.IsEmbedded()) return 0;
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

BOOL FormPlacement::SetTopmostOrder(bool on) {
  HWND window = form_.WindowHandle();
  if (on) SetForegroundWindow(window);
  return SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---------------------------------------------------------------------------------------
// The owner

FormPlacement::OwnerBindingKind FormPlacement::BindToOwnerWindow(HWND window, HWND owner, POINT offset) {
  // Properties of another process's window are not trusted: ReadOwnProperty answers 0 there.
  RegistryEntry* ownerEntry =
      ReadOwnProperty(owner, kCreatedByFormProperty) == 1 && RegistryIndexOf(owner) > 0 ? RegistryEntryOf(owner)
                                                                                          : nullptr;
  if (ownerEntry) {
    int slot = SkinForm::FindFreeBoundWindowSlot(owner);
    if (slot == 0) {
      ownerEntry->boundWindows.push_back({});
      slot = static_cast<int>(ownerEntry->boundWindows.size());
    }
    ownerEntry->boundWindows[static_cast<std::size_t>(slot - 1)] =
        BoundWindow{window, false, static_cast<int>(offset.x), static_cast<int>(offset.y)};
    state_.ownerBindingIndex = slot;
    return OwnerBindingKind::kLibraryOwner;
  }
  if (ReadOwnProperty(owner, kForeignHostIndexProperty) > 0) {
    SendMessageW(owner, private_message::kBoundToForeignHost,
                 static_cast<WPARAM>((static_cast<uint32_t>(offset.y) << 16) | (offset.x & 0xFFFF)),
                 reinterpret_cast<LPARAM>(window));
    return OwnerBindingKind::kForeignHost;
  }
  state_.boundToOwner = false;
  return OwnerBindingKind::kNone;
}
