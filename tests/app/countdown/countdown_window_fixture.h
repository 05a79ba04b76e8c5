#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/countdown/countdown_clock.h"
#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window.h"
#include "support/pixels.h"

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

class FakeRingtone final : public CountdownRingtone {
 public:
  RingtoneStart Play(const std::string& path) override {
    if (onPlay) onPlay();
    played.push_back(path);
    playing = answer == RingtoneStart::kPlaying;
    return answer;
  }
  void Stop() override { playing = false; }
  bool IsPlaying() override { return playing; }

  std::vector<std::string> played;
  std::function<void()> onPlay;  // runs as the ringtone starts
  bool playing = false;
  RingtoneStart answer = RingtoneStart::kPlaying;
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

  FakeClock clock;
  RecordingTimers timers;
  FakeRingtone ringtone;
  std::string settingsPath;
  std::string savedSettingsPath, savedSettingsFolder;
};

}  // namespace test
