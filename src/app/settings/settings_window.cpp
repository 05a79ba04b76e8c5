#include "app/settings/settings_window.h"

#include "app/countdown/main_window_theme.h"
#include "app/settings/file_names.h"
#include "app/settings/window_shadow.h"
#include "app/shell/builtin_resources.h"
#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "resource_ids.h"
#include "ui/core/fonts.h"

GlobalObject<SettingsWindowParts> SettingsWindow("SettingsWindow");

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kLineGrey = 0xECECEC;
constexpr COLORREF kSilver = 0xC0C0C0;
constexpr COLORREF kButtonFace = 0xFAFAFB;
constexpr int kBold = 1;

LabelCreateOptions Caption(int x, int y, int width, int height, const char* caption) {
  return {.place = {.x = x, .y = y, .width = width, .height = height}, .caption = caption};
}

// A line: a label without a caption, filled.
LabelCreateOptions Line(int x, int y, int width, int height, int alpha) {
  return {.place = {.x = x, .y = y, .width = width, .height = height}, .backColor = static_cast<int32_t>(kLineGrey),
          .backAlpha = alpha};
}

CheckBoxCreateOptions Option(int x, int y, int width, const char* caption, const ByteSet& strip) {
  return {.place = {.x = x, .y = y, .width = width, .height = 30}, .caption = caption, .tickStrip = strip};
}

ColorPickerCreateOptions Picker(int x, int y, COLORREF color) {
  return {.place = {.x = x, .y = y, .width = 80, .height = 30}, .color = color, .backAlpha = 255, .frame = true,
          .borderColor = kSilver};
}

FontSettings AppFont(COLORREF colour, int size, std::optional<int> style = std::nullopt) {
  return {.name = AppFontName, .colour = colour, .size = size, .style = style};
}

}  // namespace

