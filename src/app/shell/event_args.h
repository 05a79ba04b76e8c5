#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// The argument array handed to every routine the library calls on the application's
// behalf: user events ([form window, component index, values...]), component and form
// messages ([window, message, wParam, lParam]), draw hooks (sixteen values) and timer ticks.
class EventArgs {
 public:
  EventArgs() = default;
  EventArgs(std::initializer_list<intptr_t> items) : items_(items) {}

  std::size_t Count() const { return items_.size(); }
  // Items are numbered from 0 here; item 0 is the routine's first argument.
  intptr_t operator[](std::size_t index) const { return index < items_.size() ? items_[index] : 0; }
  void Add(intptr_t item) { items_.push_back(item); }
  const std::vector<intptr_t>& Items() const { return items_; }

 private:
  std::vector<intptr_t> items_;
};

// A routine the application registers (event routine, hook, timer routine). Its result
// flows back to the raiser, which gives it meaning.
using UserRoutine = std::function<intptr_t(const EventArgs&)>;

// Calls the routine with the arguments and answers its result unchanged; 0 for no routine.
intptr_t CallRoutineWithArgs(const UserRoutine& routine, const EventArgs& args);
