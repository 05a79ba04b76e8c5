// The popup menu on the screen: where it is shown, how it follows the pointer and the keys,
// how submenus open beside their row, and how a menu and its chain close.

#include <algorithm>

#include "app/shell/threads.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/menus_pictures/popup_menu_internal.h"

namespace {

constexpr int kHoverTime = 1;          // ms: the pointer counts as resting at once
constexpr int kBottomGap = 5;          // kept free above the work area's bottom
constexpr int kLongestChain = 64;      // parent menus followed at most, against a loop
constexpr int kCtrlCode = VK_CONTROL;  // 17
constexpr int kShiftCode = VK_SHIFT;   // 16
constexpr int kAltCode = VK_MENU;      // 18

RECT WorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
    area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

HWND ParentMenuWindow(HWND window) {
  return static_cast<HWND>(GetPropW(window, PopupMenu::kParentMenuProperty));
}

// The modifier keys held now, as the rows name them: an OR of their virtual-key codes.
int HeldModifierCode() {
  int code = 0;
  if (GetKeyState(VK_CONTROL) < 0) code |= kCtrlCode;
  if (GetKeyState(VK_SHIFT) < 0) code |= kShiftCode;
  if (GetKeyState(VK_MENU) < 0) code |= kAltCode;
  return code;
}

}  // namespace

void PopupMenu::Popup(std::optional<int> x, std::optional<int> y, std::optional<bool> hide, int yOffset) {
  HWND window = state.window;
  if (!window) return;
  state.hidden = false;
  ++generation;
  POINT pointer{};
  GetCursorPos(&pointer);
  const int px = x.value_or(pointer.x), py = y.value_or(pointer.y);
  if (hide) autoHide = *hide;
  BringWindowToTop(window);
  // Made the foreground window, so that its keys and the loss of activation reach it.
  SetForegroundWindow(window);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  RECT placed{};
  GetWindowRect(window, &placed);
  const int w = placed.right - placed.left, h = placed.bottom - placed.top;
  const RECT work = WorkArea();
  // Right of and below the point where it fits, else left of or above it, and inside the
  // work area either way.
  int X = work.right - px >= w ? px : px - w;
  int Y = work.bottom - py >= h ? py : py - h;
  if (Y + h >= work.bottom) Y = work.bottom - h - kBottomGap;
  X = std::max(X, static_cast<int>(work.left));
  Y = std::max(Y, static_cast<int>(work.top));
  SetWindowPos(window, HWND_TOPMOST, X, Y + yOffset, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNA);
}

void PopupMenu::OpenSubmenu(int n) {
  const MenuItem* item = Item(n);
  if (!item || !item->submenu || !IsWindow(item->submenu) || item->submenu == state.window) return;
  HWND sub = item->submenu;
  RECT menuRect{}, subRect{};
  GetWindowRect(state.window, &menuRect);
  GetWindowRect(sub, &subRect);
  const int sw = subRect.right - subRect.left, sh = subRect.bottom - subRect.top;
  const int border = state.look.borderWidth;
  const RECT work = WorkArea();
  const RECT& row = item->rect;
  const int X = sw > work.right - menuRect.right ? menuRect.left + row.left - sw + border - 2 : menuRect.left + row.right - border + 2;
  int Y = menuRect.top + row.top - border;
  if (sh > work.bottom - Y) Y = menuRect.top + row.bottom - sh + border;
  SetWindowPos(sub, HWND_TOPMOST, X, Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  // The submenu hides as its parent does.
  if (PopupMenu* menu = FromWindow(sub)) {
    menu->AutoHide(autoHide);
    menu->state.hidden = false;
    ++menu->generation;
  }
  ShowWindow(sub, SW_SHOWNA);
}

void PopupMenu::HideOpenSubmenus() {
  for (const MenuItem& item : state.items) {
    if (!item.submenu || item.submenu == state.window || !IsWindowVisible(item.submenu)) continue;
    if (PopupMenu* menu = FromWindow(item.submenu)) menu->HideOpenSubmenus();
    ShowWindow(item.submenu, SW_HIDE);
  }
}

void PopupMenu::HideMenuChain(bool skipCloseRoutine) {
  if (state.hidden) return;
  state.hidden = true;
  HWND window = state.window;
  if (!window) return;
  if (closeRoutine && !skipCloseRoutine) {
    const std::weak_ptr<bool> living = alive;
    const uint64_t shown = generation;
    WaitPumpingMessages(kCloseWait);
    // Closed, destroyed or popped again meanwhile: this hiding is over.
    if (living.expired() || state.window != window || generation != shown) return;
    const UserRoutine routine = closeRoutine;
    const intptr_t answer = CallRoutineWithArgs(routine, {reinterpret_cast<intptr_t>(window)});
    if (living.expired() || state.window != window || generation != shown) return;
    // The routine keeps the menu: it stays on screen, its hidden flag set until popped again.
    if (answer == 1) return;
  }
  state.hoverSeen = false;
  HideOpenSubmenus();
  ShowWindow(window, SW_HIDE);
  int depth = 0;
  for (HWND parent = ParentMenuWindow(window); parent && parent != window && depth < kLongestChain;
       parent = ParentMenuWindow(parent), ++depth)
    ShowWindow(parent, SW_HIDE);
}

void PopupMenu::HideUnlessSubmenuOpen() {
  for (int n = 1; n <= GetItemCount(); ++n)
    if (Item(n)->submenu && n == state.hotItem) return;
  HideMenuChain(false);
}

intptr_t PopupMenu::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::weak_ptr<bool> living = alive;
  auto hook = [&](bool after) {
    if (messageHook && messageHookAfter == after) {
      const UserRoutine call = messageHook;
      CallRoutineWithArgs(call, {reinterpret_cast<intptr_t>(window), -1, static_cast<intptr_t>(message),
                                 static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam)});
    }
  };
  hook(false);
  if (living.expired()) return DefWindowProcW(window, message, wParam, lParam);

  switch (message) {
    case WM_ACTIVATEAPP:
      // Another program taking the activation closes the menu; this one getting it does not.
      if (wParam == FALSE) HideMenuChain(false);
      break;
    case private_message::kSetAutoHide:
      autoHide = wParam == 1;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCDESTROY: OnNcDestroy(); break;
    case WM_SHOWWINDOW:
      if (wParam != 0) {
        PaintFrame();
        state.hidden = false;
        PopupMenuShown = true;
      } else {
        state.backBuffer.Reset();
        state.hidden = true;
        const HWND parent = ParentMenuWindow(window);
        if (!parent || !IsWindowVisible(parent)) PopupMenuShown = false;
      }
      break;
    case WM_MOUSEMOVE: OnMouseMove(lParam); break;
    case WM_MOUSEHOVER:
      state.hoverSeen = true;
      state.trackingRequested = true;
      if (state.lastHotItem > 0) PaintRows({state.lastHotItem});
      break;
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    case WM_LBUTTONDOWN: state.pressedItem = state.hotItem; break;
    case WM_LBUTTONUP: OnButtonUp(); break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE && !state.hidden) HideUnlessSubmenuOpen();
      break;
    case WM_KEYUP: OnKeyUp(wParam); break;
    case private_message::kSetStockCursor: SetCursor(static_cast<int>(wParam)); break;
    default: break;
  }
  if (living.expired()) return DefWindowProcW(window, message, wParam, lParam);
  hook(true);
  return DefWindowProcW(window, message, wParam, lParam);
}

