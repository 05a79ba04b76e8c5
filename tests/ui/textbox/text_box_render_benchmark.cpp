// What drawing a text box costs as its text grows, and what a caret blink costs.
//
// 1. One keystroke (a character inserted at the caret, then the repaint and present) in a box
//    showing 20 lines of a 10,000-line text, against the same in a box holding only those 20
//    lines, side by side in one run. Drawing follows the visible lines: the repaint's ratio
//    should stay at 1.5 or below.
// 2. A caret blink (the phase toggled and the caret drawn) against the keystroke's repaint: it
//    restores and presents only the caret's pixels.

#include <windows.h>

#include <cstdio>
#include <string>

#include "../forms/benchmark_library.h"
#include "../forms/first_show.h"
#include "ui/core/form_presenter.h"
#include "ui/forms/skin_form.h"
#include "ui/textbox/text_box.h"
#include "ui/textbox/text_input.h"

namespace {

constexpr int kLines = 10000;
constexpr int kShown = 20;
constexpr int kKeystrokes = 200;
constexpr int kBlinks = 2000;

std::string Lines(int from, int count) {
  std::wstring text;
  for (int n = from; n < from + count; ++n) {
    if (n > from) text += L"\r\n";
    text += L"Line " + std::to_wstring(n) + L" 倒计时第" + std::to_wstring(n) + L"行";
  }
  return WideToProgramText(text);
}

struct KeystrokeCost {
  test::Cost whole, repaint;
};

// Keystrokes go round the shown paragraphs so that no line outgrows the box's width.
void Type(TextBox& box, int firstShown, int round, KeystrokeCost& cost, test::TimingPresenter& presenter) {
  box.SetCaretOffset(firstShown + round % kShown, 3);
  test::Measure(cost.whole, presenter, [&] {
    box.InsertText("x");
    test::Measure(cost.repaint, presenter, [&] { box.Render(PaintReason::Redraw); });
  });
}

}  // namespace

int main() {
  const test::BenchmarkLibrary library;
  if (!library) return 1;
  test::TimingPresenter presenter(CurrentFormPresenter());
  SetFormPresenterForTesting(&presenter);
  {
    SkinForm form;
    HWND window = form.Create(test::BenchmarkFormOptions(1300, 420));
    if (!window) {
      std::printf("no window\n");
      return 1;
    }
    test::PumpMessages();
    test::ShowUntilFirstPaint(form);

    // 20 lines of 16 pixels and a spacing of 1 fill the text rectangle.
    const int height = kShown * 17 + 6;
    TextBox large, small;
    large.Create(window, TextBoxCreateOptions{.place = {.x = 10, .width = 600, .height = height}, .backAlpha = 255,
                                              .multiLine = true});
    small.Create(window, TextBoxCreateOptions{.place = {.x = 650, .width = 600, .height = height}, .backAlpha = 255,
                                              .multiLine = true});
    for (TextBox* box : {&large, &small}) box->SetFont({.colour = 0x202020, .size = 16});
    const int middle = kLines / 2;
    large.Text(Lines(1, kLines), 0);
    small.Text(Lines(middle, kShown), 0);
    // The large box scrolled so that its middle paragraphs are the ones shown.
    large.SetCaretOffset(middle + kShown - 1, 0);
    large.EnsureCaretVisible(large.Caret());
    large.SetCaretOffset(middle, 0);
    large.EnsureCaretVisible(large.Caret());
    const int firstShown = large.GetVisibleLines().firstParagraph;
    const int shownLarge = large.GetVisibleLines().lastParagraph - firstShown + 1;
    const int shownSmall = small.GetVisibleLines().lastParagraph - small.GetVisibleLines().firstParagraph + 1;

    KeystrokeCost largeCost, smallCost;
    for (int i = -20; i < kKeystrokes; ++i) {
      KeystrokeCost l, s;
      Type(large, firstShown, i + 20, l, presenter);
      Type(small, 1, i + 20, s, presenter);
      if (i < 0) continue;
      for (auto [total, part] : {std::pair{&largeCost, &l}, std::pair{&smallCost, &s}}) {
        total->whole.total += part->whole.total;
        total->whole.system += part->whole.system;
        total->repaint.total += part->repaint.total;
        total->repaint.system += part->repaint.system;
      }
    }
    const double us = 1e6 / kKeystrokes;
    std::printf("(%d paragraphs shown of %d in the large box, %d in the small one)\n", shownLarge, kLines, shownSmall);
    std::printf("keystroke repaint+present: %d lines %.1f us, %d lines %.1f us, ratio %.2f (goal <= 1.5); "
                "presenting %.1f / %.1f us of it\n",
                kLines, largeCost.repaint.total * us, kShown, smallCost.repaint.total * us,
                largeCost.repaint.total / smallCost.repaint.total, largeCost.repaint.system * us,
                smallCost.repaint.system * us);
    std::printf("whole keystroke (insert, repaint, present): %d lines %.1f us, %d lines %.1f us, ratio %.2f\n", kLines,
                largeCost.whole.total * us, kShown, smallCost.whole.total * us,
                largeCost.whole.total / smallCost.whole.total);

    // Blinks: the phase toggled and the caret drawn, as each tick does.
    large.PlaceCaret(large.Caret());
    large.Render(PaintReason::Redraw);
    test::Cost blink;
    for (int i = 0; i < kBlinks; ++i)
      test::Measure(blink, presenter, [&] {
        large.SetCaretShown(!large.CaretShown());
        large.DrawCaret();
      });
    const double blinkUs = blink.total * 1e6 / kBlinks;
    std::printf("caret blink %.1f us (presenting %.1f us), %.3f of a keystroke repaint\n", blinkUs,
                blink.system * 1e6 / kBlinks, blinkUs / (largeCost.repaint.total * us));
    DestroyWindow(window);
  }
  SetFormPresenterForTesting(nullptr);
  return 0;
}
