#include "app/countdown/main_window.h"

#include "app/countdown/countdown_controller.h"
#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window_layout.h"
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
  MainWindowParts& w = *MainWindow;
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
  const HWND window = w.form.Create(options);
  // The opacity slider changes the alpha many times a second.
  w.form.Background().KeepGroundAtFullAlpha(true);

  w.productName.Create(window, {.place = {.x = 15, .y = 0, .width = kProductNameWidth, .height = 40},
                                .caption = ProductName,
                                .multiLine = false,
                                .ellipsis = true,
                                .backColor = 0xC0C0C0,
                                .backAlpha = 0,
                                .focusable = true});
  const int tab = w.captionTab.Create(window, {.place = {.x = w.form.Width() - 185, .y = 0, .width = 185, .height = 53},
                                               .image = LoadBuiltinResource(IDR_COUNTDOWN_CAPTION_PANEL),
                                               .imageMode = kImageStretched});
  w.captionStrip.LoadStrip(LoadBuiltinResource(IDR_COUNTDOWN_CAPTION_STRIP), 0xFF00FF);
  w.captionBar.Create(window, w.captionStrip,
                      {.place = {.parent = tab, .x = 17, .y = 14, .width = 155, .height = 22},
                       .spacing = 1,
                       .vertical = false});
  const char* tips[] = {"菜单", "最小化", "最大化", "关闭"};
  for (int i = 1; i <= 4; ++i) {
    w.captionBar.AddButton(
        {.normalImage = i, .hoverImage = i + 4, .pressedImage = i + 4, .disabledImage = i + 4, .tip = tips[i - 1]});
  }
  w.title1.Create(window, TitleOptions(70));
  w.title2.Create(window, TitleOptions(w.title1.Top() + 55));

  const int panel = w.timePanel.Create(window, {.place = {.x = 170, .y = 220, .width = 560, .height = 160},
                                                .backColor = 0,
                                                .backAlpha = 0,
                                                .kind = kShapeRoundedRectangle,
                                                .borderColor = static_cast<int32_t>(ThemeColor),
                                                .style = kShapeNoOutline,
                                                .penWidth = 2,
                                                .cornerRadius = 50,
                                                .borderAlpha = 255});
  const int fields = w.fieldPanel.Create(window, {.place = {.parent = panel,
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
  w.fieldFrame.SetNineGridMode(frame, frame, frame, frame, 10, 5);

  w.minutes.Create(window, FieldOptions(fields, 195, &w.fieldFrame));
  const int dotsX1 = w.minutes.Left() + w.minutes.Width() + 23;
  w.dots[0].Create(window, DotOptions(panel, dotsX1, 50));
  w.dots[1].Create(window, DotOptions(panel, dotsX1, w.dots[0].Top() + 40));
  w.hours.Create(window, FieldOptions(fields, w.minutes.Left() - 195, &w.fieldFrame));
  const int dotsX2 = w.hours.Left() + w.hours.Width() + 23;
  w.dots[2].Create(window, DotOptions(panel, dotsX2, 50));
  w.dots[3].Create(window, DotOptions(panel, dotsX2, w.dots[2].Top() + 40));
  w.seconds.Create(window, FieldOptions(fields, w.minutes.Left() + 195, &w.fieldFrame));

  w.saveButton.CreateStyled(window, {.place = {.x = TruncateToInt((w.form.Width() - 140) / 2.0),
                                               .y = TruncateToInt((w.form.Height() - 40) / 2.0 - 80),
                                               .width = 140,
                                               .height = 40},
                                     .caption = "修改时间",
                                     .cornerRadius = 40});
  w.saveButton.Visible(0);

  const int area = w.controlArea.Create(
      window, {.place = {.x = 300, .y = 430, .width = 300, .height = 100}, .backColor = 0, .backAlpha = 0});
  const int bar = w.controlBar.Create(window, {.place = {.parent = area, .x = 30, .y = 20, .width = 240, .height = 60},
                                               .backColor = 0,
                                               .backAlpha = 50,
                                               .kind = kShapeRoundedRectangle,
                                               .borderColor = static_cast<int32_t>(ThemeColor),
                                               .style = kShapeSolid,
                                               .penWidth = 1,
                                               .cornerRadius = 60,
                                               .borderAlpha = 255});
  const int ring = w.startRing.Create(window, {.place = {.parent = area, .x = 113, .y = 13, .width = 74, .height = 74},
                                               .backColor = static_cast<int32_t>(kWhite),
                                               .backAlpha = 255,
                                               .kind = kShapeEllipse,
                                               .borderColor = static_cast<int32_t>(ThemeColor),
                                               .style = kShapeSolid,
                                               .penWidth = 1,
                                               .borderAlpha = 255});
  const int disc = w.startDisc.Create(window, {.place = {.parent = ring,
                                                         .x = 4,
                                                         .y = 4,
                                                         .width = w.startRing.Width() - 8,
                                                         .height = w.startRing.Height() - 8},
                                               .backColor = static_cast<int32_t>(ThemeColor),
                                               .backAlpha = 255,
                                               .kind = kShapeEllipse,
                                               .borderColor = static_cast<int32_t>(ThemeColor),
                                               .style = kShapeSolid,
                                               .penWidth = 1,
                                               .borderAlpha = 255});
  w.startButton.CreateImage(window, {.place = {.parent = disc, .x = 0, .y = 0, .width = 68, .height = 68},
                                     .normalImage = w.playIcon,
                                     .hoverImage = w.playIcon,
                                     .pressedImage = w.playIcon,
                                     .tip = kStartWord});
  const LinkLabelCreateOptions link{.place = {.parent = bar, .x = 25, .y = 0, .width = kLinkWidth, .height = 60},
                                    .caption = "重置",
                                    .target = "",
                                    .hotColor = kLightGrey,
                                    .visitedColor = kWhite,
                                    .frame = false};
  w.resetLink.Create(window, link);
  LinkLabelCreateOptions alert = link;
  alert.place.x = 171;
  alert.caption = kAlertWord;
  w.alertLink.Create(window, alert);

  w.menu.Create(window, {.width = 150,
                         .itemHeight = 35,
                         .iconStrip = &w.menuIcons,
                         .plainFills = true,
                         .iconColumnShown = true});
  for (const char* text : {"选项设置", "联系我们", "关于", "退出"}) w.menu.InsertItem({.text = text});
  w.menu.SetItemFont(std::nullopt, {.name = AppFontName, .size = 13, .colour = 0x606060});

  // The handlers, in this order.
  w.form.SetSizeChangingHandler(OnSizeChanging);
  w.form.SetMouseEnterHandler([](const EventArgs& args) -> intptr_t {
    OnMainWindowMouseEnter(reinterpret_cast<HWND>(args[0]));
    return 0;
  });
  w.form.SetMouseLeaveHandler([](const EventArgs& args) -> intptr_t {
    OnMainWindowMouseLeave(reinterpret_cast<HWND>(args[0]));
    return 0;
  });
  w.form.SetLeftDownHandler(OnMainWindowPressed);
  w.captionBar.SetButtonClickHandler(OnCaptionButtonClicked);
  w.saveButton.SetLeftDownHandler(OnMainWindowPressed);
  w.menu.SetItemCallback(OnMainMenuChosen);
  w.resetLink.SetLeftDownHandler(OnMainWindowPressed);
  w.startButton.SetLeftDownHandler(OnMainWindowPressed);
  w.alertLink.SetLeftDownHandler(OnMainWindowPressed);
  for (TextBox* field : {&w.hours, &w.minutes, &w.seconds}) {
    field->SetFocusHandler(OnTimeFieldFocus);
    field->SetBlurHandler(OnTimeFieldBlur);
    field->SetTextChangedHandler(OnTimeFieldChanged);
  }
}

void OnMainWindowMouseEnter(HWND window) {
  MainWindowParts& w = *MainWindow;
  if (window != w.form.GetHostWindow() || !window) return;
  w.captionTab.Visible(1);
  w.productName.Visible(1);
  w.controlArea.Visible(1);
  w.title1.Visible(1);
  w.title2.Visible(1);
}

void OnMainWindowMouseLeave(HWND window) {
  MainWindowParts& w = *MainWindow;
  if (window != w.form.GetHostWindow() || !window) return;
  w.captionTab.Visible(0);
  w.productName.Visible(0);
  if (w.saveButton.Visible() != 0) w.saveButton.Visible(0);
  const MainWindowSettings settings = CurrentSettings();
  if (settings.hideControlsOutside) w.controlArea.Visible(0);
  if (settings.hideTitlesOutside) {
    w.title1.Visible(0);
    w.title2.Visible(0);
  }
}