void PopupMenu::OnMouseMove(LPARAM lParam) {
  if (!state.trackingRequested) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, state.window, kHoverTime};
    TrackMouseEvent(&track);
  }
  const int x = MouseX(lParam), y = MouseY(lParam);
  state.hotItem = ItemAtPoint(x, y);
  const int last = state.lastHotItem;
  const int hot = state.hotItem;
  if (hot == last) return;
  if (const MenuItem* old = Item(last); old && old->submenu && ItemAtY(y) != last && old->submenu != state.window)
    ShowWindow(old->submenu, SW_HIDE);
  state.lastHotItem = hot;
  // The row left and the row entered, drawn together and presented once.
  PaintRows({last, hot});
  if (hot > 0) OpenSubmenu(hot);
}

void PopupMenu::OnMouseLeave() {
  const std::weak_ptr<bool> living = alive;
  HWND window = state.window;
  if (autoHide && state.hoverSeen) {
    bool submenuOpen = false;
    for (const MenuItem& item : state.items)
      if (item.submenu && item.submenu != window && IsWindow(item.submenu) && IsWindowVisible(item.submenu))
        submenuOpen = true;
    if (!submenuOpen) {
      state.trackingRequested = false;
      state.hoverSeen = false;
      state.hotItem = 0;
      // Back into its own parent menu: only this submenu goes; anywhere else, the chain.
      POINT pointer{};
      GetCursorPos(&pointer);
      const HWND under = WindowFromPoint(pointer);
      bool overParent = false;
      int depth = 0;
      for (HWND parent = ParentMenuWindow(window); parent && depth < kLongestChain;
           parent = ParentMenuWindow(parent), ++depth)
        if (parent == under) overParent = true;
      if (overParent) {
        state.hidden = true;
        HideOpenSubmenus();
        ShowWindow(window, SW_HIDE);
      } else {
        HideMenuChain(false);
      }
      if (living.expired() || state.window != window) return;
    }
  }
  state.trackingRequested = false;
  state.hoverSeen = false;
  state.hotItem = 0;
  // Coming back onto the same row shows it hot again.
  const int last = state.lastHotItem;
  state.lastHotItem = 0;
  if (last > 0 && state.backBuffer) PaintRows({last});
}

void PopupMenu::ChooseAndReport(int row) {
  const std::weak_ptr<bool> living = alive;
  HWND window = state.window;
  const UserRoutine routine = state.itemRoutine;
  HideMenuChain(false);
  // A menu destroyed while it closed reports nothing.
  if (living.expired() || state.window != window || !window) return;
  if (routine) CallRoutineWithArgs(routine, {reinterpret_cast<intptr_t>(window), row});
}

void PopupMenu::OnButtonUp() {
  const int hot = state.hotItem;
  if (state.pressedItem != hot || hot <= 0) return;
  state.pressedItem = 0;
  ChooseAndReport(hot);
}

void PopupMenu::OnKeyUp(WPARAM key) {
  const std::string pressed(1, static_cast<char>(key & 0xFF));
  for (int n = 1; n <= GetItemCount(); ++n) {
    const MenuItem& item = *Item(n);
    if (item.hotKey != pressed) continue;
    if (!state.itemRoutine) {
      HideMenuChain(false);
    } else if (item.modifierCode == 0 || item.modifierCode == HeldModifierCode()) {
      // The key reports first and closes after.
      const std::weak_ptr<bool> living = alive;
      HWND window = state.window;
      const UserRoutine routine = state.itemRoutine;
      CallRoutineWithArgs(routine, {reinterpret_cast<intptr_t>(window), n});
      if (!living.expired() && state.window == window) HideMenuChain(false);
    }
    return;
  }
}
