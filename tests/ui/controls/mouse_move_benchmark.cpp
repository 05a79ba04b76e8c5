// What a mouse move over a busy layered form costs: 40 styled buttons with tips on a 900 x 600
// layered form, a pointer sweep along the button rows and random points, each move one batch
// of messages (the move sent, then what it queued dispatched and the pending presents made,
// as the message loop does before it waits). The same moves go to a plain window whose
// procedure does nothing. Printed: the cost per move and its ratio to the plain window, the
// presents per hover change and the batches that presented more than once (goal: none), and
// the cost of a move that changes no hover (goal: no present, at most 50x the plain window).

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../forms/benchmark_library.h"
#include "../forms/first_show.h"
#include "ui/controls/button.h"
#include "ui/forms/form_painting.h"
#include "ui/forms/skin_form.h"

using test::PumpMessages;
using test::TimingPresenter;

namespace {

constexpr int kWidth = 900, kHeight = 600;
constexpr int kColumns = 8, kRows = 5;
constexpr int kButtonWidth = 90, kButtonHeight = 40;
constexpr int kRandomPoints = 600;
constexpr int kStillMoves = 2000;

RECT ButtonRect(int i) {
  const int column = i % kColumns, row = i / kColumns;
  const int left = 30 + column * 108, top = 60 + row * 100;
  return RECT{left, top, left + kButtonWidth, top + kButtonHeight};
}

// Along the middle of each row of buttons, left to right, three pixels a move.
std::vector<POINT> SweepPoints() {
  std::vector<POINT> points;
  for (int row = 0; row < kRows; ++row) {
    const int y = (ButtonRect(row * kColumns).top + ButtonRect(row * kColumns).bottom) / 2;
    for (int x = 2; x < kWidth - 2; x += 3) points.push_back(POINT{x, y});
  }
  return points;
}

std::vector<POINT> RandomPoints() {
  std::vector<POINT> points;
  uint32_t seed = 2024;
  for (int i = 0; i < kRandomPoints; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = 2 + static_cast<int>((seed >> 8) % (kWidth - 4));
    seed = seed * 1103515245u + 12345u;
    const int y = 2 + static_cast<int>((seed >> 8) % (kHeight - 4));
    points.push_back(POINT{x, y});
  }
  return points;
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreatePlainWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PlainProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"MouseMoveBenchmarkPlain";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

LPARAM PointParam(POINT p) { return MAKELPARAM(p.x, p.y); }

// Lets every fade run out, so that only the moves present.
void Settle() {
  const ULONGLONG until = GetTickCount64() + 600;
  while (GetTickCount64() < until) {
    PumpMessages();
    Sleep(5);
  }
}

// The moves of one kind: their time, the system's part of it and their presents.
struct MoveShare {
  double seconds = 0, system = 0;
  int moves = 0, presents = 0;

  void Add(double moveSeconds, double systemSeconds, int presented) {
    seconds += moveSeconds;
    system += systemSeconds;
    presents += presented;
    ++moves;
  }
};

struct MoveRun {
  double seconds = 0, plainSeconds = 0;
  int moves = 0, hoverChanges = 0, presents = 0, crowdedBatches = 0;
  MoveShare changing, other;  // moves that change the hot button; all the rest
};

// The form's moves first, then the plain window's once the fades have run out, so that the
// plain window's batches dispatch none of the form's timers.
MoveRun RunMoves(SkinForm& form, HWND plain, TimingPresenter& presenter, const std::vector<POINT>& points) {
  MoveRun run;
  HWND window = form.WindowHandle();
  for (const POINT& p : points) {
    const int hotBefore = form.GetHotComponent();
    const int presentsBefore = presenter.presents;
    const double systemBefore = presenter.seconds;
    const double seconds = test::Time([&] {
      SendMessageW(window, WM_MOUSEMOVE, 0, PointParam(p));
      PumpMessages();
    });
    run.seconds += seconds;
    const int presented = presenter.presents - presentsBefore;
    run.presents += presented;
    if (presented > 1) ++run.crowdedBatches;
    const bool changed = form.GetHotComponent() != hotBefore;
    if (changed) ++run.hoverChanges;
    (changed ? run.changing : run.other).Add(seconds, presenter.seconds - systemBefore, presented);
    ++run.moves;
  }
  Settle();
  for (const POINT& p : points) {
    run.plainSeconds += test::Time([&] {
      SendMessageW(plain, WM_MOUSEMOVE, 0, PointParam(p));
      PumpMessages();
    });
  }
  return run;
}

void Print(const char* label, const MoveRun& run) {
  std::printf("%s: %d moves, %.3f ms a move against %.4f ms for the plain window (ratio %.0f); %d hover changes, "
              "%d presents in all, fade frames included (%.2f a hover change), %d batches with more than one "
              "present (goal 0)\n",
              label, run.moves, run.seconds * 1000 / run.moves, run.plainSeconds * 1000 / run.moves,
              run.seconds / run.plainSeconds, run.hoverChanges, run.presents,
              run.hoverChanges ? static_cast<double>(run.presents) / run.hoverChanges : 0.0, run.crowdedBatches);
  const double system = run.changing.system + run.other.system;
  std::printf("  where it goes: the system's layered updates %.3f ms a move (%.0f%% of the time, %.2f ms a present), "
              "our own work %.3f ms a move\n",
              system * 1000 / run.moves, run.seconds > 0 ? 100 * system / run.seconds : 0.0,
              run.presents ? system * 1000 / run.presents : 0.0, (run.seconds - system) * 1000 / run.moves);
  const auto share = [](const char* kind, const MoveShare& s) {
    if (s.moves == 0) return;
    std::printf("  %s: %d moves, %.3f ms a move, of which the system's updates %.3f ms and our own work %.3f ms; "
                "%.2f presents a move\n",
                kind, s.moves, s.seconds * 1000 / s.moves, s.system * 1000 / s.moves,
                (s.seconds - s.system) * 1000 / s.moves, static_cast<double>(s.presents) / s.moves);
  };
  share("moves that change the hot button", run.changing);
  share("other moves (fade frames included)", run.other);
}

// One button repainted with its area presented, against the whole window composed and
// presented, interleaved; each line splits the system's layered update from our own work.
void PrintAreaAgainstWhole(SkinForm& form, Button& button, TimingPresenter& presenter) {
  constexpr int kPasses = 40;
  const auto area = [&] {
    button.Redraw();
    PresentPendingNow();
  };
  const auto whole = [&] { form.Painting().Refresh(false); };
  for (int i = 0; i < 3; ++i) {  // warm-up
    area();
    whole();
  }
  test::Cost areaCost, wholeCost;
  const int presentsBefore = presenter.presents;
  for (int i = 0; i < kPasses; ++i) {
    test::Measure(areaCost, presenter, area);
    test::Measure(wholeCost, presenter, whole);
  }
  const double ms = 1000.0 / kPasses;
  std::printf("one button's area presented: %.3f ms (the system's update %.3f ms, our own work %.3f ms) against "
              "the whole window presented: %.3f ms (the system's update %.3f ms, our own work %.3f ms); "
              "%d presents in %d passes\n",
              areaCost.total * ms, areaCost.system * ms, areaCost.Own() * ms, wholeCost.total * ms,
              wholeCost.system * ms, wholeCost.Own() * ms, presenter.presents - presentsBefore, kPasses);
}

}  // namespace

int main() {
  const test::BenchmarkLibrary library;
  if (!library) return 1;
  TimingPresenter presenter(CurrentFormPresenter());
  SetFormPresenterForTesting(&presenter);
  int status = 0;
  {
    SkinForm form;
    HWND window = form.Create(test::BenchmarkFormOptions(kWidth, kHeight));
    HWND plain = CreatePlainWindow();
    if (!window || !plain) {
      std::printf("no window\n");
      SetFormPresenterForTesting(nullptr);
      return 1;
    }
    PumpMessages();
    test::ShowUntilFirstPaint(form);
    std::vector<std::unique_ptr<Button>> buttons;
    for (int i = 0; i < kColumns * kRows; ++i) {
      const RECT r = ButtonRect(i);
      buttons.push_back(std::make_unique<Button>());
      buttons.back()->CreateStyled(window, {.place = {.x = r.left,
                                                      .y = r.top,
                                                      .width = kButtonWidth,
                                                      .height = kButtonHeight},
                                            .caption = "按钮" + std::to_string(i + 1),
                                            .tip = "提示" + std::to_string(i + 1)});
    }
    Settle();

    RunMoves(form, plain, presenter, SweepPoints());  // warm-up
    Settle();
    const MoveRun sweep = RunMoves(form, plain, presenter, SweepPoints());
    Settle();
    const MoveRun random = RunMoves(form, plain, presenter, RandomPoints());
    Print("sweep along the rows", sweep);
    Print("random points", random);

    // Small moves inside one button once its fade has run out.
    const RECT inside = ButtonRect(19);
    std::vector<POINT> still;
    for (int i = 0; i < kStillMoves; ++i) still.push_back(POINT{inside.left + 10 + i % 40, inside.top + 10 + i % 7});
    SendMessageW(window, WM_MOUSEMOVE, 0, PointParam(still.front()));
    Settle();
    const MoveRun quiet = RunMoves(form, plain, presenter, still);
    std::printf("a move that changes no hover: %.4f ms against %.4f ms for the plain window (ratio %.1f, goal <= 50), "
                "%d presents in %d moves (goal 0), the system's updates %.4f ms a move\n",
                quiet.seconds * 1000 / quiet.moves, quiet.plainSeconds * 1000 / quiet.moves,
                quiet.seconds / quiet.plainSeconds, quiet.presents, quiet.moves,
                (quiet.changing.system + quiet.other.system) * 1000 / quiet.moves);
    Settle();
    PrintAreaAgainstWhole(form, *buttons.front(), presenter);
    std::printf("(%d styled buttons with tips on a %dx%d layered form)\n", kColumns * kRows, kWidth, kHeight);
    if (quiet.hoverChanges != 0) status = 1;
    buttons.clear();
    DestroyWindow(window);
    DestroyWindow(plain);
  }
  SetFormPresenterForTesting(nullptr);
  return status;
}
