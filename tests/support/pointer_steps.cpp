#include "support/pointer_steps.h"

#include <windowsx.h>

#include <cstdlib>

namespace test {

bool PumpUntilHandled(HWND window, UINT message, std::optional<POINT> at, DWORD timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  while (GetTickCount64() - start < timeoutMs) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (msg.hwnd == window && msg.message == message &&
          (!at || (std::abs(GET_X_LPARAM(msg.lParam) - at->x) <= 2 && std::abs(GET_Y_LPARAM(msg.lParam) - at->y) <= 2)))
        return true;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return false;
}

}  // namespace test
