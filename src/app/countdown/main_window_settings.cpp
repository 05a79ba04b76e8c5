#include "app/countdown/main_window_settings.h"

#include "app/countdown/countdown_controller.h"
#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window.h"
#include "app/countdown/main_window_theme.h"
#include "app/countdown/time_fields.h"
#include "app/shell/program_exit.h"
#include "app/shell/settings_file.h"
#include "app/shell/threads.h"

namespace {

constexpr char kDefaultTitle[] = "倒计时标题 可自定义编辑";

// A missing part is stored at its default.
void StoreMissingPresetPart(const char* key, const char* fallback) {
  if (ReadSetting(key).empty()) WriteSetting(key, fallback);
}

}  // namespace

void LoadMainWindowSettings() {
  namespace key = setting_keys;
  MainWindowParts& mainParts = *MainWindow;
  const std::string title = ReadSetting(key::kTitle1);
  if (title.empty()) {
    mainParts.title1.Text(kDefaultTitle);
    mainParts.title2.Text("");
  } else {
    mainParts.title1.Text(title);
    mainParts.title2.Text(ReadSetting(key::kTitle2));
  }
  StoreMissingPresetPart(key::kPresetHours, "00");
  StoreMissingPresetPart(key::kPresetMinutes, "00");
  StoreMissingPresetPart(key::kPresetSeconds, "60");
  // The preset as the countdown will count it: the first run's 60 seconds show as 00 01 00.
  WriteCountdownFields(StoredPresetSeconds());
  SetStoredSettings(ReadMainWindowSettings());
  const MainWindowSettings settings = CurrentSettings();
  ApplyTheme(settings.backgroundColor, settings.fontColor, settings.opacity, settings.frostedGlass);
}

void SaveSettings() {
  namespace key = setting_keys;
  const MainWindowSettings settings = CurrentSettings();
  WriteSetting(key::kOpacity, std::to_string(settings.opacity));
  WriteSetting(key::kBackgroundColor, std::to_string(settings.backgroundColor));
  WriteSetting(key::kFontColor, std::to_string(settings.fontColor));
  WriteSetting(key::kLabelColor, std::to_string(settings.labelColor));
  WriteSetting(key::kLabelFontSize, settings.labelFontSize);
  WriteSetting(key::kRingtonePath, settings.ringtonePath);
  WriteSettingSwitch(key::kFrostedGlass, settings.frostedGlass);
  WriteSettingSwitch(key::kTransparentWhenMaximised, settings.transparentWhenMaximised);
  WriteSettingSwitch(key::kHideControlsOutside, settings.hideControlsOutside);
  WriteSettingSwitch(key::kHideTitlesOutside, settings.hideTitlesOutside);
  WriteSettingSwitch(key::kRemindOnEnd, settings.remindOnEnd);
}

void SaveTitles() {
  MainWindowParts& mainParts = *MainWindow;
  WriteSetting(setting_keys::kTitle1, mainParts.title1.Text());
  WriteSetting(setting_keys::kTitle2, mainParts.title2.Text());
}

void SaveForEnd() {
  MainWindowParts& mainParts = *MainWindow;
  if (mainParts.endSaved) return;
  mainParts.endSaved = true;
  SaveSettings();
  mainParts.form.SetVisible(false);
  SaveTitles();
}

void SaveAndExit() {
  SaveForEnd();
  ExitProgram(0);
}

void InstallOrderlyEnd() {
  SkinForm& form = MainWindow->form;
  form.SetClosedHandler([](const EventArgs&) -> intptr_t {
    SaveForEnd();
    PostQuitMessage(0);
    return 0;
  });
  // The system may end the process once WM_ENDSESSION is answered: the save comes first, and
  // the ringtone's device closes before the answer.
  form.SetMessageHook(
      [](const EventArgs& args) -> intptr_t {
        if (static_cast<UINT>(args[2]) != WM_ENDSESSION || args[3] == 0) return 0;
        SaveForEnd();
        StopWorkersForEnd();
        PostQuitMessage(0);
        return 0;
      },
      0);
}
