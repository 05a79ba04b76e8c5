#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/countdown/ringtone_player.h"
#include "app/countdown/ringtone_worker.h"

// What the countdown window needs of the parts that come with the settings window and the
// ringtone playback. Those parts install their own when they are built; until then the
// countdown works without them (no sound, the settings as the file holds them).

// The settings the main window follows, as the settings window holds them.
struct MainWindowSettings {
  COLORREF backgroundColor = 0xF58453;
  COLORREF fontColor = 0xFFFFFF;
  COLORREF labelColor = 0x606060;
  int opacity = 200;  // 1..255
  std::string labelFontSize = "16";
  std::string ringtonePath;
  bool frostedGlass = true;
  bool transparentWhenMaximised = false;
  bool hideControlsOutside = true;
  bool hideTitlesOutside = false;
  bool remindOnEnd = true;
};

// The settings as the file holds them, each missing or unreadable one at its default.
MainWindowSettings ReadMainWindowSettings();

// The settings window's values; without one installed, those read at start-up.
using SettingsProvider = std::function<MainWindowSettings()>;
void SetSettingsProvider(SettingsProvider provider);
MainWindowSettings CurrentSettings();
// Replaces what CurrentSettings answers while no provider is installed.
void SetStoredSettings(const MainWindowSettings& settings);

// The ringtone's device: played once at the end of a countdown and by the alert link. Its
// calls can take seconds; they are made on the ringtone's worker only, one at a time.
class CountdownRingtone {
 public:
  // Starts the file, unless it is no longer wanted once open; anything but kPlaying leaves it
  // silent.
  virtual RingtoneStart Play(const std::string& path, const StillWanted& wanted) = 0;
  virtual void Stop() = 0;
  // False once the track has ended or nothing plays.
  virtual bool IsPlaying() = 0;

 protected:
  ~CountdownRingtone() = default;
};
// Drives the device through a worker of its own (ringtone_worker.h) until another is set;
// nullptr: none (nothing plays, and the poll finds the track ended at once).
void SetRingtonePlayer(CountdownRingtone* player);
RingtoneWorker* ActiveRingtone();

// The settings window's preview button follows the ringtone: "停止" while it plays, "试听"
// otherwise.
using CaptionRoutine = std::function<void(const std::string& caption)>;
void SetPreviewCaptionRoutine(CaptionRoutine routine);
void SetPreviewCaption(const std::string& caption);

// The window timers of the countdown: Set and Kill on a window that no longer exists do
// nothing and answer false. Tests install their own to drive the ticks themselves.
class CountdownTimers {
 public:
  virtual bool Set(HWND window, UINT_PTR id, UINT intervalMs, TIMERPROC routine) = 0;
  virtual bool Kill(HWND window, UINT_PTR id) = 0;

 protected:
  ~CountdownTimers() = default;
};
// nullptr restores the window timers.
void SetCountdownTimersForTesting(CountdownTimers* timers);
bool SetWindowTimer(HWND window, UINT_PTR id, UINT intervalMs, TIMERPROC routine);
bool KillWindowTimer(HWND window, UINT_PTR id);
