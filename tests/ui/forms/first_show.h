#pragma once

#include <windows.h>

#include "app/shell/threads.h"
#include "ui/forms/skin_form.h"

namespace test {

// Shows the form without taking the focus and dispatches messages until its first paint is
// handled; false when that does not come in time. A form never shown draws and presents nothing,
// so a test that reads its pictures or its presents starts from one shown so. Header only, so
// that the benchmarks use it too.
inline bool ShowUntilFirstPaint(SkinForm& form) {
  constexpr ULONGLONG kTimeoutMs = 5000;
  HWND window = form.WindowHandle();
  if (!window) return false;
  if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNOACTIVATE);
  const ULONGLONG start = GetTickCount64();
  while (!form.Painting().IsFirstShowDone() && GetTickCount64() - start < kTimeoutMs) {
    DispatchPendingMessages();
    if (!form.Painting().IsFirstShowDone()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return form.Painting().IsFirstShowDone();
}

}  // namespace test
