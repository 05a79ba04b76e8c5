#include "app/countdown/main_window.h"

#include "app/countdown/countdown_controller.h"
#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window_layout.h"
#include "app/countdown/main_window_theme.h"
#include "app/countdown/time_fields.h"
#include "app/shell/builtin_resources.h"
#include "app/shell/program_constants.h"
#include "resource_ids.h"
#include "ui/drawing/float_truncation.h"
#include "ui/menus_pictures/image_layout.h"

GlobalObject<MainWindowParts> MainWindow("MainWindow");
COLORREF FontColor = 0xFFFFFF;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kLightGrey = 0xECECEC;

UserRoutine captionButtonRoutine;
UserRoutine mainMenuRoutine;

// Routines of the modules above this one, reached through what they install.
intptr_t OnCaptionButtonClicked(const EventArgs& args) {
  return captionButtonRoutine ? CallRoutineWithArgs(captionButtonRoutine, args) : 0;
}
intptr_t OnMainMenuChosen(const EventArgs& args) {
  return mainMenuRoutine ? CallRoutineWithArgs(mainMenuRoutine, args) : 0;
}
intptr_t OnSizeChanging(const EventArgs& args) {
  OnMainWindowResized(reinterpret_cast<HWND>(args[0]), static_cast<int>(args[1]), static_cast<int>(args[2]));
  return 0;
}

TextBoxCreateOptions TitleOptions(int y) {
  return {.place = {.x = 50, .y = y, .width = 800, .height = 60},
          .backColor = kWhite,
          .backAlpha = 0,
          .borderShown = false,
          .borderColor = kLightGrey,
          .inputMode = kInputAny,
          .selectionColor = 0,
          .selectionAlpha = 50,
          .spacing = 12,
          .alignment = kTextAlignCentre,
          .caretColor = kWhite,
          .caretAlpha = 255,
          .leftPadding = 5,
          .topPadding = -5};
}

TextBoxCreateOptions FieldOptions(int parent, int x, const StatePainter* frame) {
  return {.place = {.parent = parent, .x = x, .y = 10, .width = 150, .height = 120},
          .text = "00",
          .backColor = kWhite,
          .backAlpha = 0,
          .borderShown = false,
          .borderColor = kLightGrey,
          .style = frame,
          .inputMode = kInputDigits,
          .selectionColor = 0,
          .selectionAlpha = 50,
          .spacing = 12,
          .alignment = kTextAlignCentre,
          .caretColor = kWhite,
          .caretAlpha = 255,
          .maxLength = 2,
          .leftPadding = 0,
          .topPadding = -20};
}

ShapeCreateOptions DotOptions(int parent, int x, int y) {
  return {.place = {.parent = parent, .x = x, .y = y, .width = 20, .height = 20},
          .backColor = static_cast<int32_t>(kWhite),
          .backAlpha = 255,
          .kind = kShapeEllipse,
          .borderColor = static_cast<int32_t>(ThemeColor),
          .style = kShapeSolid,
          .penWidth = 1,
          .borderAlpha = 255};
}


}  // namespace

void SetCaptionButtonRoutine(UserRoutine routine) { captionButtonRoutine = std::move(routine); }
void SetMainMenuRoutine(UserRoutine routine) { mainMenuRoutine = std::move(routine); }

