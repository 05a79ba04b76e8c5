#include "ui/core/method_thunk.h"

#include <float.h>

#include <array>
#include <utility>

#include "app/shell/exception_boundary.h"
#include "ui/core/method_thunk_entries.h"

namespace {

// A slot whose entry point went out to the system may stay installed after Free (a window
// left subclassed, a timer still queued), and the system cannot be asked. Such a slot is
// retired when freed and never handed to another element, so its callers reach nothing
// rather than the next owner; the table fills at last and Build answers empty. Slots whose
// entry points never went out are reused at once: their routines check the generation.
struct ThunkSlot {
  ThunkTarget* object = nullptr;
  ElementOperation operation = ElementOperation::WindowProc;
  int argumentCount = 0;
  int ownOperation = 0;
  uint32_t generation = 0;  // tells a freed slot's old routines from its new holder
  bool inUse = false;
  bool entryHandedOut = false;
};

static_assert(MethodThunk::kSlotCount == kMethodThunkEntryCount);
std::array<ThunkSlot, MethodThunk::kSlotCount> g_slots;

#if defined(_WIN64)
constexpr unsigned kControlWordMask = _MCW_DN | _MCW_EM | _MCW_RC;
#else
constexpr unsigned kControlWordMask = _MCW_DN | _MCW_EM | _MCW_RC | _MCW_IC | _MCW_PC;
#endif

// Restores the caller's floating-point control word whatever the operation did to it.
class FloatingPointGuard {
 public:
  FloatingPointGuard() : saved_(_controlfp(0, 0)) {
    _fpreset();
    _controlfp(_CW_DEFAULT, kControlWordMask);  // the platform's default precision, rounding and masks
  }
  ~FloatingPointGuard() {
    _clearfp();
    _controlfp(saved_, kControlWordMask);
  }
  FloatingPointGuard(const FloatingPointGuard&) = delete;
  FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

 private:
  unsigned saved_;
};

intptr_t CallSlot(std::size_t slot, const EventArgs& args) {
  if (slot >= g_slots.size() || !g_slots[slot].inUse) return 0;
  const ThunkSlot& bound = g_slots[slot];
  if (static_cast<int>(args.Count()) != bound.argumentCount) return 0;
  FloatingPointGuard guard;
  return bound.object->RunBoundOperation(bound.operation, args, bound.ownOperation);
}

bool IsFourArgumentMessageShape(ElementOperation operation) {
  return operation == ElementOperation::WindowProc || operation == ElementOperation::FilterMessage;
}

bool IsTimerShape(ElementOperation operation) {
  return operation == ElementOperation::OnTimer || operation == ElementOperation::OnFadeTimer;
}

}  // namespace

// The bodies of all the entry points, with the one exception guard that serves them all.

// A window whose procedure slot was freed is left to DefWindowProc, as after an exception.
LRESULT METHOD_THUNK_BODY EnterThunkWindowProc(std::size_t slot, HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) noexcept {
  const auto unanswered = [&] { return DefWindowProcW(window, message, wParam, lParam); };
  return CallGuarded("MethodThunk window procedure", unanswered, [&]() -> LRESULT {
    if (!g_slots[slot].inUse) return unanswered();
    return CallSlot(slot, {reinterpret_cast<intptr_t>(window), static_cast<intptr_t>(message),
                           static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam)});
  });
}

void METHOD_THUNK_BODY EnterThunkTimerProc(std::size_t slot, HWND window, UINT message, UINT_PTR timerId,
                                           DWORD time) noexcept {
  RunGuarded("MethodThunk timer procedure", [&] {
    CallSlot(slot, {reinterpret_cast<intptr_t>(window), static_cast<intptr_t>(message),
                    static_cast<intptr_t>(timerId), static_cast<intptr_t>(time)});
  });
}

MethodThunk MethodThunk::Build(ThunkTarget* object, ElementOperation operation, int argumentCount,
                               int ownOperation) {
  if (!object || argumentCount < 0 || argumentCount > kMaxArguments) return {};
  for (std::size_t slot = 0; slot < g_slots.size(); ++slot) {
    ThunkSlot& candidate = g_slots[slot];
    if (candidate.inUse || candidate.entryHandedOut) continue;
    candidate.object = object;
    candidate.operation = operation;
    candidate.argumentCount = argumentCount;
    candidate.ownOperation = ownOperation;
    candidate.inUse = true;
    ++candidate.generation;
    return MethodThunk(slot);
  }
  return {};
}

MethodThunk& MethodThunk::operator=(MethodThunk&& other) noexcept {
  if (this != &other) {
    Free();
    slot_ = std::exchange(other.slot_, kNoSlot);
  }
  return *this;
}

int MethodThunk::ArgumentCount() const { return *this ? g_slots[slot_].argumentCount : 0; }

intptr_t MethodThunk::Call(const EventArgs& args) const { return *this ? CallSlot(slot_, args) : 0; }

UserRoutine MethodThunk::AsRoutine() const {
  if (!*this) return {};
  const std::size_t slot = slot_;
  const uint32_t generation = g_slots[slot].generation;
  return [slot, generation](const EventArgs& args) -> intptr_t {
    if (g_slots[slot].generation != generation) return 0;
    return CallSlot(slot, args);
  };
}

WNDPROC MethodThunk::AsWindowProc() const {
  if (!*this || g_slots[slot_].argumentCount != 4 || !IsFourArgumentMessageShape(g_slots[slot_].operation))
    return nullptr;
  g_slots[slot_].entryHandedOut = true;
  return ThunkWindowProcEntry(slot_);
}

TIMERPROC MethodThunk::AsTimerProc() const {
  if (!*this || g_slots[slot_].argumentCount != 4 || !IsTimerShape(g_slots[slot_].operation)) return nullptr;
  g_slots[slot_].entryHandedOut = true;
  return ThunkTimerProcEntry(slot_);
}

void MethodThunk::Free() {
  if (!*this) return;
  ThunkSlot& slot = g_slots[slot_];
  slot.inUse = false;
  slot.object = nullptr;
  slot_ = kNoSlot;
}
