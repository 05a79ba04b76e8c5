// Dragging the opacity slider: one step (the slider repainted, the main window's opacity
// changed and presented) against one full redraw and present of the main window, both
// measured side by side in the same run. The goal is a ratio of at most 0.5.
// Run by hand: scripts/lib/wine-exec build/x86_64/tests/app/settings/opacity_slider_benchmark.exe
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window.h"
#include "app/countdown/main_window_settings.h"
#include "app/countdown/main_window_theme.h"
#include "app/countdown/toast.h"
#include "app/settings/settings_window.h"
#include "app/shell/program_constants.h"
#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/form_presenter.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/color_matrix.h"
#include "ui/drawing/image_strip.h"
#include "ui/forms/benchmark_library.h"
#include "ui/forms/form_painting.h"

using test::Time;

namespace {

GlobalObjectSlot* const kGlobals[] = {&MainWindow,         &SettingsWindow,  &Toast,         &DefaultFont,
                                      &ComponentRegistry,  &ComponentFontTable, &TintStreamImage, &TintImageSize,
                                      &CheckMarkStrip};

constexpr int kPasses = 200;

}  // namespace

int main() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  SettingsFolder = temp;
  SettingsFilePath = std::string(temp) + "opacity_slider_benchmark.ini";
  DeleteFileA(SettingsFilePath.c_str());
  ProductName = "Marlo倒计时";
  AppFontName = "微软雅黑";
  ThemeColor = 0xF58453;
  LabelTextColor = 0x606060;
  for (GlobalObjectSlot* slot : kGlobals) slot->Create();
  StartUiLibrary();
  BuildSettingsWindow();
  BuildMainWindow();
  LoadMainWindowSettings();
  SettingsWindowParts& s = *SettingsWindow;
  MainWindowParts& w = *MainWindow;
  s.form.Visible(1);
  test::PumpMessages();

  test::TimingPresenter presenter(CurrentFormPresenter());
  SetFormPresenterForTesting(&presenter);
  const HWND window = s.form.GetHostWindow();
  Slider& slider = s.opacitySlider;
  const RECT thumb = slider.ThumbRect();
  const int x = slider.GetHostX() + (thumb.left + thumb.right) / 2;
  const int y = slider.GetHostY() + (thumb.top + thumb.bottom) / 2;
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));

  test::Cost step, full;
  int changes = 0, stepPresents = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    const int before = slider.Position();
    const int presentsBefore = presenter.presents;
    test::Measure(step, presenter, [&] {
      SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + (pass % 2 == 0 ? 4 : 0), y));
      PresentPendingNow();  // the end of the step's batch of messages
    });
    stepPresents += presenter.presents - presentsBefore;
    if (slider.Position() != before) ++changes;
    test::Measure(full, presenter, [&] { w.form.Redraw(true, true); });
  }
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  // Where a step's time goes: the main window's opacity alone, its ground's alpha alone (the
  // kept ground composed at the new alpha and presented), and a rebuild of its ground (its
  // background painted again, composed and presented with the controls as they are).
  test::Cost opacity, alpha, ground;
  for (int pass = 0; pass < kPasses / 4; ++pass) {
    test::Measure(opacity, presenter, [&] { ApplyOpacity(100 + pass % 2); });
    test::Measure(alpha, presenter, [&] {
      BackgroundChange change;
      change.alpha = 100 + pass % 2;
      w.form.SetBackground(change);
    });
    test::Measure(ground, presenter, [&] { w.form.Redraw(true, false); });
  }
  SetFormPresenterForTesting(nullptr);
  // What the system asks for a present of the settings window: the slider's area alone against
  // the whole window. A step presents both windows; where the area costs as much as the whole,
  // the step's presents alone stand near the full redraw's one.
  double areaSeconds = 0, wholeSeconds = 0;
  {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bounds.right - bounds.left;
    info.bmiHeader.biHeight = -(bounds.bottom - bounds.top);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(dc, picture);
    const RECT area{slider.GetHostX(), slider.GetHostY(), slider.GetHostX() + slider.Width(),
                    slider.GetHostY() + slider.Height()};
    FormPresenter& system = CurrentFormPresenter();
    for (int pass = 0; pass < kPasses / 4; ++pass) {
      areaSeconds += test::Time([&] { system.PresentLayeredArea(window, dc, area); });
      wholeSeconds += test::Time([&] { system.PresentLayered(window, dc); });
    }
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);
    s.form.Redraw(true, true);
  }

  std::printf("opacity slider: %d of %d moves changed the opacity\n", changes, kPasses);
  std::printf("one step: %.3f ms (the system's presents %.3f ms); one full redraw and present of the main window: "
              "%.3f ms (%.3f ms)\n",
              step.total * 1000 / kPasses, step.system * 1000 / kPasses, full.total * 1000 / kPasses,
              full.system * 1000 / kPasses);
  std::printf("ratio %.2f (goal at most 0.5); %.2f presents a step (both windows)\n", step.total / full.total,
              static_cast<double>(stepPresents) / kPasses);
  std::printf("of which the main window's opacity: %.3f ms (its ground's alpha alone, composed and presented: "
              "%.3f ms, the system's present %.3f ms); its ground rebuilt and presented alone: %.3f ms "
              "(ratio %.2f to the full redraw)\n",
              opacity.total * 1000 / (kPasses / 4), alpha.total * 1000 / (kPasses / 4),
              alpha.system * 1000 / (kPasses / 4), ground.total * 1000 / (kPasses / 4),
              (ground.total / (kPasses / 4)) / (full.total / kPasses));
  std::printf("the system's present of the settings window: the slider's area alone %.3f ms, the whole window "
              "%.3f ms\n",
              areaSeconds * 1000 / (kPasses / 4), wholeSeconds * 1000 / (kPasses / 4));

  DestroyWindow(window);
  DestroyWindow(w.form.GetHostWindow());
  for (GlobalObjectSlot* slot : kGlobals) slot->Destroy();
  DeleteFileA(SettingsFilePath.c_str());
  return changes == kPasses ? 0 : 1;
}
