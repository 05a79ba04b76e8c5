#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/countdown/countdown_clock.h"
#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window.h"
#include "support/pixels.h"
#include "support/waits.h"

namespace test {

class FakeClock final : public CountdownClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 5'000'000;
};

// Notes the window timers instead of setting them, so that a test drives the ticks itself.
class RecordingTimers final : public CountdownTimers {
 public:
  bool Set(HWND, UINT_PTR id, UINT intervalMs, TIMERPROC) override {
    running[id] = intervalMs;
    sets.push_back({id, intervalMs});
    return true;
  }
  bool Kill(HWND, UINT_PTR id) override { return running.erase(id) != 0; }
  bool Runs(UINT_PTR id) const { return running.count(id) != 0; }

  std::map<UINT_PTR, UINT> running;
  std::vector<std::pair<UINT_PTR, UINT>> sets;
};

// The ringtone's device, called on the ringtone's worker. A test reads what it did once the
// worker has settled (SettleRingtone), and ends the track by setting playing to false.
class FakeRingtone final : public CountdownRingtone {
 public:
  RingtoneStart Play(const std::string& path, const StillWanted& wanted) override {
    ++opens;
    playThread = GetCurrentThreadId();
    if (onPlay) onPlay();
    played.push_back(path);
    // As a first use of the codec or a loaded machine makes the open take.
    if (openMs) test::SpendRealTime(openMs);
    if (answer == RingtoneStart::kPlaying && !wanted()) {
      ++calledOff;
      return RingtoneStart::kCalledOff;
    }
    playing = answer == RingtoneStart::kPlaying;
    return answer;
  }
  void Stop() override {
    stopThread = GetCurrentThreadId();
    playing = false;
  }
  bool IsPlaying() override { return playing; }

  // Written by the worker: read once it has settled.
  std::vector<std::string> played;
  int calledOff = 0;
  std::atomic<int> opens{0};  // readable at any time
  std::atomic<bool> playing{false};
  // The threads of the last open and the last stop.
  std::atomic<DWORD> playThread{0}, stopThread{0};
  // Set by the test before the start it is for.
  std::function<void()> onPlay;  // runs on the worker as the device opens
  RingtoneStart answer = RingtoneStart::kPlaying;
  DWORD openMs = 0;
};

// The main window built as the program builds it, over a settings file of its own, with the
// clock, the timers and the ringtone in the test's hands.
class CountdownWindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  MainWindowParts& w() { return *MainWindow; }
  HWND window() { return MainWindow->form.GetHostWindow(); }
  std::array<std::string, 3> Fields();
  // The press routine as the form raises it for a control (0: the window itself).
  void Press(int componentIndex);
  // The clock moves on by ms, then timer 1 (or 2) ticks.
  void Tick(int64_t ms);
  void OvertimeTick(int64_t ms);
  // A component's rectangle in the window's client area.
  RECT RectOf(const UiControl& control);
  void WriteFile(const std::string& bytes);
  PixelBuffer BackBuffer();
  // Runs the action once, from a timer that the next message-pumping wait (a toast, the end's
  // pause) dispatches after about delayMs.
  void DuringNextWait(UINT delayMs, std::function<void()> action);
  // Dispatches messages until the ringtone's worker has done what it was handed; false after
  // the time.
  bool SettleRingtone(DWORD timeoutMs = 5000);
  // The track ends, and the worker's poll has found it.
  bool EndTrack();

  FakeClock clock;
  RecordingTimers timers;
  FakeRingtone ringtone;
  std::string settingsPath;
  std::string savedSettingsPath, savedSettingsFolder;
};

}  // namespace test
