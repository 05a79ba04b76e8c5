#include "support/pointer_steps.h"

#include <windowsx.h>

#include <cstdlib>

#include "support/test_windows.h"

namespace test {

bool PumpUntilHandled(HWND window, UINT message, std::optional<POINT> at, DWORD timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  while (GetTickCount64() - start < timeoutMs) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if ((!window || msg.hwnd == window) && msg.message == message &&
          (!at || (std::abs(GET_X_LPARAM(msg.lParam) - at->x) <= 2 && std::abs(GET_Y_LPARAM(msg.lParam) - at->y) <= 2)))
        return true;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return false;
}

std::string ClickOn(HWND window, POINT client) {
  POINT screen = client;
  ClientToScreen(window, &screen);
  const std::string where = " at " + std::to_string(client.x) + ", " + std::to_string(client.y);
  SendPointerMove(screen);
  if (!PumpUntilHandled(window, WM_MOUSEMOVE, client)) return "the window did not handle the pointer's move" + where;
  SendLeftButton(true);
  if (!PumpUntilHandled(window, WM_LBUTTONDOWN)) return "the window did not handle the press" + where;
  SendLeftButton(false);
  if (!PumpUntilHandled(window, WM_LBUTTONUP)) return "the window did not handle the release" + where;
  return {};
}

std::string PressKey(WORD key) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = key;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
  if (!PumpUntilHandled(nullptr, WM_KEYUP)) return "no window handled the release of key " + std::to_string(key);
  return {};
}

void WaitOutDoubleClickTime() { PumpMessagesFor(GetDoubleClickTime() + 100); }

}  // namespace test
