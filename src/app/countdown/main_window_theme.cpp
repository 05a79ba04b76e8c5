#include "app/countdown/main_window_theme.h"

#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window.h"
#include "app/shell/builtin_resources.h"
#include "app/shell/program_constants.h"
#include "resource_ids.h"
#include "ui/drawing/color_matrix.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGrey = 0x606060;
constexpr COLORREF kLightGrey = 15527148;  // RGB(236, 236, 236)
constexpr COLORREF kSilver = 12632256;     // RGB(192, 192, 192)
constexpr int kBold = 1;

std::function<void()> settingsWindowTheme;

FontSettings Font(COLORREF colour, int size, int style = 0) {
  return {.name = AppFontName, .colour = colour, .size = size, .style = style};
}

// The layout of the accent policy that SetWindowCompositionAttribute takes.
struct AccentPolicy {
  int32_t state;
  int32_t flags;
  uint32_t color;
  int32_t animationId;
};
struct CompositionAttributeData {
  DWORD attribute;
  void* data;
  SIZE_T size;
};
using SetCompositionAttributeRoutine = BOOL(WINAPI*)(HWND, CompositionAttributeData*);
constexpr DWORD kAccentPolicyAttribute = 19;
constexpr int32_t kAccentBlurBehind = 3;

}  // namespace

ButtonStyle MakeButtonStyle(COLORREF face, COLORREF border, bool withBorder, std::optional<int32_t> finalValue) {
  ButtonStyle style{};
  const int32_t alphas[] = {200, 255, 255};
  const int32_t widths[] = {2, 1, 1};
  ButtonStateLook* looks[] = {&style.normal, &style.hot, &style.pressed};
  for (int i = 0; i < 3; ++i) {
    looks[i]->overlayColor = static_cast<int32_t>(face);
    looks[i]->overlayAlpha = alphas[i];
    if (withBorder) {
      looks[i]->outerBorderColor = static_cast<int32_t>(border);
      looks[i]->outerBorderAlpha = alphas[i];
      looks[i]->outerBorderWidth = widths[i];
    }
  }
  if (finalValue) style.cornerRadius = *finalValue;
  return style;
}

bool EnableBlurBehind(HWND window) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32 || !window) return false;
  auto routine = reinterpret_cast<SetCompositionAttributeRoutine>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetWindowCompositionAttribute")));
  if (!routine) return false;
  AccentPolicy policy{kAccentBlurBehind, 0, 0, 0};
  CompositionAttributeData data{kAccentPolicyAttribute, &policy, sizeof(policy)};
  return routine(window, &data) != FALSE;
}

void SetSettingsWindowThemeRoutine(std::function<void()> routine) { settingsWindowTheme = std::move(routine); }

void ApplyThemeToSettingsWindow() {
  if (settingsWindowTheme) settingsWindowTheme();
}

void SetCountdownDigitStyle(int mode, std::optional<int> width) {
  MainWindowParts& mainParts = *MainWindow;
  const int size = width.value_or(mainParts.form.Width()) == kMainWindowWidth ? 100 : 200;
  const COLORREF colour = mode == 2 ? kRed : FontColor;
  for (TextBox* field : {&mainParts.hours, &mainParts.minutes, &mainParts.seconds}) field->SetFont(Font(colour, size, kBold));
  for (Shape& dot : mainParts.dots) {
    dot.BackColor(static_cast<int32_t>(colour), 0);
    dot.SetBorderColor(static_cast<int32_t>(colour), 255);
  }
}

void ApplyMainMenuTheme() {
  PopupMenu& menu = MainWindow->menu;
  if (!menu.GetWindow()) return;
  const bool whiteTheme = ThemeColor == kWhite;
  menu.SetStyle({.borderColor = whiteTheme ? kSilver : ThemeColor,
                 .cornerRadius = 0,
                 .hoverColor = whiteTheme ? kLightGrey : ThemeColor,
                 .backColor = kWhite,
                 .hoverTextColor = kWhite,
                 .backAlpha = 250,
                 .iconColumnShown = true,
                 .iconColumnColor = kWhite,
                 .iconColumnAlpha = 0,
                 .hoverAlpha = 255,
                 .borderAlpha = 255,
                 .textIndent = 0,
                 .separatorColor = kLightGrey,
                 .separatorAlpha = 255});
}

