#include "app/countdown/countdown_controller.h"

#include <algorithm>

#include "app/countdown/countdown_clock.h"
#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window.h"
#include "app/countdown/main_window_theme.h"
#include "app/countdown/time_fields.h"
#include "app/countdown/toast.h"
#include "app/shell/exception_boundary.h"
#include "app/shell/settings_file.h"
#include "ui/forms/form_painting.h"

namespace {

int64_t Now() { return ActiveCountdownClock().NowMs(); }

HWND Window() { return MainWindow->form.GetHostWindow(); }

// Arms a count timer for the boundary `delayMs` after `tickedAtMs`, measured again now: the
// drawing done since the tick would otherwise push every later second back by its own time.
void ArmTimerForBoundary(UINT_PTR id, int64_t tickedAtMs, int64_t delayMs, TIMERPROC routine) {
  const int64_t left = std::max<int64_t>(0, tickedAtMs + delayMs - Now());
  SetWindowTimer(Window(), id, static_cast<UINT>(left), routine);
}

void SetStartButton(const char* word, bool pauseMark) {
  MainWindowParts& mainParts = *MainWindow;
  const ByteSet& mark = pauseMark ? mainParts.pauseIcon : mainParts.playIcon;
  mainParts.startButton.SetStateImages(mark, mark, mark, std::nullopt);
  mainParts.startButton.SetTip(word);
}

void SetAlertCaptions(bool playing) {
  MainWindow->alertLink.Text(playing ? kStopWord : kAlertWord);
  SetPreviewCaption(playing ? kStopWord : kPreviewWord);
}

int StoredPart(const char* key) {
  const std::optional<int32_t> value = LeadingWholeNumber(ReadSetting(key));
  return value && *value > 0 ? *value : 0;
}

// The three fields as seconds; nothing when one of them is no valid value. What the user typed
// is held to the limits, what the program wrote (26 hours of a running count) is not.
std::optional<int64_t> FieldSeconds() {
  MainWindowParts& mainParts = *MainWindow;
  const std::optional<int> hours = FieldValue(mainParts.hours.Text(), mainParts.edited[0] ? kHoursLimit : 99);
  const std::optional<int> minutes = FieldValue(mainParts.minutes.Text(), mainParts.edited[1] ? kMinutesLimit : 99);
  const std::optional<int> seconds = FieldValue(mainParts.seconds.Text(), mainParts.edited[2] ? kSecondsLimit : 99);
  if (!hours || !minutes || !seconds) return std::nullopt;
  return int64_t{*hours} * 3600 + int64_t{*minutes} * 60 + *seconds;
}

// Timer 1 aimed at the count's first boundary: a second after a start of whole seconds, at
// once when the deadline is now (a count of zero ends like any other, zero's second from here).
void ArmCountdownTimer() {
  const CountdownTick first = MainWindow->countdown.OnCountdownTick(Now());
  const int64_t delay = first.ends ? 0 : first.nextDelayMs;
  SetWindowTimer(Window(), kCountdownTimerId, static_cast<UINT>(delay), CountdownTimerProc);
}

void OnReset() {
  MainWindowParts& mainParts = *MainWindow;
  mainParts.countdown.Reset();
  SetCountdownDigitStyle(1);
  StopRingtone();
  KillWindowTimer(Window(), kCountdownTimerId);
  KillWindowTimer(Window(), kOvertimeTimerId);
  SetStartButton(kStartWord, false);
  WriteCountdownFields(StoredPresetSeconds());
}

void OnAlert() {
  if (MainWindow->alertLink.Text() == kAlertWord)
    StartRingtone(CurrentSettings().ringtonePath);
  else
    StopRingtone();
}

void OnSave() {
  MainWindowParts& mainParts = *MainWindow;
  if (!FieldSeconds()) {
    ShowToast(kBadTimeToast);
    return;
  }
  mainParts.saveButton.SetVisible(false);
  WriteSetting(setting_keys::kPresetHours, mainParts.hours.Text());
  WriteSetting(setting_keys::kPresetMinutes, mainParts.minutes.Text());
  WriteSetting(setting_keys::kPresetSeconds, mainParts.seconds.Text());
  ShowToast(kTimeSavedToast);
}

void OnStartButton() {
  MainWindowParts& mainParts = *MainWindow;
  const std::string word = mainParts.startButton.GetTip();
  if (word == kStartWord) {
    // A ringtone still playing from the last end stops, and its captions with it.
    if (mainParts.alertLink.Text() != kAlertWord) StopRingtone();
    KillWindowTimer(Window(), kRingtonePollTimerId);
    KillWindowTimer(Window(), kOvertimeTimerId);
    SetStartButton(kPauseWord, true);
    mainParts.countdown.Start(StoredPresetSeconds(), Now());
    SetCountdownDigitStyle(1);
    // The count's first second is on the screen at the press, not a value typed and not saved.
    RefreshCountdownFields();
    ArmCountdownTimer();
  } else if (word == kPauseWord) {
    SetStartButton(kContinueWord, false);
    mainParts.countdown.Pause(Now());
  } else if (word == kContinueWord) {
    const std::optional<int64_t> seconds = FieldSeconds();
    if (!seconds) {
      ShowToast(kBadTimeToast);
      return;
    }
    SetStartButton(kPauseWord, true);
    mainParts.countdown.Continue(*seconds, Now());
    // Again from now, so that the ticks meet the new second boundaries.
    ArmCountdownTimer();
  }
  mainParts.startButton.Redraw();
}

void RunEnd() {
  MainWindowParts& mainParts = *MainWindow;
  SetStartButton(kStartWord, false);
  KillWindowTimer(Window(), kCountdownTimerId);
  const uint64_t ticket = mainParts.countdown.BeginEnd();
  DelayWithMessages(200);
  if (!MainWindow.Exists()) return;
  // A start or reset pressed during the pause has taken over: its state stays, and no
  // ringtone sounds for an end that it called off.
  if (!mainParts.countdown.FinishEnd(ticket)) return;
  SetCountdownDigitStyle(2);
  // The overtime counts from the deadline, its first tick aimed at the deadline's next second:
  // the pause is spent within zero's second and does not delay the overtime. However long it
  // took, the look shows the whole seconds gone: red 00 while zero's second lasts.
  const int64_t tickedAt = Now();
  const CountdownTick overtime = mainParts.countdown.OnFinishedLook(tickedAt);
  WriteCountdownFields(overtime.seconds);
  ArmTimerForBoundary(kOvertimeTimerId, tickedAt, overtime.nextDelayMs, OvertimeTimerProc);
  PresentPendingNow();
  if (CurrentSettings().remindOnEnd) StartRingtone(CurrentSettings().ringtonePath);
}

}  // namespace

