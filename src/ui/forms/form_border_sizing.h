#pragma once

#include <windows.h>

// Where a form hands a press over to the system's own sizing and move loops. Both loops are
// modal and last until the real left button is released, so tests put a recording loop in
// place of the system's, and with it the button state the loops depend on.
class FormMoveSizeLoop {
 public:
  virtual ~FormMoveSizeLoop() = default;
  // Whether the left button is down now (the asynchronous state, not that of a message).
  virtual bool LeftButtonDown();
  // The sizing loop for one edge or corner: edgeCommand is SC_SIZE plus a WMSZ_ value.
  // SendMessage's answer.
  virtual LRESULT Size(HWND window, WPARAM edgeCommand);
  // The move loop, as when the caption is dragged. SendMessage's answer.
  virtual LRESULT Move(HWND window);
};

FormMoveSizeLoop& CurrentFormMoveSizeLoop();
// nullptr puts the system's back.
void SetFormMoveSizeLoopForTesting(FormMoveSizeLoop* loop);

// The component's focusable flag: 1 when it takes the focus and keeps the mouse to itself,
// 0 when the window can be dragged through it. With set the flag is first replaced by value.
// 0 for a window without a registry entry or an index that names no component.
int ComponentFocusable(HWND window, int component, int value = 0, bool set = false);
