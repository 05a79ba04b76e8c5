// A control's timers and fades. One procedure finds the control by the timer's id in the
// process's table and calls it.

#include <windows.h>

#include <algorithm>

#include "app/shell/exception_boundary.h"
#include "app/shell/message_dispatch.h"
#include "app/shell/owned_handle.h"
#include "ui/controls/ui_control.h"
#include "ui/core/component_registry.h"
#include "ui/core/windowless_timers.h"
#include "ui/drawing/dc_canvas.h"

namespace {

constexpr int kAlphaStep = 25;
constexpr int kLastBlendAlpha = 200;
constexpr int kOpaque = 255;

struct TimerOwner {
  UiControl* control = nullptr;
  bool fade = false;
};

// User-interface thread only, like every control.
WindowlessTimers<TimerOwner>& ControlTimers() {
  static WindowlessTimers<TimerOwner> timers;
  return timers;
}

UINT_PTR StartSystemTimer(UiControl* control, bool fade, int interval) {
  return ControlTimers().Start(TimerOwner{control, fade}, static_cast<UINT>(std::max(interval, 0)), &ControlTimerProc);
}

int StopSystemTimer(UINT_PTR id) { return ControlTimers().Stop(id) ? 1 : 0; }

// The size of the window the host sits in (for an owned pop-up, its owner); 0 without one.
SIZE ParentWindowSize(HWND host) {
  HWND parent = host ? GetParent(host) : nullptr;
  RECT rect{};
  if (parent) GetWindowRect(parent, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

void CALLBACK ControlTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time) {
  RunGuarded("ControlTimerProc", [&] {
    const std::optional<TimerOwner> owner = ControlTimers().OwnerOfTick(timerId);
    if (!owner) return;
    if (owner->fade) owner->control->OnFadeTimer(window, message, timerId, time);
    else owner->control->OnTimer(window, message, timerId, time);
  });
}

UINT_PTR UiControl::StartTimer(int interval) {
  if (!IsCreated() || !RegistryEntryOf(hostWindow)) return 0;
  return StartSystemTimer(this, false, interval);
}

int UiControl::StopTimer(UINT_PTR id) {
  const TimerOwner* owner = ControlTimers().Find(id);
  if (!owner || owner->control != this || owner->fade) return 0;
  return StopSystemTimer(id);
}

void UiControl::StopFadeTimer() {
  if (state.fadeTimer != 0) StopSystemTimer(state.fadeTimer);
  state.fadeTimer = 0;
}

void UiControl::StopAllTimers() {
  ControlTimers().StopWhere([this](const TimerOwner& owner) { return owner.control == this; });
  state.fadeTimer = 0;
}

void UiControl::DropFades() {
  StopFadeTimer();
  state.fades.clear();
}

int UiControl::FindFinishedFade() const {
  for (size_t n = 0; n < state.fades.size(); ++n)
    if (state.fades[n].finished) return static_cast<int>(n + 1);
  return 0;
}

int UiControl::FindFade(int id) const {
  for (size_t n = 0; n < state.fades.size(); ++n)
    if (state.fades[n].id == id && !state.fades[n].finished) return static_cast<int>(n + 1);
  return 0;
}

bool UiControl::StartFade(MemoryDc picture, const FadeOptions& options) {
  // A fade that does not start releases its picture with the argument.
  if (!picture || disabled || !IsCreated() || !RegistryEntryOf(hostWindow)) return false;
  const SIZE parentSize = ParentWindowSize(hostWindow);
  FinishFade(options.id);
  int slot = FindFinishedFade();
  if (slot == 0) {
    state.fades.emplace_back();
    slot = static_cast<int>(state.fades.size());
  }
  state.fades[slot - 1] = FadeItem{.id = options.id,
                          .finished = false,
                          .picture = std::move(picture),
                          .alpha = options.startAlpha,
                          .clipFigure = options.clipFigure,
                          .x = options.x,
                          .y = options.y,
                          .width = options.width.value_or(width),
                          .height = options.height.value_or(height),
                          .parentSize = parentSize};
  DrawFadeFrame(slot);
  Present();
  if (state.fadeTimer == 0) {
    state.fadeTimer = StartSystemTimer(this, true, options.interval);
    // Without a timer the fade would stand still half-way.
    if (state.fadeTimer == 0) FinishFades();
  }
  return true;
}

bool UiControl::DrawFadeFrame(int n) {
  if (n < 1 || n > static_cast<int>(state.fades.size()) || state.fades[n - 1].finished) return false;
  if (disabled) {
    DropFades();
    Present();
    return false;
  }
  FadeItem& fade = state.fades[n - 1];
  HDC surface = SurfaceDc();
  const bool clipped = fade.clipFigure && surface;
  if (clipped) {
    const OwnedRegion figure = TouchedPixels(*fade.clipFigure);
    SelectClipRgn(surface, figure.get());
  }
  if (fade.alpha > kLastBlendAlpha) fade.alpha = kOpaque;
  bool drawn = false;
  if (fade.alpha == kOpaque) {
    fade.finished = true;
    drawn = BitBlt(surface, fade.x, fade.y, fade.width, fade.height, fade.picture.Dc(), 0, 0, SRCCOPY) != FALSE;
    fade.picture.Reset();
  } else {
    drawn = AlphaBlendConstant(surface, fade.x, fade.y, fade.width, fade.height, fade.picture.Dc(), 0, 0,
                               fade.width, fade.height, fade.alpha);
  }
  if (clipped) SelectClipRgn(surface, nullptr);
  if (!drawn) {
    // A blend that fails ends its fade with the plain copy.
    fade.alpha = kOpaque;
    fade.finished = true;
    if (fade.picture)
      BitBlt(surface, fade.x, fade.y, fade.width, fade.height, fade.picture.Dc(), 0, 0, SRCCOPY);
    fade.picture.Reset();
    return false;
  }
  fade.alpha += kAlphaStep;
  if (fade.finished) return true;
  const SIZE parentSize = ParentWindowSize(hostWindow);
  if (parentSize.cx != fade.parentSize.cx || parentSize.cy != fade.parentSize.cy) {
    // The control may have been laid out again under its fades: they end, it draws afresh,
    // once (final frames look no further, so finishing does not nest).
    FinishFades();
    Redraw();
  }
  return true;
}

void UiControl::OnFadeTimer(HWND, UINT, UINT_PTR, DWORD) {
  const size_t count = state.fades.size();
  size_t finished = 0;
  for (size_t n = 1; n <= count; ++n) {
    DrawFadeFrame(static_cast<int>(n));
    // A frame may have ended every fade.
    if (state.fades.size() < n) {
      finished = state.fades.size();
      break;
    }
    if (state.fades[n - 1].finished) ++finished;
  }
  if (finished == state.fades.size()) DropFades();
  Present();
}

void UiControl::FinishFade(int id) {
  const int slot = FindFade(id);
  if (slot == 0) return;
  state.fades[slot - 1].alpha = kOpaque;
  DrawFadeFrame(slot);
}

void UiControl::FinishFades() {
  const bool running = state.fadeTimer != 0;
  StopFadeTimer();
  // A frame may end every fade itself (a disabled control): the list is read again each time.
  for (size_t n = 1; n <= state.fades.size(); ++n) {
    state.fades[n - 1].alpha = kOpaque;
    DrawFadeFrame(static_cast<int>(n));
  }
  state.fades.clear();
  if (running) Present();
}
