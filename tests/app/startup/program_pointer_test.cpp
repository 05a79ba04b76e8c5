// The program once the pointer has gone off every window of the program onto the bare desktop,
// moved by the display itself as a person's mouse moves it: Wine learns of it only from what the
// display tells its windows, and answers GetCursorPos for a while with the last point it saw
// inside. The caption tab and the control bar hide and stay hidden, and the stopped program rests.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "app/shell/owned_handle.h"
#include "app/shell/ringtone_files.h"
#include "app/shell/text.h"
#include "app/startup/program_driver.h"
#include "support/pixels.h"
#include "support/test_windows.h"

namespace {

using namespace program_test;

// Off every window of the program (the main window stands centred), on no window at all.
constexpr POINT kBareDesktop{100, 100};

// The display's own pointer moved onto the point (tests/support/display_pointer.sh).
bool DisplayPointerTo(POINT screen) {
  // HOST_STATUS_DIR is a folder of the host under Z:, the root.
  const std::string folder = HOST_STATUS_DIR;
  const std::wstring result = ToWide(folder) + L"/display_pointer.txt";
  DeleteFileW(result.c_str());
  const std::wstring script = ToWide(DISPLAY_POINTER_SCRIPT);
  const std::wstring line = L"\"" + script + L"\" \"" + ToWide(folder.substr(2)) + L"/display_pointer.txt\" " +
                            std::to_wstring(screen.x) + L" " + std::to_wstring(screen.y);
  if (!StartHostProgram(script, line)) {
    ADD_FAILURE() << "the display's pointer could not be moved: " << GetLastError();
    return false;
  }
  std::string status;
  test::PumpUntil(
      [&] {
        status = test::ReadFileBytes(result).value_or("");
        return !status.empty();
      },
      30000);
  DeleteFileW(result.c_str());
  EXPECT_EQ(status, "0\n") << "xdotool's status for the move to " << screen.x << ", " << screen.y;
  return status == "0\n";
}

// The processor time the process's threads have used so far, in milliseconds; none when no
// thread of it is found. Wine answers GetProcessTimes of another process with the caller's own
// times, but GetThreadTimes of each thread with what the system counted for it.
std::optional<double> ProcessorMs(DWORD processId) {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return std::nullopt;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int threads = 0;
  double total = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    const UniqueHandle thread(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID));
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!thread || !GetThreadTimes(thread.get(), &created, &ended, &kernel, &user)) continue;
    ++threads;
    for (const FILETIME& time : {kernel, user})
      total += static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000;
  }
  if (threads == 0) return std::nullopt;
  return total;
}

// What the window went through before the pointer rests on it and leaves.
struct Before {
  const char* name;
  std::function<void(Program&)> steps;
};

void PrintTo(const Before& before, std::ostream* out) { *out << before.name; }

class ProgramWithThePointerGone : public ProgramUse, public testing::WithParamInterface<Before> {};

