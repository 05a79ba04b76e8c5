// What finding the component under the mouse costs on a form of the main window's size:
// 1,000 hit tests over a 900 x 600 form with 40 components, against 1,000 bare walks of
// the same rectangles with PtInRect, topmost first. Prints the times and their ratio, once
// with plain components and once with every fifth one pixel tested, and what the two
// system calls cost that a hit test cannot do without: the look-up of the window's registry
// index (one per hit test and per question to a component) and the cursor position (per
// pixel test).

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchmark_library.h"
#include "ui/core/component_registry.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kWidth = 900, kHeight = 600;
constexpr int kComponents = 40;
constexpr int kPoints = 1000;
constexpr int kRounds = 20;

// A control that catches the mouse: a plain one lets nothing through; a shaped one asks to
// be pixel tested and has an opaque picture, so it catches the mouse too.
class BenchComponent : public UiElement {
 public:
  void Add(HWND window, const RECT& rect, bool shaped) {
    componentRegistration = AddComponent(window, *this, 0, kKindStyledButton, rect);
    pixelTested = shaped;
    if (!shaped) return;
    ComponentRecord* record = componentRegistration.Record();
    record->surface = CreateMemoryDc(RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top});
    GdiFlush();
    for (int i = 0; i < record->surface.Width() * record->surface.Height(); ++i) record->surface.Bits()[i] = 0xFF336699;
  }
  bool TestsMouseByPixel() const override { return pixelTested; }
  intptr_t WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }

 private:
  bool pixelTested = false;
};

// Eight columns of five rows with some overlap, so that some points meet two components
// and some none.
std::vector<RECT> LayOutComponents() {
  std::vector<RECT> rects;
  for (int i = 0; i < kComponents; ++i) {
    const int column = i % 8, row = i / 8;
    const int left = 20 + column * 108, top = 30 + row * 110;
    rects.push_back(RECT{left, top, left + 120, top + 90});
  }
  return rects;
}

std::vector<POINT> SpreadPoints() {
  std::vector<POINT> points;
  uint32_t seed = 12345;
  for (int i = 0; i < kPoints; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % kWidth);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % kHeight);
    points.push_back(POINT{x, y});
  }
  return points;
}

int BareWalk(const std::vector<RECT>& rects, POINT point) {
  for (int i = static_cast<int>(rects.size()); i-- > 0;)
    if (PtInRect(&rects[static_cast<std::size_t>(i)], point)) return i + 1;
  return 0;
}

template <typename Call>
double MillisecondsFor(int count, Call call) {
  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  for (int i = 0; i < count; ++i) call();
  QueryPerformanceCounter(&t1);
  return test::Seconds(t0, t1) * 1000;
}

volatile int sink = 0;

// One form with the 40 components, every shapedEvery-th pixel tested (0: none); false when
// the hit tests and the bare walks disagree.
bool RunScene(std::size_t shapedEvery, const char* label) {
  SkinForm form;
  FormCreateOptions options;
  options.visible = false;
  options.x = 0;
  options.y = 0;
  options.width = kWidth;
  options.height = kHeight;
  HWND window = form.Create(options);
  if (!window) {
    std::printf("the form was not created\n");
    return false;
  }
  const std::vector<RECT> rects = LayOutComponents();
  std::vector<std::unique_ptr<BenchComponent>> components;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    components.push_back(std::make_unique<BenchComponent>());
    components.back()->Add(window, rects[i], shapedEvery != 0 && i % shapedEvery == 0);
  }
  const std::vector<POINT> points = SpreadPoints();
  // A component's edges belong to it; PtInRect leaves the right and bottom ones out.
  std::vector<RECT> bareRects = rects;
  for (RECT& rect : bareRects) ++rect.right, ++rect.bottom;

  // Both must find the same components, or the figure compares different work.
  int mismatches = 0, hits = 0;
  for (const POINT& p : points) {
    const int found = form.Input().HitTestComponents(p.x, p.y);
    hits += found != 0 ? 1 : 0;
    // The form's two-pixel edge band never hits.
    const bool inner = p.x > 1 && p.x < kWidth - 1 && p.y > 1 && p.y < kHeight - 1;
    if (found != (inner ? BareWalk(bareRects, p) : 0)) ++mismatches;
  }

  double formTime = 0, bareTime = 0;
  for (int round = 0; round < kRounds; ++round) {  // interleaved, so drift hits both alike
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    for (const POINT& p : points) sink = sink + form.Input().HitTestComponents(p.x, p.y);
    QueryPerformanceCounter(&t1);
    for (const POINT& p : points) sink = sink + BareWalk(bareRects, p);
    QueryPerformanceCounter(&t2);
    formTime += test::Seconds(t0, t1);
    bareTime += test::Seconds(t1, t2);
  }
  std::printf("%s: %d hit tests %.3f ms, %d bare PtInRect walks %.3f ms, ratio %.0f (%dx%d form, %d components, "
              "%d of %d points over one, %d rounds)\n",
              label, kPoints, formTime * 1000 / kRounds, kPoints, bareTime * 1000 / kRounds, formTime / bareTime,
              kWidth, kHeight, kComponents, hits, kPoints, kRounds);

  if (shapedEvery == 0) {
    const double lookups = MillisecondsFor(kPoints, [window] { sink = sink + (RegistryEntryOf(window) ? 1 : 0); });
    const double cursors = MillisecondsFor(kPoints, [] {
      POINT cursor{};
      GetCursorPos(&cursor);
      sink = sink + cursor.x;
    });
    std::printf("system calls a hit test makes: %d registry look-ups %.3f ms, %d cursor reads %.3f ms\n", kPoints,
                lookups, kPoints, cursors);
  }
  DestroyWindow(window);
  if (mismatches != 0) std::printf("%d points found different components\n", mismatches);
  return mismatches == 0;
}

}  // namespace

int main() {
  const test::BenchmarkLibrary library;
  if (!library) return 1;

  const bool plain = RunScene(0, "plain components");
  const bool shaped = RunScene(5, "every 5th pixel tested");

  return plain && shaped ? 0 : 1;
}
