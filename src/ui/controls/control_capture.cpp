// The form's mouse held for one component while a button is down, and given back; the cursor
// shown meanwhile.

#include "ui/controls/ui_control.h"
#include "ui/core/input_helpers.h"

void CaptureMouseForComponent(HWND window, int componentIndex, intptr_t cursor) {
  ComponentHost* host = HostOf(window);
  if (!host) return;
  host->CaptureMouse(componentIndex);
  if (cursor == -1) ::SetCursor(LoadStockCursor(9));
  else if (cursor > 0) ::SetCursor(reinterpret_cast<HCURSOR>(cursor));
}

void ReleaseComponentCapture(HWND window) {
  if (ComponentHost* host = HostOf(window)) host->ReleaseMouse(0);
}