TEST_P(ProgramWithThePointerGone, KeepsTheCaptionTabAndTheBarHiddenAndRests) {
  Program program;
  ASSERT_TRUE(program.Start());
  GetParam().steps(program);
  if (HasFatalFailure()) return;

  // The pointer passes onto the ground and rests there: the tab and the bar show.
  ASSERT_TRUE(DisplayPointerTo(program.At({kQuietSpot.x + 5, kQuietSpot.y})));
  ASSERT_TRUE(DisplayPointerTo(program.At(kQuietSpot)));
  ASSERT_TRUE(program.WaitForSteadyPicture());
  const RECT tabArea = program.Area(kCaptionTabArea), barArea = program.Area(kStartButtonArea);
  const test::PixelBuffer shownTab = test::ReadScreenPixels(tabArea), shownBar = test::ReadScreenPixels(barArea);

  // Off the window, onto the bare desktop: both go.
  ASSERT_TRUE(DisplayPointerTo(kBareDesktop));
  ASSERT_TRUE(Program::WaitForChange(tabArea, shownTab, 500)) << "the caption tab stayed after the leave";
  ASSERT_TRUE(Program::WaitForChange(barArea, shownBar, 500)) << "the bar stayed after the leave";
  EXPECT_TRUE(WaitForSteadyPicture(tabArea, 5000) && WaitForSteadyPicture(barArea, 5000))
      << "the tab or the bar did not hold still after the leave";
  const test::PixelBuffer hiddenTab = test::ReadScreenPixels(tabArea), hiddenBar = test::ReadScreenPixels(barArea);

  // Five seconds' watch, the screen read at moments spaced by primes in a shuffled order: a blink
  // of any steady period shows at some of them.
  constexpr DWORD kPrimeGaps[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31};
  std::mt19937 order(79);
  const std::optional<double> cpuBefore = ProcessorMs(program.process().ProcessId());
  ASSERT_TRUE(cpuBefore) << "no thread of the program found";
  const double watchStart = NowMs();
  int moments = 0, changed = 0, shown = 0;
  double firstChange = -1;
  while (NowMs() - watchStart < 5000) {
    const test::PixelBuffer tab = test::ReadScreenPixels(tabArea), bar = test::ReadScreenPixels(barArea);
    ++moments;
    if (DifferingPixels(tab, hiddenTab) > 0 || DifferingPixels(bar, hiddenBar) > 0) {
      if (firstChange < 0) firstChange = NowMs() - watchStart;
      ++changed;
      if (DifferingPixels(tab, shownTab) < 20) ++shown;
    }
    // The moments of the watch, on the real clock.
    Sleep(kPrimeGaps[order() % std::size(kPrimeGaps)]);
  }
  const double watched = NowMs() - watchStart;
  const std::optional<double> cpuAfter = ProcessorMs(program.process().ProcessId());
  ASSERT_TRUE(cpuAfter) << "no thread of the program found";
  const double used = *cpuAfter - *cpuBefore;
  std::printf("%d moments in %.0f ms: %d changed (%d with the tab shown again); the program used %.0f ms of processor time\n",
              moments, watched, changed, shown, used);
  EXPECT_EQ(changed, 0) << "the tab or the bar came back at " << changed << " of " << moments
                        << " moments (the tab shown again at " << shown << "), the first " << firstChange
                        << " ms into the watch";
  // A stopped program away from the pointer waits for messages: ten milliseconds is the clock's step.
  EXPECT_LE(used, 100.0) << "ms of processor time in " << watched << " ms";
  // Back over the window by the same road, beside the last point Wine saw inside: a move to the
  // point it still takes the pointer to be at reaches no window.
  ASSERT_TRUE(DisplayPointerTo(program.At({kQuietSpot.x - 5, kQuietSpot.y})));
  EXPECT_TRUE(program.CloseByCaptionCross());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ProgramWithThePointerGone,
    testing::Values(Before{"FromTheStart", [](Program&) {}},
                    // By the caption's maximise button and back, two clicks on the window.
                    Before{"AfterAMaximiseAndRestore",
                           [](Program& program) {
                             const RECT placed = program.WindowArea();
                             // Zoomed comes a moment before the new size.
                             RECT now{};
                             const auto sized = [&](bool zoomed) {
                               return test::PumpUntil(
                                   [&] {
                                     return (IsZoomed(program.window()) != FALSE) == zoomed &&
                                            GetWindowRect(program.window(), &now) &&
                                            (EqualRect(&now, &placed) != FALSE) != zoomed;
                                   },
                                   5000) &&
                                      WaitForSteadyPicture(now);
                             };
                             ASSERT_TRUE(program.ClickMaximiseButton());
                             ASSERT_TRUE(sized(true)) << "not maximised";
                             ASSERT_TRUE(program.ClickMaximiseButton());
                             ASSERT_TRUE(sized(false)) << "not restored";
                           }}),
    [](const testing::TestParamInfo<Before>& before) { return std::string(before.param.name); });

}  // namespace
