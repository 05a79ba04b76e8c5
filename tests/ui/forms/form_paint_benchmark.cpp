// What painting a form costs, measured side by side in one run and printed as ratios:
// (1) a full Redraw and presentation of a 900 x 600 layered form with a colour background at
//     alpha 200, against the bare work it stands on: one GDI+ fill of a DIB of that size and
//     one UpdateLayeredWindow;
// (2) the composition of one control's 200 x 80 area against the composition of the whole
//     window, next to the ratio of their areas: into the stored composite (what a control
//     that changed presents) and as a picture of the caller's own.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "benchmark_library.h"
#include "app/shell/window_properties.h"
#include "ui/core/component_registry.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/skin_form.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int kWidth = 900, kHeight = 600;
constexpr int kPasses = 60;
constexpr RECT kDisplayRect{350, 260, 550, 340};  // the 200 x 80 control that changes

class Control : public UiElement {
 public:
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

// The controls of a main window: a few buttons, a panel and the display; half transparent.
struct Controls {
  std::vector<std::unique_ptr<Control>> elements;
  std::vector<ComponentRegistration> registrations;
  int display = 0;

  explicit Controls(HWND window) {
    const RECT rects[] = {{20, 20, 120, 50}, {140, 20, 240, 50}, {760, 20, 880, 50}, {20, 80, 880, 560},
                          kDisplayRect,      {100, 480, 300, 530}, {600, 480, 800, 530}};
    for (const RECT& rect : rects) {
      elements.push_back(std::make_unique<Control>());
      registrations.push_back(AddComponent(window, *elements.back(), 0, kKindStyledButton, rect));
      ComponentRecord* record = registrations.back().Record();
      if (!record) continue;
      record->surface = CreateMemoryDc(RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top});
      GdiFlush();
      for (int i = 0; i < record->surface.Width() * record->surface.Height(); ++i)
        record->surface.Bits()[i] = 0x80402010;
    }
    display = registrations[4].ComponentIndex();
  }
};

void BareFillAndPresent(HWND window, const MemoryDc& picture) {
  Gdiplus::GpGraphics* graphics = nullptr;
  GdipCreateFromHDC(picture.Dc(), &graphics);
  Gdiplus::GpSolidFill* brush = nullptr;
  GdipCreateSolidFill(0xC8203040, &brush);
  GdipFillRectangleI(graphics, brush, 0, 0, kWidth, kHeight);
  GdipDeleteBrush(brush);
  GdipDeleteGraphics(graphics);
  RECT rect{};
  GetWindowRect(window, &rect);
  POINT position{rect.left, rect.top}, source{0, 0};
  SIZE size{kWidth, kHeight};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(window, nullptr, &position, &size, picture.Dc(), &source, 0, &blend, ULW_ALPHA);
}

}  // namespace

int main() {
  const test::BenchmarkLibrary library;
  if (!library) return 1;

  {
    SkinForm form;
    HWND window = form.Create(test::BenchmarkFormOptions(kWidth, kHeight));
    HWND bare = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 40, 40,
                                kWidth, kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window || !bare) {
      std::printf("no windows\n");
      return 1;
    }
    const Controls controls(window);
    const MemoryDc barePicture = CreateMemoryDc(RECT{0, 0, kWidth, kHeight});

    for (int i = 0; i < 5; ++i) {  // warm-up: first allocations, caches
      form.Redraw(true, true);
      BareFillAndPresent(bare, barePicture);
      ComposeWindowImage(window);
    }
    ComposeOptions displayOnly;
    displayOnly.componentIndex = controls.display;
    double formTime = 0, bareTime = 0, fullTime = 0, partialTime = 0, fullCopyTime = 0, partialCopyTime = 0;
    for (int i = 0; i < kPasses; ++i) {  // interleaved, so drift hits both alike
      formTime += test::Time([&] { form.Redraw(true, true); });
      bareTime += test::Time([&] { BareFillAndPresent(bare, barePicture); });
    }
    // In runs of ten, as a control that animates presents again and again; the runs take
    // turns, so drift hits all alike.
    constexpr int kRun = 10;
    for (int i = 0; i < kPasses; i += kRun) {
      fullTime += test::Time([&] { for (int k = 0; k < kRun; ++k) ComposeIntoComposite(window); });
      partialTime += test::Time([&] { for (int k = 0; k < kRun; ++k) ComposeIntoComposite(window, displayOnly); });
      fullCopyTime += test::Time([&] { for (int k = 0; k < kRun; ++k) ComposeWindowImage(window); });
      partialCopyTime += test::Time([&] { for (int k = 0; k < kRun; ++k) ComposeWindowImage(window, displayOnly); });
    }
    const double ms = 1000.0 / kPasses;
    std::printf("redraw and present %.3f ms, bare fill and present %.3f ms, ratio %.3f (goal <= 1.5)\n",
                formTime * ms, bareTime * ms, formTime / bareTime);
    const double areaRatio = static_cast<double>((kDisplayRect.right - kDisplayRect.left) *
                                                 (kDisplayRect.bottom - kDisplayRect.top)) /
                             (kWidth * kHeight);
    std::printf("partial composition %.3f ms, full composition %.3f ms, ratio %.3f, area ratio %.3f (goal <= %.3f)\n",
                partialTime * ms, fullTime * ms, partialTime / fullTime, areaRatio, areaRatio + 0.05);
    std::printf("as a picture of its own: partial %.3f ms, full %.3f ms, ratio %.3f\n", partialCopyTime * ms,
                fullCopyTime * ms, partialCopyTime / fullCopyTime);
    std::printf("(%d passes of %dx%d)\n", kPasses, kWidth, kHeight);
    DestroyWindow(bare);
    DestroyWindow(window);
  }
  return 0;
}