void BuildSettingsWindow() {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  FormCreateOptions options;
  options.width = kSettingsWindowWidth;
  options.height = kSettingsWindowHeight;
  options.visible = false;
  options.title = "设置";
  options.backgroundColor = kWhite;
  options.backgroundAlpha = 255;
  options.draggable = true;
  options.resizable = false;
  options.mouseTransparent = false;
  options.layered = true;
  options.rounded = true;
  options.borderColor = kSilver;
  options.clipToRegion = true;
  options.captionShown = false;
  options.topmost = false;
  options.inTaskbar = true;
  options.borderVariant = 1;
  options.innerBorderColor = kWhite;
  options.innerBorderAlpha = 255;
  options.cornerRadius = 5;
  const HWND window = settingsParts.form.Create(options);
  if (!window) return;
  const int width = settingsParts.form.Width();

  FontRecord font = MakeFontRecord(AppFontName, LabelTextColor, 0, 12, 0, false, 0);
  SetComponentFont(window, 0, font);
  SetWindowShadow(window, 0x606060, 5, 50, 5);

  const ByteSet tickStrip = LoadBuiltinResource(IDR_SETTINGS_TICK_STRIP_IMAGE);
  settingsParts.title.Create(window, Caption(15, 3, 90, 50, "选项设置"));
  // The line under the title is drawn a little lighter than the heading lines.
  settingsParts.titleLine.Create(window, Line(0, 50, width, 2, 199));
  settingsParts.themeHeading.Create(window, Caption(35, 80, 90, 30, "主题设置"));
  settingsParts.themeLine.Create(window, Line(110, settingsParts.themeHeading.Top() + 15, 320, 1, 255));
  settingsParts.backgroundCaption.Create(window, Caption(40, settingsParts.themeLine.Top() + 30, 60, 30, "背景颜色"));
  settingsParts.backgroundPicker.Create(window, Picker(settingsParts.backgroundCaption.Left() + 60, settingsParts.backgroundCaption.Top(), ThemeColor));
  settingsParts.fontCaption.Create(window, Caption(settingsParts.backgroundCaption.Left() + 170, settingsParts.backgroundCaption.Top(), 60, 30, "字体颜色"));
  settingsParts.fontPicker.Create(window, Picker(settingsParts.fontCaption.Left() + 60, settingsParts.fontCaption.Top(), kWhite));
  settingsParts.opacityCaption.Create(window, Caption(40, settingsParts.backgroundCaption.Top() + 45, 80, 30, "透明度 240"));
  settingsParts.opacitySlider.Create(window, {.place = {.x = settingsParts.opacityCaption.Left() + 70,
                                            .y = settingsParts.opacityCaption.Top(),
                                            .width = 260,
                                            .height = 30},
                                  .vertical = false,
                                  .minimum = 1,
                                  .maximum = 255,
                                  .position = 240,
                                  .panel = false,
                                  .jump = false,
                                  .thumbWidth = 20,
                                  .thumbHeight = 20,
                                  .thumbEdgeColor = kWhite,
                                  .trackTint = kLineGrey,
                                  .filledColor = ThemeColor,
                                  .spanColor = kWhite,
                                  .trackThickness = 5,
                                  .filledThickness = 5,
                                  .thumbDiameter = 18,
                                  .hoverThumbDiameter = 18,
                                  .endMargin = 0});
  const char* captions[] = {" 主界面窗口背景毛玻璃效果处理", " 满屏最大化后，完全透明化主界面窗口",
                            " 鼠标离开主界面后，不显示控制按钮区域版块", " 鼠标离开主界面后，不显示倒计时标题"};
  int optionTop = settingsParts.opacitySlider.Top() + 40;
  for (int i = 0; i < 4; ++i) {
    settingsParts.options[i].Create(window, Option(40, optionTop, 300, captions[i], tickStrip));
    optionTop = settingsParts.options[i].Top() + 35;
  }
  settingsParts.ringtoneHeading.Create(window, Caption(35, settingsParts.options[3].Top() + 65, 200, 30, "铃声设置"));
  settingsParts.ringtoneLine.Create(window, Line(110, settingsParts.ringtoneHeading.Top() + 15, 320, 1, 255));
  settingsParts.ringtoneCaption.Create(window, Caption(40, settingsParts.ringtoneLine.Top() + 30, 60, 30, "铃声名称"));
  const int nameBox = settingsParts.ringtoneName.Create(window, {.place = {.x = settingsParts.backgroundPicker.Left(),
                                                               .y = settingsParts.ringtoneCaption.Top(),
                                                               .width = 160,
                                                               .height = 30},
                                                     .backColor = kWhite,
                                                     .backAlpha = 0,
                                                     .borderShown = true,
                                                     .borderColor = kSilver,
                                                     .inputMode = 1,
                                                     .selectionColor = ThemeColor,
                                                     .selectionAlpha = 100,
                                                     .multiLine = false,
                                                     .caretColor = kWhite,
                                                     .maxLength = 30});
  settingsParts.closeButton.CreateImage(window, {.place = {.x = width - 34, .y = 20, .width = 22, .height = 20},
                                     .normalImage = LoadBuiltinResource(IDR_CLOSE_CROSS_IMAGE),
                                     .hoverImage = LoadBuiltinResource(IDR_CLOSE_CROSS_HOT_IMAGE),
                                     .pressedImage = LoadBuiltinResource(IDR_CLOSE_CROSS_HOT_IMAGE),
                                     .tip = "关闭"});
  settingsParts.previewButton.CreateStyled(window, {.place = {.parent = nameBox, .x = 110, .y = 0, .width = 50, .height = 30},
                                        .caption = "试听"});
  settingsParts.resetButton.CreateStyled(window, {.place = {.x = settingsParts.backgroundPicker.Left(),
                                                .y = settingsParts.ringtoneName.Top() + 50,
                                                .width = 160,
                                                .height = 36},
                                      .caption = "重置所有参数"});
  settingsParts.options[4].Create(window,
                      Option(settingsParts.ringtoneName.Left() + 185, settingsParts.ringtoneName.Top() - 2, 120, " 完成后自动提醒", tickStrip));

  settingsParts.ringtoneMenu.Create(window, {.width = 150,
                                 .itemHeight = 35,
                                 .iconStrip = &settingsParts.noMenuIcons,
                                 .plainFills = true,
                                 .iconColumnShown = true});
  for (const char* text : {"铃声 mp3", "人声 mp3", "钢琴1 mp3", "钢琴2 mp3"}) settingsParts.ringtoneMenu.InsertItem({.text = text});
  settingsParts.ringtoneMenu.InsertItem({.separator = true});
  settingsParts.ringtoneMenu.InsertItem({.text = "导入本地"});
  settingsParts.ringtoneMenu.SetItemFont(std::nullopt, {.name = AppFontName, .size = 14, .colour = 0x606060});

  settingsParts.title.SetFont(AppFont(LabelTextColor, 16, kBold));
  settingsParts.themeHeading.SetFont(AppFont(LabelTextColor, 14));
  settingsParts.ringtoneHeading.SetFont(AppFont(LabelTextColor, 14));

  settingsParts.ringtoneMenu.SetItemCallback(OnRingtoneMenuChosen);
  settingsParts.opacitySlider.SetMouseChangedHandler(OnOpacitySliderChanged);
  // Keys and the wheel move the opacity too: it shows at once as it does by the mouse.
  settingsParts.opacitySlider.SetStepChangedHandler(OnOpacitySliderChanged);
  settingsParts.ringtoneName.SetRightDownHandler(OnRingtoneNameBoxPressed);
  for (Button* button : {&settingsParts.closeButton, &settingsParts.previewButton, &settingsParts.resetButton}) {
    button->SetFont(AppFont(LabelTextColor, 14));
    button->SetLeftDownHandler(OnSettingsButtonPressed);
  }
  for (ColorPicker* picker : {&settingsParts.backgroundPicker, &settingsParts.fontPicker}) picker->SetColorChosenHandler(OnColorChosen);
  // The reminder has no routine: the countdown reads it at its end.
  for (int i = 0; i < 4; ++i) settingsParts.options[i].SetClickHandler(OnSettingsCheckBoxClicked);

  SetSettingsProvider(SettingsFromControls);
  SetSettingsWindowThemeRoutine(ApplySettingsWindowTheme);
  SetPreviewCaptionRoutine([](const std::string& caption) {
    if (SettingsWindow.Exists()) SettingsWindow->previewButton.Text(caption);
  });
  LoadSettingsIntoControls();
}