void ApplyOpacity(int opacity) {
  MainWindowParts& mainParts = *MainWindow;
  // The dots take the theme's border alpha too, but ApplyTheme gives them the font colour
  // at 255 right after: they keep their look.
  // A shape drawn without an outline looks the same at any border alpha: only the others
  // are painted again on each step of the opacity slider.
  for (Shape* shape : {&mainParts.timePanel, &mainParts.fieldPanel, &mainParts.controlBar}) {
    shape->SetBorderColor(static_cast<int32_t>(ThemeColor), opacity, false);
    if (shape->Style() != kShapeNoOutline) shape->Render();
  }
  const bool transparent = mainParts.form.Width() > kMainWindowWidth && CurrentSettings().transparentWhenMaximised;
  BackgroundChange ground;
  ground.color = ThemeColor;
  ground.alpha = transparent ? 1 : opacity;
  mainParts.form.SetBackground(ground);
}

void ApplyTheme(COLORREF background, COLORREF font, int opacity, bool frostedGlass) {
  MainWindowParts& mainParts = *MainWindow;
  ThemeColor = background;
  FontColor = font;
  const bool whiteTheme = ThemeColor == kWhite;
  const int32_t theme = static_cast<int32_t>(ThemeColor);

  mainParts.productName.SetFont(Font(font, 12));
  mainParts.saveButton.SetFont(Font(font, 16, kBold));
  mainParts.saveButton.Style(MakeButtonStyle(ThemeColor, font, true, 36));
  for (Shape* shape : {&mainParts.timePanel, &mainParts.fieldPanel, &mainParts.dots[0], &mainParts.dots[1], &mainParts.dots[2], &mainParts.dots[3], &mainParts.controlBar})
    shape->SetBorderColor(theme, opacity);
  // The titles' size follows the window's; set while the window may still be hidden, as a
  // font set on a shown title repaints and presents it at once.
  if (mainParts.form.Width() == kMainWindowWidth) {
    mainParts.title1.SetFont(Font(font, 30, kBold));
    mainParts.title2.SetFont(Font(font, 30, kBold));
  } else {
    mainParts.title1.SetFont(Font(font, 80, kBold));
    mainParts.title2.SetFont(Font(font, 60, kBold));
  }
  for (LinkLabel* link : {&mainParts.resetLink, &mainParts.alertLink}) {
    link->SetColors(font, kLightGrey, font);
    link->SetFont(Font(font, 22, kBold));
  }
  ApplyMainMenuTheme();
  mainParts.fieldPanel.BackColor(theme, 0);
  mainParts.fieldPanel.BackAlpha(1);
  for (Shape& dot : mainParts.dots) dot.SetBorderColor(static_cast<int32_t>(font), 255);
  mainParts.startRing.BackColor(static_cast<int32_t>(font), 0);
  mainParts.startRing.SetBorderColor(theme, 255);
  mainParts.startDisc.BackColor(theme, 0);
  mainParts.startDisc.SetBorderColor(theme, 255);
  mainParts.controlBar.BackColor(static_cast<int32_t>(whiteTheme ? kGrey : 0));
  // The finished look stays while the overtime counts.
  SetCountdownDigitStyle(mainParts.countdown.IsOvertime() ? 2 : 1);

  const bool enlarged = mainParts.form.Width() > kMainWindowWidth;
  const bool transparent = enlarged && CurrentSettings().transparentWhenMaximised;
  BackgroundChange ground;
  ground.color = ThemeColor;
  ground.alpha = transparent ? 1 : opacity;
  mainParts.form.SetBackground(ground);
  if (frostedGlass) EnableBlurBehind(mainParts.form.GetHostWindow());

  // The marks before the window shows: its first picture has the start button's.
  mainParts.logoIcon = TintImage(100, 100, LoadBuiltinResource(IDR_COUNTDOWN_LOGO_IMAGE), ThemeColor, 1.0f);
  mainParts.pauseIcon = TintImage(100, 100, LoadBuiltinResource(IDR_PAUSE_MARK_IMAGE), font, 1.0f);
  mainParts.playIcon = TintImage(100, 100, LoadBuiltinResource(IDR_PLAY_MARK_IMAGE), font, 1.0f);
  // The mark of the countdown's state: the pause mark while it runs.
  const ByteSet& mark = mainParts.countdown.Phase() == CountdownPhase::Running ? mainParts.pauseIcon : mainParts.playIcon;
  mainParts.startButton.SetStateImages(mark, mark, mark, std::nullopt);

  if (!mainParts.form.IsVisible()) mainParts.form.SetVisible(true);
  mainParts.form.Refresh();
  ApplyThemeToSettingsWindow();
}
