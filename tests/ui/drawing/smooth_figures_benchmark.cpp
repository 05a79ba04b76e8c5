// What painting rounded figures costs: a styled face's looks at the size of the countdown
// window's "修改时间" button (140 x 40) and a filled and outlined panel of 860 x 560, each
// painted and drawn onto a picture's canvas, against filling the same area with one GDI+
// rectangle. The time of one paint is the median of many.
// Run by hand: scripts/lib/wine-exec build/x86_64/tests/ui/drawing/smooth_figures_benchmark.exe
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/core/ui_library.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/smooth_figures.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <typename Work>
double MedianMs(int runs, Work&& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER from, to;
    QueryPerformanceCounter(&from);
    work();
    QueryPerformanceCounter(&to);
    times.push_back(Seconds(from, to) * 1000);
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<size_t>(runs / 2)];
}

// The normal look of a styled face: two fills and a gradient inside a two-pixel outline, an
// inner one-pixel outline.
SmoothFigures FaceLook(int width, int height, float radius) {
  const RoundedFigure figure = RoundedFigure::Of(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1), radius);
  SmoothFigures figures;
  figures.Fill(figure.Inset(0.5f), 0xC84169E1);
  figures.Fill(figure.Inset(0.5f), 0x32FFFFFF);
  figures.FillGradient(figure.Inset(0.5f), -1, static_cast<float>(height), 0x50FFFFFF, 0x1E000000);
  figures.Outline(figure, 0xC8FFFFFF, 2);
  figures.Outline(figure.Inset(1), 0x78FFFFFF, 1);
  return figures;
}

// A panel: a translucent fill and a one-pixel outline.
SmoothFigures PanelLook(int width, int height, float radius) {
  const RoundedFigure figure = RoundedFigure::Of(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1), radius);
  SmoothFigures figures;
  figures.Fill(figure, 0x32000000);
  figures.Outline(figure, 0xFF4169E1, 1);
  return figures;
}

void Measure(const char* what, int width, int height, const SmoothFigures& figures, int runs) {
  MemoryDc picture = CreateMemoryDc(RECT{0, 0, width, height});
  const RECT area{0, 0, width, height};
  const double painted = MedianMs(runs, [&] {
    GdipCanvas canvas;
    canvas.FromPicture(picture);
    // As a shape's canvas is set.
    Gdiplus::DllExports::GdipSetInterpolationMode(canvas.GetGraphics(), Gdiplus::InterpolationModeHighQualityBicubic);
    figures.DrawOn(canvas, area);
    canvas.Release();
  });
  const double pixelsOnly = MedianMs(runs, [&] { figures.Paint(area); });
  // Painted and kept, as a shape's first paint at a size does; then drawn from the kept picture.
  KeptFigurePicture kept;
  const double keptFirst = MedianMs(runs, [&] {
    GdipCanvas canvas;
    canvas.FromPicture(picture);
    Gdiplus::DllExports::GdipSetInterpolationMode(canvas.GetGraphics(), Gdiplus::InterpolationModeHighQualityBicubic);
    kept.Clear();
    kept.DrawOn(canvas, figures, area);
    canvas.Release();
  });
  const double keptAgain = MedianMs(runs, [&] {
    GdipCanvas canvas;
    canvas.FromPicture(picture);
    Gdiplus::DllExports::GdipSetInterpolationMode(canvas.GetGraphics(), Gdiplus::InterpolationModeHighQualityBicubic);
    kept.DrawOn(canvas, figures, area);
    canvas.Release();
  });
  const OwnedGdipBrush brush = NewSolidBrush(0x32000000);
  const double bare = MedianMs(runs, [&] {
    GdipCanvas canvas;
    canvas.FromPicture(picture);
    Gdiplus::DllExports::GdipFillRectangleI(canvas.GetGraphics(), brush.get(), 0, 0, width, height);
    canvas.Release();
  });
  std::printf("%s %dx%d: painted and drawn %.3f ms (its pixels alone %.3f ms) against one GDI+ rectangle's %.3f ms: "
              "ratio %.2f; painted, kept and drawn %.3f ms, drawn from the kept picture %.3f ms\n",
              what, width, height, painted, pixelsOnly, bare, painted / bare, keptFirst, keptAgain);
}

}  // namespace

int main() {
  if (!StartGdiplus()) {
    std::printf("GDI+ did not start\n");
    return 1;
  }
  Measure("a styled face's normal look", 140, 40, FaceLook(140, 40, 36), 400);
  Measure("a panel", 540, 140, PanelLook(540, 140, 30), 60);
  Measure("a panel", 860, 560, PanelLook(860, 560, 60), 30);
  return 0;
}