void BuildMainWindow() {
  MainWindowParts& mainParts = *MainWindow;
  FormCreateOptions options;
  options.width = kMainWindowWidth;
  options.height = kMainWindowHeight;
  options.visible = false;
  options.title = ProductName;
  options.imageMode = kImageStretched;
  options.backgroundColor = ThemeColor;
  options.backgroundAlpha = 200;
  options.draggable = true;
  options.resizable = false;
  options.mouseTransparent = false;
  options.layered = true;
  options.rounded = false;
  options.borderColor = 0xFEFCFB;
  options.clipToRegion = false;
  options.captionShown = false;
  options.topmost = false;
  options.inTaskbar = true;
  options.borderVariant = 1;
  options.acceptFiles = true;
  options.className = "marlobizhi";
  const HWND window = mainParts.form.Create(options);
  // The opacity slider changes the alpha many times a second.
  mainParts.form.Background().KeepGroundAtFullAlpha(true);

  mainParts.productName.Create(window, {.place = {.x = 15, .y = 0, .width = kProductNameWidth, .height = 40},
                                .caption = ProductName,
                                .multiLine = false,
                                .ellipsis = true,
                                .backColor = 0xC0C0C0,
                                .backAlpha = 0,
                                .focusable = true});
  const int tab = mainParts.captionTab.Create(window, {.place = {.x = mainParts.form.Width() - 185, .y = 0, .width = 185, .height = 53},
                                               .image = LoadBuiltinResource(IDR_COUNTDOWN_CAPTION_PANEL),
                                               .imageMode = kImageStretched});
  mainParts.captionStrip.LoadStrip(LoadBuiltinResource(IDR_COUNTDOWN_CAPTION_STRIP), 0xFF00FF);
  mainParts.captionBar.Create(window, mainParts.captionStrip,
                      {.place = {.parent = tab, .x = 17, .y = 14, .width = 155, .height = 22},
                       .spacing = 1,
                       .vertical = false});
  const char* tips[] = {"菜单", "最小化", "最大化", "关闭"};
  for (int i = 1; i <= 4; ++i) {
    mainParts.captionBar.AddButton(
        {.normalImage = i, .hoverImage = i + 4, .pressedImage = i + 4, .disabledImage = i + 4, .tip = tips[i - 1]});
  }
  mainParts.title1.Create(window, TitleOptions(70));
  mainParts.title2.Create(window, TitleOptions(mainParts.title1.Top() + 55));

  const int panel = mainParts.timePanel.Create(window, {.place = {.x = 170, .y = 220, .width = 560, .height = 160},
                                                .backColor = 0,
                                                .backAlpha = 0,
                                                .kind = kShapeRoundedRectangle,
                                                .borderColor = static_cast<int32_t>(ThemeColor),
                                                .style = kShapeNoOutline,
                                                .penWidth = 2,
                                                .cornerRadius = 50,
                                                .borderAlpha = 255});
  const int fields = mainParts.fieldPanel.Create(window, {.place = {.parent = panel,
                                                            .x = 10,
                                                            .y = 10,
                                                            .width = 540,
                                                            .height = 140},
                                                  .backColor = static_cast<int32_t>(ThemeColor),
                                                  .backAlpha = 0,
                                                  .kind = kShapeRoundedRectangle,
                                                  .borderColor = static_cast<int32_t>(ThemeColor),
                                                  .style = kShapeNoOutline,
                                                  .penWidth = 1,
                                                  .cornerRadius = 30,
                                                  .borderAlpha = 0});
  const ByteSet frame = LoadBuiltinResource(IDR_TIME_FIELD_FRAME_IMAGE);
  mainParts.fieldFrame.SetNineGridMode(frame, frame, frame, frame, 10, 5);

  mainParts.minutes.Create(window, FieldOptions(fields, 195, &mainParts.fieldFrame));
  const int dotsX1 = mainParts.minutes.Left() + mainParts.minutes.Width() + 23;
  mainParts.dots[0].Create(window, DotOptions(panel, dotsX1, 50));
  mainParts.dots[1].Create(window, DotOptions(panel, dotsX1, mainParts.dots[0].Top() + 40));
  mainParts.hours.Create(window, FieldOptions(fields, mainParts.minutes.Left() - 195, &mainParts.fieldFrame));
  const int dotsX2 = mainParts.hours.Left() + mainParts.hours.Width() + 23;
  mainParts.dots[2].Create(window, DotOptions(panel, dotsX2, 50));
  mainParts.dots[3].Create(window, DotOptions(panel, dotsX2, mainParts.dots[2].Top() + 40));
  mainParts.seconds.Create(window, FieldOptions(fields, mainParts.minutes.Left() + 195, &mainParts.fieldFrame));

  mainParts.saveButton.CreateStyled(window, {.place = {.x = TruncateToInt((mainParts.form.Width() - 140) / 2.0),
                                               .y = TruncateToInt((mainParts.form.Height() - 40) / 2.0 - 80),
                                               .width = 140,
                                               .height = 40},
                                     .caption = "修改时间",
                                     .cornerRadius = 40});
  mainParts.saveButton.SetVisible(false);

  const int area = mainParts.controlArea.Create(
      window, {.place = {.x = 300, .y = 430, .width = 300, .height = 100}, .backColor = 0, .backAlpha = 0});
  const int bar = mainParts.controlBar.Create(window, {.place = {.parent = area, .x = 30, .y = 20, .width = 240, .height = 60},
                                               .backColor = 0,
                                               .backAlpha = 50,
                                               .kind = kShapeRoundedRectangle,
                                               .borderColor = static_cast<int32_t>(ThemeColor),
                                               .style = kShapeSolid,
                                               .penWidth = 1,
                                               .cornerRadius = 60,
                                               .borderAlpha = 255});
  const int ring = mainParts.startRing.Create(window, {.place = {.parent = area, .x = 113, .y = 13, .width = 74, .height = 74},
                                               .backColor = static_cast<int32_t>(kWhite),
                                               .backAlpha = 255,
                                               .kind = kShapeEllipse,
                                               .borderColor = static_cast<int32_t>(ThemeColor),
                                               .style = kShapeSolid,
                                               .penWidth = 1,
                                               .borderAlpha = 255});
  const int disc = mainParts.startDisc.Create(window, {.place = {.parent = ring,
                                                         .x = 4,
                                                         .y = 4,
                                                         .width = mainParts.startRing.Width() - 8,
                                                         .height = mainParts.startRing.Height() - 8},
                                               .backColor = static_cast<int32_t>(ThemeColor),
                                               .backAlpha = 255,
                                               .kind = kShapeEllipse,
                                               .borderColor = static_cast<int32_t>(ThemeColor),
                                               .style = kShapeSolid,
                                               .penWidth = 1,
                                               .borderAlpha = 255});
  mainParts.startButton.CreateImage(window, {.place = {.parent = disc, .x = 0, .y = 0, .width = 68, .height = 68},
                                     .normalImage = mainParts.playIcon,
                                     .hoverImage = mainParts.playIcon,
                                     .pressedImage = mainParts.playIcon,
                                     .tip = kStartWord});
  const LinkLabelCreateOptions link{.place = {.parent = bar, .x = 25, .y = 0, .width = kLinkWidth, .height = 60},
                                    .caption = "重置",
                                    .target = "",
                                    .hotColor = kLightGrey,
                                    .visitedColor = kWhite,
                                    .frame = false};
  mainParts.resetLink.Create(window, link);
  LinkLabelCreateOptions alert = link;
  alert.place.x = 171;
  alert.caption = kAlertWord;
  mainParts.alertLink.Create(window, alert);

  // The handlers, in this order.
  mainParts.form.SetSizeChangingHandler(OnSizeChanging);
  mainParts.form.SetMouseEnterHandler([](const EventArgs& args) -> intptr_t {
    OnMainWindowMouseEnter(reinterpret_cast<HWND>(args[0]));
    return 0;
  });
  mainParts.form.SetMouseLeaveHandler([](const EventArgs& args) -> intptr_t {
    OnMainWindowMouseLeave(reinterpret_cast<HWND>(args[0]));
    return 0;
  });
  mainParts.form.SetLeftDownHandler(OnMainWindowPressed);
  mainParts.captionBar.SetButtonClickHandler(OnCaptionButtonClicked);
  mainParts.saveButton.SetLeftDownHandler(OnMainWindowPressed);
  mainParts.resetLink.SetLeftDownHandler(OnMainWindowPressed);
  mainParts.startButton.SetLeftDownHandler(OnMainWindowPressed);
  mainParts.alertLink.SetLeftDownHandler(OnMainWindowPressed);
  for (TextBox* field : {&mainParts.hours, &mainParts.minutes, &mainParts.seconds}) {
    field->SetFocusHandler(OnTimeFieldFocus);
    field->SetBlurHandler(OnTimeFieldBlur);
    field->SetTextChangedHandler(OnTimeFieldChanged);
  }
}

