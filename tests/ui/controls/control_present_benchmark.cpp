// What a control's repaint costs against the form's: one 120 x 40 control on a 900 x 600
// layered form drawn and presented (its area composed and brought to the screen), against a
// full Redraw of the form with every control and its presentation, measured side by side in
// one run and printed as a ratio. The system's update of the layered window, which a
// control's present ends with, is measured alone as well: its share of the control's time.

#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "../forms/benchmark_library.h"
#include "app/shell/window_properties.h"
#include "ui/controls/ui_control.h"
#include "ui/forms/form_presenter.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kWidth = 900, kHeight = 600;
constexpr int kPasses = 60;

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int main() {
  const test::BenchmarkLibrary library;
  if (!library) return 1;
  {
    SkinForm form;
    HWND window = form.Create(test::BenchmarkFormOptions(kWidth, kHeight));
    if (!window) {
      std::printf("no window\n");
      return 1;
    }
    PumpMessages();
    SetNumberProperty(window, kFirstShowDoneProperty, 1);

    // The controls of a main window: a few buttons, a panel and the one that changes.
    const RECT rects[] = {{20, 20, 120, 50},   {140, 20, 240, 50},   {760, 20, 880, 50},  {20, 80, 880, 560},
                          {390, 280, 510, 320}, {100, 480, 300, 530}, {600, 480, 800, 530}};
    std::vector<std::unique_ptr<UiControl>> controls;
    for (const RECT& r : rects) {
      controls.push_back(std::make_unique<UiControl>());
      controls.back()->Create(window, {.x = r.left, .y = r.top, .width = r.right - r.left, .height = r.bottom - r.top,
                                       .backColor = 0x806040, .backAlpha = 128, .kind = kKindShape});
    }
    UiControl& changing = *controls[4];

    for (int i = 0; i < 5; ++i) {  // warm-up: first allocations, caches
      form.Redraw(true, true);
      changing.Redraw();
    }
    const RECT area = changing.GetBounds();
    double controlTime = 0, formTime = 0, systemTime = 0;
    for (int i = 0; i < kPasses; ++i) {  // interleaved, so drift hits all alike
      controlTime += test::Time([&] { changing.Redraw(); });
      formTime += test::Time([&] { form.Redraw(true, true); });
      systemTime += test::Time([&] { CurrentFormPresenter().PresentLayeredArea(window, form.Composite().Dc(), area); });
    }
    const double ms = 1000.0 / kPasses;
    std::printf("control repaint and present %.3f ms, form redraw and present %.3f ms, ratio %.3f (goal <= 0.1)\n",
                controlTime * ms, formTime * ms, controlTime / formTime);
    std::printf("of which the system's layered update %.3f ms (%.0f%%)\n", systemTime * ms,
                100.0 * systemTime / controlTime);
    std::printf("(%d passes, a 120x40 control on a %dx%d layered form)\n", kPasses, kWidth, kHeight);
    controls.clear();
    DestroyWindow(window);
  }
  return 0;
}
