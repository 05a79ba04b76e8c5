// What a control's repaint costs against the form's: one 120 x 40 control on a 900 x 600
// layered form drawn and presented (its area composed and brought to the screen), against a
// full Redraw of the form with every control and its presentation, measured side by side in
// one run. Two ratios are printed: of our own work (all but the system's layered updates,
// timed apart inside the presenter) and of the total. Under Wine the system's update costs
// the whole window whatever the dirty rectangle, so the total stays near the form's. A small
// invalidated rectangle of the control is measured the same way. A control's present waits
// for the end of its batch of messages; each measurement ends its batch.

#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "../forms/benchmark_library.h"
#include "../forms/first_show.h"
#include "ui/controls/ui_control.h"
#include "ui/core/form_presenter.h"
#include "ui/forms/form_painting.h"
#include "ui/forms/skin_form.h"

using test::Cost;
using test::Measure;
using test::PumpMessages;
using test::TimingPresenter;

namespace {

constexpr int kWidth = 900, kHeight = 600;
constexpr int kPasses = 60;

}  // namespace

int main() {
  const test::BenchmarkLibrary library;
  if (!library) return 1;
  TimingPresenter presenter(CurrentFormPresenter());
  SetFormPresenterForTesting(&presenter);
  {
    SkinForm form;
    HWND window = form.Create(test::BenchmarkFormOptions(kWidth, kHeight));
    if (!window) {
      std::printf("no window\n");
      SetFormPresenterForTesting(nullptr);
      return 1;
    }
    PumpMessages();
    test::ShowUntilFirstPaint(form);

    // The controls of a main window: a few buttons, a panel and the one that changes.
    const RECT rects[] = {{20, 20, 120, 50},   {140, 20, 240, 50},   {760, 20, 880, 50},  {20, 80, 880, 560},
                          {390, 280, 510, 320}, {100, 480, 300, 530}, {600, 480, 800, 530}};
    std::vector<std::unique_ptr<UiControl>> controls;
    for (const RECT& r : rects) {
      controls.push_back(std::make_unique<UiControl>());
      controls.back()->Create(window, {.place = {.x = r.left,
                                                 .y = r.top,
                                                 .width = r.right - r.left,
                                                 .height = r.bottom - r.top},
                                       .backColor = 0x806040, .backAlpha = 128, .kind = kKindShape});
    }
    UiControl& changing = *controls[4];
    const RECT small{50, 15, 60, 25};  // 10 x 10 inside the changing control

    const auto redrawControl = [&] {
      changing.Redraw();
      PresentPendingNow();
    };
    const auto invalidatePart = [&] {
      changing.Invalidate(small);
      PresentPendingNow();
    };
    for (int i = 0; i < 5; ++i) {  // warm-up: first allocations, caches
      form.Redraw(true, true);
      redrawControl();
      invalidatePart();
    }
    Cost control, whole, part;
    for (int i = 0; i < kPasses; ++i) {  // interleaved, so drift hits all alike
      Measure(control, presenter, redrawControl);
      Measure(whole, presenter, [&] { form.Redraw(true, true); });
      Measure(part, presenter, invalidatePart);
    }
    const double ms = 1000.0 / kPasses;
    std::printf("form redraw and present: %.3f ms, of which our own work %.3f ms\n", whole.total * ms,
                whole.Own() * ms);
    std::printf("control repaint and present: %.3f ms, of which our own work %.3f ms\n", control.total * ms,
                control.Own() * ms);
    std::printf("ratio of our own work %.3f (goal <= 0.05), of the total %.3f (the system's layered update %.3f ms)\n",
                control.Own() / whole.Own(), control.total / whole.total, control.system * ms);
    std::printf("10x10 invalidated rectangle: %.3f ms, of which our own work %.3f ms (ratio of own work %.3f)\n",
                part.total * ms, part.Own() * ms, part.Own() / whole.Own());
    std::printf("(%d passes, a 120x40 control on a %dx%d layered form)\n", kPasses, kWidth, kHeight);
    controls.clear();
    DestroyWindow(window);
  }
  SetFormPresenterForTesting(nullptr);
  return 0;
}
