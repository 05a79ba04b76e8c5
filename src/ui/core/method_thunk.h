#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "app/shell/event_args.h"

// The operations of an element that a plain routine address can be bound to.
enum class ElementOperation {
  WindowProc,       // window, message, wParam, lParam
  Paint,            // reason, value, value
  GetEventHandler,  // event number
  OnTimer,          // window, message, timer id, time
  OnFadeTimer,      // window, message, timer id, time
  ReservedHandler,  // three values
  FilterMessage,    // window, message, wParam, lParam
  OwnOperation,     // a numbered operation of the element's own class: UiElement::CallOwnOperation
};

// What a thunk is bound to: an object that runs an operation with the arguments packed as the
// thunk receives them. The element implements it, so that the thunk table knows nothing of it.
class ThunkTarget {
 public:
  // A target without operations answers 0, as an empty thunk does.
  virtual intptr_t RunBoundOperation(ElementOperation /*operation*/, const EventArgs& /*args*/, int /*ownOperation*/) {
    return 0;
  }

 protected:
  ~ThunkTarget() = default;
};

// A plain routine address bound to one operation of one element, for the system and for
// CallRoutineWithArgs. No code is generated: each thunk takes one slot of a fixed table of
// entry points, and the entry point looks its element and operation up. The bound
// operation runs with a freshly reset floating-point unit, and the caller's floating-point
// control word is restored afterwards. Freeing the thunk frees its slot; a slot whose entry
// point was handed to the system is never given to another element, since the entry may
// still be installed, and then reaches nothing.
class MethodThunk {
 public:
  static constexpr int kMaxArguments = 128;
  static constexpr std::size_t kSlotCount = 256;

  // An empty thunk when the argument count is outside 0..128 or no slot is left.
  // An own operation's number goes with ElementOperation::OwnOperation only.
  static MethodThunk Build(ThunkTarget* object, ElementOperation operation, int argumentCount,
                           int ownOperation = 0);

  MethodThunk() = default;
  ~MethodThunk() { Free(); }
  MethodThunk(MethodThunk&& other) noexcept : slot_(other.slot_) { other.slot_ = kNoSlot; }
  MethodThunk& operator=(MethodThunk&& other) noexcept;
  MethodThunk(const MethodThunk&) = delete;
  MethodThunk& operator=(const MethodThunk&) = delete;

  explicit operator bool() const { return slot_ != kNoSlot; }
  int ArgumentCount() const;

  // Calls the bound operation with the arguments in order; 0 for an empty thunk or a count
  // that is not the thunk's own.
  intptr_t Call(const EventArgs& args) const;
  // The same call as a routine for CallRoutineWithArgs; it stops working once freed.
  UserRoutine AsRoutine() const;

  // Entry points for the system, for thunks of the matching shape (nullptr otherwise). Once
  // freed, the window procedure answers as DefWindowProc and the timer procedure does
  // nothing; the slot stays retired for the life of the process.
  WNDPROC AsWindowProc() const;
  TIMERPROC AsTimerProc() const;

  void Free();

 private:
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
  explicit MethodThunk(std::size_t slot) : slot_(slot) {}
  std::size_t slot_ = kNoSlot;
};

// A callback thunk made once for one of an element's own operations.
struct CachedMethodThunk {
  int ownOperation = 0;
  MethodThunk thunk;  // empty when it could not be made; kept so that it is not tried again
};
