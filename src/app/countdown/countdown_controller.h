#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/countdown/time_fields.h"
#include "app/shell/event_args.h"

// The start button's tip is the countdown's state word.
inline constexpr char kStartWord[] = "启动";
inline constexpr char kPauseWord[] = "暂停";
inline constexpr char kContinueWord[] = "继续";
// The alert link's and the preview button's captions.
inline constexpr char kAlertWord[] = "提醒";
inline constexpr char kStopWord[] = "停止";
inline constexpr char kPreviewWord[] = "试听";

inline constexpr char kTimeSavedToast[] = "当前倒计时时间，已修改成功";
inline constexpr char kRingtoneMissingToast[] = "铃声文件不存在，请重新选择铃声";

// The window timers of the main window.
inline constexpr UINT_PTR kCountdownTimerId = 1;
inline constexpr UINT_PTR kOvertimeTimerId = 2;
inline constexpr UINT_PTR kRingtonePollTimerId = 3;
inline constexpr UINT kRingtonePollMs = 100;

// The left-button-down routine of the window and of the save button, the start button and
// the two links: hides the save button, then serves the one pressed. Answers 1, so that the
// form goes on with its own handling.
intptr_t OnMainWindowPressed(const EventArgs& args);

// The body of timer 1: shows the remaining time and, at 0, runs the end of the countdown.
void OnCountdownTick();
// The body of timer 2: shows the overtime.
void OnOvertimeTick();
// The body of timer 3: when the ringtone has ended or would not start, the captions go back.
void OnRingtonePoll();

void CALLBACK CountdownTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
void CALLBACK OvertimeTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
void CALLBACK RingtonePollTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// Hands the file to the ringtone's worker and returns at once: from then the poll timer runs
// and both captions read "停止" until the poll finds it silent (the track ended, or the file
// would not play; one that is not there is told in a toast then).
void StartRingtone(const std::string& path);
// Silences it: the device closes, the poll timer stops and both captions go back.
void StopRingtone();

// The stored preset in seconds (a missing or unreadable part counts 0).
int64_t StoredPresetSeconds();
