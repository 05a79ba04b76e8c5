// What the settings window's controls do: every change shows on the main window at once and
// nothing here writes the settings file.

#include <shlobj.h>

#include "app/countdown/countdown_controller.h"
#include "app/countdown/main_window.h"
#include "app/countdown/main_window_theme.h"
#include "app/countdown/ringtone_worker.h"
#include "app/countdown/toast.h"
#include "app/settings/file_names.h"
#include "app/settings/settings_window.h"
#include "app/shell/program_constants.h"

namespace {

constexpr COLORREF kDefaultThemeColor = 0xF58453;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kDefaultLabelColor = 0x606060;

int IndexOf(const EventArgs& args) { return static_cast<int>(args[1]); }

// The theme from the controls.
void ApplyThemeFromControls() {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  ApplyTheme(settingsParts.backgroundPicker.Color(), settingsParts.fontPicker.Color(), settingsParts.opacitySlider.Position(), settingsParts.options[0].Checked());
}

void ShowOpacity(int value) {
  SettingsWindow->opacityCaption.Text(kOpacityCaptionPrefix + std::to_string(value));
}

std::string DesktopFolder() {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) return {};
  return FromWide(path) + "\\";
}

bool IsBuiltInRingtoneName(const std::string& name) {
  for (const BuiltInRingtone& ringtone : kBuiltInRingtones) {
    if (name == ringtone.fileName) return true;
  }
  return false;
}

void OnPreview() {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  if (settingsParts.ringtoneName.Text().empty()) return;
  if (settingsParts.previewButton.Text() != kPreviewWord)
    StopRingtone();
  else
    StartRingtone(settingsParts.ringtonePath);
}

void OnReset() {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  ThemeColor = kDefaultThemeColor;
  settingsParts.backgroundPicker.Color(ThemeColor);
  settingsParts.fontPicker.Color(kWhite);
  settingsParts.labelColor = kDefaultLabelColor;
  settingsParts.options[0].Checked(true, true);
  settingsParts.options[1].Checked(false, true);
  settingsParts.options[4].Checked(true, true);
  settingsParts.labelFontSize = "16";
  // The first piano tone, although a new installation starts with the second.
  SetRingtonePath(SettingsFolder + "钢琴1.mp3");
  settingsParts.opacitySlider.Position(200);
  settingsParts.opacitySlider.SetColors(std::nullopt, std::nullopt, settingsParts.backgroundPicker.Color());
  ShowOpacity(settingsParts.opacitySlider.Position());
  ApplyThemeFromControls();
}

}  // namespace

bool ImportRingtone(const std::string& chosen) {
  const std::string name = FileNameFromPath(chosen, true);
  // The player decides what opens; the extension keeps other media out of the list.
  if (name.empty() || LowerAscii(GetFileExtension(name)) != ".mp3" || !ProbeRingtone(chosen, ProductName + "_probe")) {
    ShowToast(kUnplayableRingtoneToast);
    return false;
  }
  // Start-up writes the built-in tones again: an import of the same name keeps its own.
  const std::string target = SettingsFolder + (IsBuiltInRingtoneName(name) ? "导入_" : "") + name;
  const std::wstring from = ToWide(chosen);
  const std::wstring to = ToWide(target);
  const bool inPlace = CompareStringOrdinal(from.c_str(), -1, to.c_str(), -1, TRUE) == CSTR_EQUAL;
  if (!inPlace && !CopyFileW(from.c_str(), to.c_str(), FALSE)) {
    ShowToast(kUnplayableRingtoneToast);
    return false;
  }
  SetRingtonePath(target);
  return true;
}

