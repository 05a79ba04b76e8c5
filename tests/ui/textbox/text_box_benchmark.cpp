// What typing costs as the text grows, and what a whole re-layout costs.
//
// 1. One character inserted in the middle of a 2,000-paragraph multi-line box (80 characters
//    a paragraph, wrapped) against the same insert in a box holding one such paragraph, measured
//    side by side in one run; the ratio should stay at 2 or below.
// 2. A re-layout of the 2,000 paragraphs after a width change against bare GDI+ measuring the
//    same characters once (one measurement of each paragraph on one canvas).

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>

#include "../forms/benchmark_library.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/skin_form.h"
#include "ui/textbox/text_box.h"
#include "ui/textbox/text_input.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr int kParagraphs = 2000;
constexpr int kParagraphLength = 80;
constexpr int kInserts = 400;
constexpr int kLayouts = 10;

// 80 characters of Latin letters, digits and Chinese, each paragraph a little different.
std::wstring ParagraphText(int n) {
  static const std::wstring kAlphabet = L"The quick brown fox 跳过了懒狗 0123456789 倒计时设置窗口的标题 jumps over";
  std::wstring text;
  for (int i = 0; i < kParagraphLength; ++i) text += kAlphabet[static_cast<std::size_t>(n + i) % kAlphabet.size()];
  return text;
}

std::string Paragraphs(int count) {
  std::wstring text;
  for (int p = 1; p <= count; ++p) {
    if (p > 1) text += L"\r\n";
    text += ParagraphText(p);
  }
  return WideToProgramText(text);
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Bare GDI+: every paragraph measured once in the box's font on one canvas.
double MeasureWithBareGdiplus(const TextFont& font) {
  MemoryDc dc = CreateBareMemoryDc();
  GdipCanvas canvas;
  if (!dc || !canvas.FromHdc(dc.Dc())) return 0;
  const OwnedGdipFont gdipFont = CreateGdipFont(font.family, font.size, font.style, Gdiplus::UnitWorld);
  Gdiplus::GpStringFormat* generic = nullptr;
  GdipStringFormatGetGenericTypographic(&generic);
  double seconds = test::Time([&] {
    for (int p = 1; p <= kParagraphs; ++p) {
      Gdiplus::RectF bounds;
      canvas.MeasureStringW(ParagraphText(p), gdipFont.get(), Gdiplus::RectF(0, 0, 0, 0), generic, bounds);
    }
  });
  canvas.Release();
  return seconds;
}

}  // namespace

int main() {
  const test::BenchmarkLibrary library;
  if (!library) return 1;
  {
    SkinForm form;
    HWND window = form.Create(test::BenchmarkFormOptions(900, 600));
    if (!window) {
      std::printf("no window\n");
      return 1;
    }
    PumpMessages();

    TextBox large, small;
    const TextBoxCreateOptions options{.place = {.width = 420, .height = 500}, .multiLine = true};
    large.Create(window, options);
    small.Create(window, TextBoxCreateOptions{.place = {.x = 440, .width = 420, .height = 500}, .multiLine = true});
    const std::string oneParagraph = Paragraphs(1);
    const std::string whole = Paragraphs(kParagraphs);
    const double fillSeconds = test::Time([&] { large.Text(whole, 0); });
    small.Text(oneParagraph, 0);
    const int lines = large.Document().At(kParagraphs / 2).LineCount();
    const int measured = SharedCharacterMeasurer().GdipMeasurements();

    // Warm-up, then the two boxes in turn. The large box's inserts go round 500 middle
    // paragraphs so that none of them grows by more than a character; the small box gets its
    // one paragraph back after every insert.
    double largeSeconds = 0, smallSeconds = 0;
    for (int i = -20; i < kInserts; ++i) {
      large.SetCaretOffset(kParagraphs / 2 - 250 + (i + 20) % 500, kParagraphLength / 2);
      const double l = test::Time([&] { large.InsertText("x"); });
      small.SetCaretOffset(1, kParagraphLength / 2);
      const double s = test::Time([&] { small.InsertText("x"); });
      small.Text(oneParagraph, 0);
      if (i < 0) continue;
      largeSeconds += l;
      smallSeconds += s;
    }
    const double us = 1e6 / kInserts;
    std::printf("insert one character: %d paragraphs %.2f us, one paragraph %.2f us, ratio %.2f (goal <= 2)\n",
                kParagraphs, largeSeconds * us, smallSeconds * us, largeSeconds / smallSeconds);

    // A width change wraps everything again from the kept widths.
    double layoutSeconds = 0;
    for (int i = 0; i < kLayouts; ++i) {
      large.Width(i % 2 == 0 ? 380 : 420, 0);
      layoutSeconds += test::Time([&] { large.Relayout(); });
    }
    const FontRecord font = large.GetFont();
    const double bareSeconds = MeasureWithBareGdiplus({font.name, static_cast<float>(font.size), font.style});
    std::printf("re-layout of %d paragraphs %.2f ms, bare GDI+ measuring them once %.2f ms, ratio %.3f\n", kParagraphs,
                layoutSeconds * 1000 / kLayouts, bareSeconds * 1000, layoutSeconds / kLayouts / bareSeconds);
    std::printf("(%d characters a paragraph, %d lines each at width 420; filling the box took %.1f ms with %d "
                "characters measured by GDI+, each once)\n",
                kParagraphLength, lines, fillSeconds * 1000, measured);
    DestroyWindow(window);
  }
  return 0;
}
