#pragma once

// The little a text box asks of the system's input method: where the composition window
// stands and the finished string of a composition. The product talks to imm32; tests install
// a fake, since a display without an input method has no context to read.

#include <windows.h>

#include <optional>
#include <string>

class InputMethod {
 public:
  virtual ~InputMethod() = default;
  // The composition window at a point of the window's client area.
  virtual void MoveCompositionWindow(HWND window, POINT at) = 0;
  // The composition's result string, exactly as the input method holds it; nothing when the
  // window has no input context or no result.
  virtual std::optional<std::wstring> ReadResult(HWND window) = 0;
};

// The installed input method; the system's unless a test installed another.
InputMethod& CurrentInputMethod();
// nullptr puts the system's back. The caller keeps the object alive while it is installed.
void InstallInputMethod(InputMethod* method);
