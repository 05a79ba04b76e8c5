// What a one-line box costs as its one line grows: the main window's title lines, which a
// user may paste a long text into or find a long one in the settings file.
//
// Boxes of the title's make (800 x 60, 30-pixel bold, centred, the real measurer and drawing)
// hold lines of 1 KB, 64 KB, 1 MB and 4 MB of program text, side by side in one run; each
// figure is a ratio to the 1 KB box (goal at most 2 at 1 MB). At the line's start, as the box
// shows it after its text is set, and at its end, after End:
// - one paint (the whole frame drawn and presented);
// - one typed character (WM_CHAR to the form: inserted, laid out, drawn, the caret shown);
// - one caret move (WM_KEYDOWN of an arrow: the caret placed, scrolled into view, drawn);
// - one hit test of a point on the line (what a click into it asks first).
// Then each box's memory: the private bytes it holds once set and painted, against its text's
// own UTF-16 size, and the peak working set of the process before and after it was set and
// painted.
//
// Run by hand: scripts/lib/wine-exec build/x86_64/tests/ui/textbox/text_box_long_line_benchmark.exe [LARGEST_KB]
// (the sizes above LARGEST_KB are left out).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../forms/benchmark_library.h"
#include "../forms/first_show.h"
#include "text_box_input.h"
#include "ui/forms/skin_form.h"
#include "ui/textbox/text_box.h"
#include "ui/textbox/text_input.h"