void StartRingtone(const std::string& path) {
  if (RingtoneWorker* ringtone = ActiveRingtone()) ringtone->Play(path);
  SetWindowTimer(Window(), kRingtonePollTimerId, kRingtonePollMs, RingtonePollTimerProc);
  SetAlertCaptions(true);
}

void StopRingtone() {
  if (RingtoneWorker* ringtone = ActiveRingtone()) ringtone->Stop();
  KillWindowTimer(Window(), kRingtonePollTimerId);
  SetAlertCaptions(false);
}

int64_t StoredPresetSeconds() {
  return int64_t{StoredPart(setting_keys::kPresetHours)} * 3600 + int64_t{StoredPart(setting_keys::kPresetMinutes)} * 60 +
         StoredPart(setting_keys::kPresetSeconds);
}

intptr_t OnMainWindowPressed(const EventArgs& args) {
  MainWindowParts& mainParts = *MainWindow;
  if (mainParts.saveButton.IsVisible()) mainParts.saveButton.SetVisible(false);
  const int index = static_cast<int>(args[1]);
  if (index <= 0) return 1;
  if (index == mainParts.resetLink.GetComponentIndex())
    OnReset();
  else if (index == mainParts.alertLink.GetComponentIndex())
    OnAlert();
  else if (index == mainParts.saveButton.GetComponentIndex())
    OnSave();
  else if (index == mainParts.startButton.GetComponentIndex())
    OnStartButton();
  return 1;
}

void OnCountdownTick() {
  MainWindowParts& mainParts = *MainWindow;
  const int64_t tickedAt = Now();
  const CountdownTick tick = mainParts.countdown.OnCountdownTick(tickedAt);
  if (!tick.show) return;
  if (mainParts.saveButton.IsVisible()) mainParts.saveButton.SetVisible(false);
  WriteCountdownFields(tick.seconds);
  if (tick.ends) {
    // Zero is on the screen on its second, before the end's pause.
    PresentPendingNow();
    RunEnd();
    return;
  }
  ArmTimerForBoundary(kCountdownTimerId, tickedAt, tick.nextDelayMs, CountdownTimerProc);
}

void OnOvertimeTick() {
  const int64_t tickedAt = Now();
  const CountdownTick tick = MainWindow->countdown.OnOvertimeTick(tickedAt);
  if (!tick.show) return;
  WriteCountdownFields(tick.seconds);
  ArmTimerForBoundary(kOvertimeTimerId, tickedAt, tick.nextDelayMs, OvertimeTimerProc);
}

void OnRingtonePoll() {
  RingtoneWorker* ringtone = ActiveRingtone();
  if (ringtone && ringtone->Sound() != RingtoneSound::kSilent) return;
  KillWindowTimer(Window(), kRingtonePollTimerId);
  SetAlertCaptions(false);
  // With the timer stopped: the toast's wait lets the other ticks run.
  if (ringtone && ringtone->TakeFailedStart() == RingtoneStart::kMissing) ShowToast(kRingtoneMissingToast);
}

void CALLBACK CountdownTimerProc(HWND, UINT, UINT_PTR, DWORD) { RunGuarded("CountdownTimerProc", OnCountdownTick); }

void CALLBACK OvertimeTimerProc(HWND, UINT, UINT_PTR, DWORD) { RunGuarded("OvertimeTimerProc", OnOvertimeTick); }

void CALLBACK RingtonePollTimerProc(HWND, UINT, UINT_PTR, DWORD) { RunGuarded("RingtonePollTimerProc", OnRingtonePoll); }
