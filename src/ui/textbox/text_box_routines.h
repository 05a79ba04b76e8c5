#pragma once

#include <utility>

#include "app/shell/event_args.h"
#include "ui/textbox/text_box_records.h"

// The application's routines a text box calls. Each is called with [form window, component
// index, ...]: text changed after every change of the text; selection changed with start
// paragraph, offset, end paragraph, offset; char with the character (0 drops it); value
// changed with the spin step; wheel with position, maximum, down; scroll with the reported
// position, maximum, down.
class TextBoxRoutines {
 public:
  void SetTextChangedHandler(UserRoutine routine) { events_.textChanged = std::move(routine); }
  void SetSelectionChangedHandler(UserRoutine routine) { events_.selectionChanged = std::move(routine); }
  void SetCharHandler(UserRoutine routine) { events_.character = std::move(routine); }
  void SetValueChangedHandler(UserRoutine routine) { events_.valueChanged = std::move(routine); }
  void SetMouseWheelHandler(UserRoutine routine) { events_.wheel = std::move(routine); }
  void SetScrollHandler(UserRoutine routine) { events_.scroll = std::move(routine); }

 protected:
  TextBoxEvents events_;
};
