// Presents gathered over a batch of messages. A hover that leaves one button and enters the
// next starts two fades, fades tick together, a slider and its caption repaint for one step:
// each marks its area, and the form brings the union of them to the screen once, when the
// thread's queue is empty. A system layered update costs far more than composing an area.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/shell/exception_boundary.h"
#include "app/shell/message_dispatch.h"
#include "app/shell/message_loop.h"
#include "ui/core/form_presenter.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_painting.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

// Beyond this many separate areas a form composes their union instead.
constexpr size_t kMostAreas = 8;
// A loop of the system's (a window drag, a common dialog) never calls the library when its
// queue is empty: a timer's tick, which comes only when nothing else is queued, stands in
// there. Inside the library's own loops it leaves the present to the end of the batch.
constexpr UINT kTimerInterval = 10;

struct PendingPresents {
  std::vector<HWND> windows;  // in the order they were first marked
  UINT_PTR timer = 0;
  uint64_t dispatchedAtTick = 0;  // by the thread's own loops, at the timer's last tick
  bool presenting = false;
};

// Each user-interface thread presents its own windows.
thread_local PendingPresents t_pending;

void CALLBACK PresentOnTimer(HWND, UINT, UINT_PTR, DWORD) {
  RunGuarded("PresentOnTimer", [] {
    const uint64_t dispatched = MessagesDispatchedByOwnLoops();
    if (dispatched != t_pending.dispatchedAtTick) {
      t_pending.dispatchedAtTick = dispatched;
      return;
    }
    PresentPendingNow();
  });
}

void StopTimer() {
  if (t_pending.timer != 0) KillRoutineTimer(nullptr, t_pending.timer);
  t_pending.timer = 0;
}

RECT UnionOf(const std::vector<RECT>& areas) {
  RECT all = areas.front();
  for (const RECT& area : areas) UnionRect(&all, &all, &area);
  return all;
}

}  // namespace

void FormPainting::MarkPresentPending(const RECT& area) {
  HWND window = form_.WindowHandle();
  // What a control asks to present while the composing of a present makes it repaint is
  // in that present already.
  if (!window || IsRectEmpty(&area) || t_pending.presenting) return;
  std::vector<RECT>& areas = state_.pendingPresent;
  // An area that meets one already marked joins it, so nothing is composed twice.
  RECT joined = area;
  std::erase_if(areas, [&](const RECT& marked) {
    RECT meeting{};
    if (!IntersectRect(&meeting, &marked, &joined)) return false;
    UnionRect(&joined, &joined, &marked);
    return true;
  });
  areas.push_back(joined);
  if (areas.size() > kMostAreas) areas = {UnionOf(areas)};

  PendingPresents& pending = t_pending;
  if (std::find(pending.windows.begin(), pending.windows.end(), window) == pending.windows.end())
    pending.windows.push_back(window);
  if (pending.timer == 0) {
    pending.dispatchedAtTick = MessagesDispatchedByOwnLoops();
    SetQueueEmptyRoutine(&PresentPendingNow);
    pending.timer = SetRoutineTimer(nullptr, 0, kTimerInterval, &PresentOnTimer);
  }
}

void FormPainting::PresentPending() {
  const std::vector<RECT> areas = std::move(state_.pendingPresent);
  state_.pendingPresent.clear();
  HWND window = form_.WindowHandle();
  if (areas.empty() || !window || !IsWindow(window)) return;
  // A form hidden since it let its pictures go composes nothing: its show composes it whole.
  if (state_.surfacesReleased) return;
  ComposeOptions options = CrossFadeOptions(form_.Background().CrossFadeNow());
  HDC composed = nullptr;
  for (const RECT& area : areas) {
    options.rect = area;
    composed = ComposeIntoComposite(window, options);
  }
  if (!composed) return;
  const RECT all = UnionOf(areas);
  // Only target windows are marked: the window's road is its own, and no owner's.
  PresentPicture(PresentTargetOf(window, IsLayered(), nullptr), composed, &all);
}

bool MarkPresentPending(HWND window, const RECT& area) {
  SkinForm* form = FormOfWindow(window);
  if (!form) return false;
  form->Painting().MarkPresentPending(area);
  return true;
}

void PresentPendingNow() {
  PendingPresents& pending = t_pending;
  if (pending.presenting) return;
  struct Presenting {
    bool& flag;
    explicit Presenting(bool& target) : flag(target) { flag = true; }
    ~Presenting() { flag = false; }
  } presenting(pending.presenting);
  StopTimer();
  const std::vector<HWND> windows = std::move(pending.windows);
  pending.windows.clear();
  for (HWND window : windows)
    if (SkinForm* form = FormOfWindow(window)) form->Painting().PresentPending();
}