namespace {

constexpr int kSizesKb[] = {1, 64, 1024, 4096};
constexpr LPARAM kTypedKeyData = 0x001E0001;  // a scan code: typed on a keyboard, not an input method
// An operation stops repeating once its repeats have taken this long: the faults this measures
// took seconds an operation.
constexpr double kBudgetSeconds = 3;
constexpr int kRepeats = 40;
constexpr int kHitTests = 1000;

// Program text (code page 936) of at least that many bytes: a title's words, Chinese and Latin.
std::string LineOfKb(int kb) {
  const std::string piece = WideToProgramText(L"倒计时标题 可自定义编辑 The quick brown fox 跳过了懒狗 0123456789 ");
  const std::size_t bytes = static_cast<std::size_t>(kb) * 1024;
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

struct Memory {
  double privateMb = 0, peakMb = 0;
};

// Private bytes as Wine counts them (its resident anonymous memory, in PagefileUsage: it leaves
// PrivateUsage at 0), and the peak working set.
Memory ProcessMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return {static_cast<double>(counters.PagefileUsage) / (1 << 20),
          static_cast<double>(counters.PeakWorkingSetSize) / (1 << 20)};
}

struct Subject {
  int kb = 0;
  int characters = 0;
  std::unique_ptr<TextBox> box;
  Memory before, after;
};

// Seconds an operation takes over its repeats, each prepared untimed; fewer repeats where one
// takes long.
double PerOperation(const std::function<void()>& prepare, const std::function<void()>& operation) {
  double total = 0;
  int done = 0;
  while (done < kRepeats && total < kBudgetSeconds) {
    prepare();
    total += test::Time(operation);
    ++done;
    test::PumpMessages();
  }
  return total / done;
}

void PrintRow(const char* what, const std::vector<Subject>& subjects, const std::vector<double>& seconds) {
  std::printf("%-22s", what);
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    std::printf("  %4d KB %10.3f us", subjects[i].kb, seconds[i] * 1e6);
    if (i > 0) std::printf(" (ratio %.2f)", seconds[i] / seconds[0]);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int largestKb = argc > 1 ? std::atoi(argv[1]) : kSizesKb[std::size(kSizesKb) - 1];
  const test::BenchmarkLibrary library;
  if (!library) return 1;
  {
    SkinForm form;
    HWND window = form.Create(test::BenchmarkFormOptions(900, 70 * 4 + 20));
    if (!window) {
      std::printf("no window\n");
      return 1;
    }
    test::PumpMessages();
    test::ShowUntilFirstPaint(form);

    // Each box made, set and painted alone first, smallest first, for its memory.
    std::vector<Subject> subjects;
    for (int kb : kSizesKb) {
      if (kb > largestKb) continue;
      Subject subject;
      subject.kb = kb;
      const std::string text = LineOfKb(kb);
      subject.before = ProcessMemory();
      subject.box = std::make_unique<TextBox>();
      TextBox& box = *subject.box;
      box.Create(window, TextBoxCreateOptions{.place = {.x = 50, .y = 10 + 70 * static_cast<int>(subjects.size()),
                                                        .width = 800, .height = 60},
                                              .backColor = 0xFFFFFF,
                                              .backAlpha = 0,
                                              .borderShown = false,
                                              .selectionColor = 0,
                                              .selectionAlpha = 50,
                                              .spacing = 12,
                                              .alignment = kTextAlignCentre,
                                              .caretColor = 0xFFFFFF,
                                              .caretAlpha = 255,
                                              .leftPadding = 5,
                                              .topPadding = -5});
      box.SetFont({.colour = 0xFFFFFF, .size = 30, .style = 1});
      const double setSeconds = test::Time([&] { box.Text(text, 0); });
      const double paintSeconds = test::Time([&] { box.Render(PaintReason::Redraw); });
      test::PumpMessages();
      subject.characters = box.GetCharacterCount();
      subject.after = ProcessMemory();
      std::printf("%4d KB: %d characters; setting the text %.1f ms, its first paint %.1f ms\n", kb, subject.characters,
                  setSeconds * 1000, paintSeconds * 1000);
      std::fflush(stdout);
      subjects.push_back(std::move(subject));
    }

    for (const bool atEnd : {false, true}) {
      std::printf("-- at the line's %s\n", atEnd ? "end (after End)" : "start (as the box shows it once set)");
      for (Subject& subject : subjects) {
        subject.box->SetFocus(false);
        test::PressKey(window, atEnd ? VK_END : VK_HOME);
        if (!atEnd) test::PressKey(window, VK_RIGHT);  // inside the shown part of the line
        test::PumpMessages();
      }
      std::vector<double> paint, typed, moved, hit;
      for (Subject& subject : subjects) {
        TextBox& box = *subject.box;
        const auto focus = [&] {
          box.SetFocus(false);
          test::PumpMessages();
        };
        paint.push_back(PerOperation([] {}, [&] { box.Render(PaintReason::Redraw); }));
        typed.push_back(PerOperation(focus, [&] { SendMessageW(window, WM_CHAR, L'x', kTypedKeyData); }));
        // Every other move goes back, so that the caret stays where it was.
        int moves = 0;
        moved.push_back(
            PerOperation(focus, [&] { test::PressKey(window, (moves++ % 2 == 0) == atEnd ? VK_LEFT : VK_RIGHT); }));
        // The point under the caret, on its line; a thousand at a time, each far below the
        // clock's step.
        const int x = static_cast<int>(box.CaretPoint().x), y = static_cast<int>(box.CaretPoint().y) + 5;
        hit.push_back(PerOperation([] {}, [&] {
                        for (int i = 0; i < kHitTests; ++i) (void)box.HitTest(x - i % 2, y);
                      }) /
                      kHitTests);
      }
      PrintRow("one paint:", subjects, paint);
      PrintRow("one typed character:", subjects, typed);
      PrintRow("one caret move:", subjects, moved);
      PrintRow("one hit test:", subjects, hit);
      std::fflush(stdout);
    }

    std::printf("-- memory, each box made, set and painted in turn, smallest first\n");
    for (const Subject& subject : subjects) {
      const double held = subject.after.privateMb - subject.before.privateMb;
      const double textMb = static_cast<double>(subject.characters) * sizeof(wchar_t) / (1 << 20);
      std::printf("%4d KB: private bytes +%.1f MB once set and painted (%.1f times its %.2f MB of UTF-16 text); peak "
                  "working set %.1f MB after it, %.1f MB before it\n",
                  subject.kb, held, held / textMb, textMb, subject.after.peakMb, subject.before.peakMb);
    }
    DestroyWindow(window);
  }
  return 0;
}