PopupMenu& MainMenu() {
  MainWindowParts& mainParts = *MainWindow;
  PopupMenu& menu = mainParts.menu;
  const HWND window = mainParts.form.GetHostWindow();
  if (menu.GetWindow() || !window) return menu;
  menu.Create(window, {.width = 150,
                       .itemHeight = 35,
                       .iconStrip = &mainParts.menuIcons,
                       .plainFills = true,
                       .iconColumnShown = true});
  for (const char* text : {"选项设置", "联系我们", "关于", "退出"}) menu.InsertItem({.text = text});
  menu.SetItemFont(std::nullopt, {.name = AppFontName, .size = 13, .colour = 0x606060});
  menu.SetItemCallback(OnMainMenuChosen);
  ApplyMainMenuTheme();
  return menu;
}

void OnMainWindowMouseEnter(HWND window) {
  MainWindowParts& mainParts = *MainWindow;
  if (window != mainParts.form.GetHostWindow() || !window) return;
  mainParts.captionTab.SetVisible(true);
  mainParts.productName.SetVisible(true);
  mainParts.controlArea.SetVisible(true);
  mainParts.title1.SetVisible(true);
  mainParts.title2.SetVisible(true);
}

void OnMainWindowMouseLeave(HWND window) {
  MainWindowParts& mainParts = *MainWindow;
  if (window != mainParts.form.GetHostWindow() || !window) return;
  mainParts.captionTab.SetVisible(false);
  mainParts.productName.SetVisible(false);
  if (mainParts.saveButton.IsVisible()) mainParts.saveButton.SetVisible(false);
  const MainWindowSettings settings = CurrentSettings();
  if (settings.hideControlsOutside) mainParts.controlArea.SetVisible(false);
  if (settings.hideTitlesOutside) {
    mainParts.title1.SetVisible(false);
    mainParts.title2.SetVisible(false);
  }
}