intptr_t OnRingtoneMenuChosen(const EventArgs& args) {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  if (reinterpret_cast<HWND>(args[0]) != settingsParts.ringtoneMenu.GetWindow()) return 0;
  StopRingtone();
  static const char* const names[] = {"铃声.mp3", "人声.mp3", "钢琴1.mp3", "钢琴2.mp3"};
  const int item = static_cast<int>(args[1]);
  if (item >= 1 && item <= 4) {
    SetRingtonePath(SettingsFolder + names[item - 1]);
  } else if (item == kImportRingtoneItem) {
    // Owned by the settings window the list was opened from: it stays disabled while the dialog
    // is up and comes back in front when it closes (owned by the main window, the main window
    // came forward over it).
    const std::string chosen = ShowOpenFileDialog(settingsParts.form.GetHostWindow(),
                                                  {.initialFolder = DesktopFolder(),
                                                   .title = "铃声选择",
                                                   .filter = "所有文件(*.mp3)|*.MP3|所有文件(*.*)|*.*",
                                                   .keepCurrentFolder = true});
    if (!chosen.empty()) ImportRingtone(chosen);
  }
  SetRingtonePath(settingsParts.ringtonePath);
  return 0;
}

intptr_t OnOpacitySliderChanged(const EventArgs& args) {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  if (IndexOf(args) != settingsParts.opacitySlider.GetComponentIndex()) return 0;
  // A drag changes the opacity many times a second; with the colours as they are, the
  // opacity alone is applied.
  if (settingsParts.backgroundPicker.Color() == ThemeColor && settingsParts.fontPicker.Color() == FontColor)
    ApplyOpacity(settingsParts.opacitySlider.Position());
  else
    ApplyThemeFromControls();
  ShowOpacity(static_cast<int>(args[2]));
  return 0;
}

intptr_t OnRingtoneNameBoxPressed(const EventArgs& args) {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  if (IndexOf(args) == settingsParts.ringtoneName.GetComponentIndex()) settingsParts.ringtoneMenu.Popup(std::nullopt, std::nullopt, true);
  return 0;
}

intptr_t OnSettingsButtonPressed(const EventArgs& args) {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  const int index = IndexOf(args);
  if (index <= 0) return 0;
  if (index == settingsParts.closeButton.GetComponentIndex()) {
    StopRingtone();
    settingsParts.form.SetVisible(false);
  } else if (index == settingsParts.previewButton.GetComponentIndex()) {
    OnPreview();
  } else if (index == settingsParts.resetButton.GetComponentIndex()) {
    OnReset();
  }
  return 0;
}

intptr_t OnColorChosen(const EventArgs& args) {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  if (static_cast<COLORREF>(args[2]) == settingsParts.backgroundPicker.Color())
    settingsParts.opacitySlider.SetColors(std::nullopt, std::nullopt, settingsParts.backgroundPicker.Color());
  ApplyThemeFromControls();
  return 0;
}

intptr_t OnSettingsCheckBoxClicked(const EventArgs& args) {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  MainWindowParts& mainParts = *MainWindow;
  const int index = IndexOf(args);
  if (index <= 0) return 0;
  if (index == settingsParts.options[0].GetComponentIndex()) {
    if (settingsParts.options[0].Checked())
      ApplyThemeFromControls();
    else
      ShowToast(kGlassOffToast);
  } else if (index == settingsParts.options[1].GetComponentIndex()) {
    BackgroundChange ground;
    ground.color = ThemeColor;
    if (!settingsParts.options[1].Checked())
      ground.alpha = settingsParts.opacitySlider.Position();
    else if (mainParts.form.Width() > kMainWindowWidth)
      ground.alpha = 1;
    if (ground.alpha) mainParts.form.SetBackground(ground);
  } else if (index == settingsParts.options[2].GetComponentIndex()) {
    mainParts.controlArea.SetVisible(!settingsParts.options[2].Checked());
  } else if (index == settingsParts.options[3].GetComponentIndex()) {
    const bool shown = !settingsParts.options[3].Checked();
    mainParts.title1.SetVisible(shown);
    mainParts.title2.SetVisible(shown);
  }
  return 0;
}
