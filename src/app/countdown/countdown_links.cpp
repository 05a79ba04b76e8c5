#include "app/countdown/countdown_links.h"

#include <memory>

#include "app/shell/message_dispatch.h"
#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"

namespace {

SettingsProvider settingsProvider;
MainWindowSettings storedSettings;
std::unique_ptr<RingtoneWorker> ringtone;
CaptionRoutine previewCaptionRoutine;

class WindowTimers final : public CountdownTimers {
 public:
  bool Set(HWND window, UINT_PTR id, UINT intervalMs, TIMERPROC routine) override {
    if (!IsWindow(window)) return false;
    return SetRoutineTimer(window, id, intervalMs, routine) != 0;
  }
  bool Kill(HWND window, UINT_PTR id) override {
    if (!IsWindow(window)) return false;
    return KillRoutineTimer(window, id);
  }
};

WindowTimers windowTimers;
CountdownTimers* installedTimers = nullptr;

CountdownTimers& Timers() { return installedTimers ? *installedTimers : windowTimers; }

}  // namespace

MainWindowSettings ReadMainWindowSettings() {
  namespace key = setting_keys;
  MainWindowSettings settings;
  settings.backgroundColor = ReadSettingColor(key::kBackgroundColor, 0xF58453);
  settings.fontColor = ReadSettingColor(key::kFontColor, 0xFFFFFF);
  settings.labelColor = ReadSettingColor(key::kLabelColor, LabelTextColor);
  // 0 would leave a window nobody can see or find: the least is 1.
  settings.opacity = ReadSettingNumber(key::kOpacity, 200, 1, 255);
  settings.labelFontSize = ReadSetting(key::kLabelFontSize);
  if (settings.labelFontSize.empty()) settings.labelFontSize = "16";
  settings.ringtonePath = ReadSetting(key::kRingtonePath);
  if (settings.ringtonePath.empty()) settings.ringtonePath = SettingsFolder + "钢琴2.mp3";
  settings.frostedGlass = ReadSettingSwitch(key::kFrostedGlass, true);
  settings.transparentWhenMaximised = ReadSettingSwitch(key::kTransparentWhenMaximised, false);
  settings.hideControlsOutside = ReadSettingSwitch(key::kHideControlsOutside, true);
  settings.hideTitlesOutside = ReadSettingSwitch(key::kHideTitlesOutside, false);
  settings.remindOnEnd = ReadSettingSwitch(key::kRemindOnEnd, true);
  return settings;
}

void SetSettingsProvider(SettingsProvider provider) { settingsProvider = std::move(provider); }

MainWindowSettings CurrentSettings() { return settingsProvider ? settingsProvider() : storedSettings; }

void SetStoredSettings(const MainWindowSettings& settings) { storedSettings = settings; }

void SetRingtonePlayer(CountdownRingtone* player) {
  // The old worker ends (and stops its device) before the next one takes a device.
  ringtone.reset();
  if (player) ringtone = std::make_unique<RingtoneWorker>(*player);
}

RingtoneWorker* ActiveRingtone() { return ringtone.get(); }

void SetPreviewCaptionRoutine(CaptionRoutine routine) { previewCaptionRoutine = std::move(routine); }

void SetPreviewCaption(const std::string& caption) {
  if (previewCaptionRoutine) previewCaptionRoutine(caption);
}

void SetCountdownTimersForTesting(CountdownTimers* timers) { installedTimers = timers; }

bool SetWindowTimer(HWND window, UINT_PTR id, UINT intervalMs, TIMERPROC routine) {
  return Timers().Set(window, id, intervalMs, routine);
}

bool KillWindowTimer(HWND window, UINT_PTR id) { return Timers().Kill(window, id); }
