#include "ui/core/input_helpers.h"

#include "ui/core/ui_element.h"

HCURSOR LoadStockCursor(int kind) {
  // IDC_ARROW, then IDC_CROSS, IDC_HELP, IDC_IBEAM, IDC_NO, IDC_SIZEALL, IDC_SIZENESW,
  // IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_UPARROW, IDC_WAIT, IDC_HAND.
  static constexpr WORD kCursors[] = {32512, 32515, 32651, 32513, 32648, 32646, 32643,
                                      32645, 32642, 32644, 32516, 32514, 32649};
  const int index = kind >= 1 && kind <= 12 ? kind : 0;
  return LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursors[index]));
}

void SetMouseCapture(HWND window, std::optional<int> cursorKind, HWND classWindow) {
  if (cursorKind) {
    if (classWindow)
      SetClassLongPtrW(classWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadStockCursor(0)));
    else
      SetCursor(LoadStockCursor(*cursorKind));
  }
  const DWORD own = GetCurrentThreadId();
  const DWORD target = window ? GetWindowThreadProcessId(window, nullptr) : own;
  const bool attach = target != 0 && target != own;
  if (attach) AttachThreadInput(own, target, TRUE);
  if (window)
    SetCapture(window);
  else if (GetCapture())
    // Only a capture held: Wine follows every release with a mouse move of its own at the last
    // point it knows, and keeps answering that point, one the pointer may have left.
    ReleaseCapture();
  if (attach) AttachThreadInput(own, target, FALSE);
}

POINT GetClientOriginOnScreen(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window ? window : GetFocus(), &origin);
  return origin;
}

POINT GetMouseInClient(HWND window) {
  POINT cursor{};
  GetCursorPos(&cursor);
  if (!window) return cursor;
  const POINT origin = GetClientOriginOnScreen(window);
  return POINT{cursor.x - origin.x, cursor.y - origin.y};
}

POINT GetPointFromParam(int originX, int originY, int offsetX, int offsetY, LPARAM lParam) {
  if (lParam != 0) {
    const auto packed = static_cast<uint32_t>(lParam);
    return POINT{static_cast<int16_t>(packed & 0xFFFF) - offsetX, static_cast<int16_t>(packed >> 16) - offsetY};
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  return POINT{cursor.x - originX - offsetX, cursor.y - originY - offsetY};
}

bool IsKeyDown(int virtualKey, bool useKeyState) {
  // The high bit: the low one is the toggle of GetKeyState, and "pressed since the last call" of
  // GetAsyncKeyState, which holds a click long gone until someone asks.
  return (useKeyState ? GetKeyState(virtualKey) : GetAsyncKeyState(virtualKey)) < 0;
}

int CurrentKeyFlags() {
  return (GetKeyState(VK_CONTROL) < 0 ? kKeyCtrl : 0) | (GetKeyState(VK_SHIFT) < 0 ? kKeyShift : 0) |
         (GetKeyState(VK_MENU) < 0 ? kKeyAlt : 0);
}