void ShowSettingsWindow() {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  if (!IsWindow(settingsParts.form.GetHostWindow())) BuildSettingsWindow();
  settingsParts.form.SetVisible(true);
  SetForegroundWindow(settingsParts.form.GetHostWindow());
}

void SetRingtonePath(const std::string& path) {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  settingsParts.ringtonePath = path;
  settingsParts.ringtoneName.Text(LeftChars(FileNameFromPath(path, true), 8));
}

void LoadSettingsIntoControls() {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  // The countdown's reader: a missing or damaged value takes its default, and the opacity
  // is never 0, which would leave a window nobody can see or find.
  const MainWindowSettings settings = ReadMainWindowSettings();
  settingsParts.backgroundPicker.Color(settings.backgroundColor);
  settingsParts.fontPicker.Color(settings.fontColor);
  settingsParts.labelColor = settings.labelColor;
  settingsParts.opacitySlider.Position(settings.opacity);
  settingsParts.opacitySlider.SetColors(std::nullopt, std::nullopt, settingsParts.backgroundPicker.Color());
  settingsParts.opacityCaption.Text(kOpacityCaptionPrefix + std::to_string(settingsParts.opacitySlider.Position()));
  settingsParts.labelFontSize = settings.labelFontSize;
  SetRingtonePath(settings.ringtonePath);
  const bool on[] = {settings.frostedGlass, settings.transparentWhenMaximised, settings.hideControlsOutside,
                     settings.hideTitlesOutside, settings.remindOnEnd};
  for (int i = 0; i < 5; ++i) {
    if (on[i]) settingsParts.options[i].Checked(true, true);
  }
  ApplySettingsWindowTheme();
}

MainWindowSettings SettingsFromControls() {
  SettingsWindowParts& settingsParts = *SettingsWindow;
  MainWindowSettings settings;
  settings.backgroundColor = settingsParts.backgroundPicker.Color();
  settings.fontColor = settingsParts.fontPicker.Color();
  settings.labelColor = settingsParts.labelColor;
  settings.opacity = settingsParts.opacitySlider.Position();
  settings.labelFontSize = settingsParts.labelFontSize;
  settings.ringtonePath = settingsParts.ringtonePath;
  settings.frostedGlass = settingsParts.options[0].Checked();
  settings.transparentWhenMaximised = settingsParts.options[1].Checked();
  settings.hideControlsOutside = settingsParts.options[2].Checked();
  settings.hideTitlesOutside = settingsParts.options[3].Checked();
  settings.remindOnEnd = settingsParts.options[4].Checked();
  return settings;
}

void ApplySettingsWindowTheme() {
  if (!SettingsWindow.Exists()) return;
  SettingsWindowParts& settingsParts = *SettingsWindow;
  settingsParts.ringtoneMenu.SetStyle({.borderColor = ThemeColor,
                           .cornerRadius = 0,
                           .hoverColor = ThemeColor,
                           .backColor = kWhite,
                           .hoverTextColor = kWhite,
                           .backAlpha = 250,
                           .iconColumnShown = true,
                           .iconColumnColor = kWhite,
                           .iconColumnAlpha = 0,
                           .hoverAlpha = 255,
                           .borderAlpha = 255,
                           .textIndent = 0,
                           .separatorColor = kLineGrey,
                           .separatorAlpha = 255});
  // On a white theme the accent is the program's own blue.
  const COLORREF accent = ThemeColor == kWhite ? 0xF58453 : ThemeColor;
  settingsParts.resetButton.Style(MakeButtonStyle(ThemeColor == kWhite ? kWhite : kButtonFace, accent, true));
  settingsParts.resetButton.SetFont(AppFont(accent, 14));
  settingsParts.previewButton.Style(MakeButtonStyle(kButtonFace, accent, true));
  settingsParts.form.Refresh();
}
