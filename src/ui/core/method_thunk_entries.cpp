// 2 x 256 entry points that differ only in their slot number. The 32-bit build compiles this
// file without exception tables: an entry is a jump into a body that lets no exception out,
// so an unwind record for each entry would only take room.
#include "ui/core/method_thunk_entries.h"

#include <array>
#include <utility>

namespace {

template <std::size_t Slot>
LRESULT CALLBACK WindowProcEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return EnterThunkWindowProc(Slot, window, message, wParam, lParam);
}

template <std::size_t Slot>
void CALLBACK TimerProcEntry(HWND window, UINT message, UINT_PTR timerId, DWORD time) noexcept {
  EnterThunkTimerProc(Slot, window, message, timerId, time);
}

template <std::size_t... Slots>
constexpr std::array<WNDPROC, sizeof...(Slots)> MakeWindowProcEntries(std::index_sequence<Slots...>) {
  return {&WindowProcEntry<Slots>...};
}

template <std::size_t... Slots>
constexpr std::array<TIMERPROC, sizeof...(Slots)> MakeTimerProcEntries(std::index_sequence<Slots...>) {
  return {&TimerProcEntry<Slots>...};
}

constexpr auto kWindowProcEntries = MakeWindowProcEntries(std::make_index_sequence<kMethodThunkEntryCount>());
constexpr auto kTimerProcEntries = MakeTimerProcEntries(std::make_index_sequence<kMethodThunkEntryCount>());

}  // namespace

WNDPROC ThunkWindowProcEntry(std::size_t slot) { return kWindowProcEntries[slot]; }

TIMERPROC ThunkTimerProcEntry(std::size_t slot) { return kTimerProcEntries[slot]; }
