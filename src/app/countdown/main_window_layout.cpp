#include "app/countdown/main_window_layout.h"

#include <algorithm>

#include "app/countdown/countdown_links.h"
#include "app/countdown/main_window.h"
#include "app/countdown/main_window_theme.h"
#include "app/shell/program_constants.h"

namespace {

constexpr int kBold = 1;

// What differs between the two layouts; what is not here is the same in both.
struct LayoutMetrics {
  int titleHeight, title2Offset;
  int title1Size, title2Size;
  int fieldWidth, fieldSpacing;  // the spacing: from one field's left edge to the next one's
  int dotGap, dotTop, dotSpacing, dotSize;
  int areaWidth, areaHeight, areaBottom;
  int ringSize, discInset;
  int resetX, alertX;
};

constexpr LayoutMetrics kNormal{60, 55, 30, 30, 150, 195, 23, 50, 40, 20, 300, 100, 170, 74, 4, 25, 171};
constexpr LayoutMetrics kEnlarged{100, 110, 80, 60, 280, 340, 25, 90, 80, 30, 400, 120, 180, 94, 8, 45, 253};

}  // namespace

void OnMainWindowResized(HWND window, int width, int height) {
  MainWindowParts& mainParts = *MainWindow;
  if (!window || window != mainParts.form.GetHostWindow()) return;
  const bool normal = width == kMainWindowWidth;
  const LayoutMetrics& metrics = normal ? kNormal : kEnlarged;

  mainParts.captionTab.SetBounds(width - 185, 0);
  if (!normal) mainParts.saveButton.SetBounds((width - 280) / 2, (height - 40) / 2 - 85, 280, 40);
  const MainWindowSettings settings = CurrentSettings();
  if (settings.transparentWhenMaximised) {
    BackgroundChange ground;
    ground.color = ThemeColor;
    ground.alpha = normal ? settings.opacity : 1;
    mainParts.form.SetBackground(ground);
  }
  SetCountdownDigitStyle(mainParts.countdown.IsOvertime() ? 2 : 1, width);
  mainParts.title1.SetFont({.name = AppFontName, .colour = FontColor, .size = metrics.title1Size, .style = kBold});
  mainParts.title2.SetFont({.name = AppFontName, .colour = FontColor, .size = metrics.title2Size, .style = kBold});
  mainParts.title1.SetBounds(50, 70, width - 100, metrics.titleHeight);
  mainParts.title2.SetBounds(mainParts.title1.Left(), mainParts.title1.Top() + metrics.title2Offset, mainParts.title1.Width(), mainParts.title1.Height());

  if (normal) mainParts.timePanel.SetBounds((width - 560) / 2, (height - 160) / 2, 560, 160);
  else mainParts.timePanel.SetBounds((width - 1000) / 2, (height - 230) / 2 + 30, 1000, 290);
  mainParts.fieldPanel.SetBounds(10, 10, mainParts.timePanel.Width() - 20, mainParts.timePanel.Height() - 20);
  if (normal) mainParts.minutes.SetBounds((mainParts.fieldPanel.Width() - 150) / 2, 10, 150, 120);
  else mainParts.minutes.SetBounds((mainParts.fieldPanel.Width() - 280) / 2, -5, 280, mainParts.fieldPanel.Height() - 16);
  const int fieldY = mainParts.minutes.Top(), fieldW = mainParts.minutes.Width(), fieldH = mainParts.minutes.Height();
  mainParts.hours.SetBounds(mainParts.minutes.Left() - metrics.fieldSpacing, fieldY, fieldW, fieldH);
  mainParts.seconds.SetBounds(mainParts.minutes.Left() + metrics.fieldSpacing, fieldY, fieldW, fieldH);
  const int rightDots = mainParts.minutes.Left() + fieldW + metrics.dotGap, leftDots = mainParts.hours.Left() + fieldW + metrics.dotGap;
  mainParts.dots[0].SetBounds(rightDots, metrics.dotTop, metrics.dotSize, metrics.dotSize);
  mainParts.dots[1].SetBounds(rightDots, metrics.dotTop + metrics.dotSpacing, metrics.dotSize, metrics.dotSize);
  mainParts.dots[2].SetBounds(leftDots, metrics.dotTop, metrics.dotSize, metrics.dotSize);
  mainParts.dots[3].SetBounds(leftDots, metrics.dotTop + metrics.dotSpacing, metrics.dotSize, metrics.dotSize);

  mainParts.controlArea.SetBounds((width - metrics.areaWidth) / 2, height - metrics.areaBottom, metrics.areaWidth, metrics.areaHeight);
  const int areaW = mainParts.controlArea.Width(), areaH = mainParts.controlArea.Height();
  mainParts.controlBar.SetBounds(30, (areaH - 60) / 2, areaW - 60, 60);
  mainParts.startRing.SetBounds((areaW - metrics.ringSize) / 2, (areaH - metrics.ringSize) / 2, metrics.ringSize, metrics.ringSize);
  mainParts.startDisc.SetBounds(metrics.discInset, metrics.discInset, mainParts.startRing.Width() - 2 * metrics.discInset,
                        mainParts.startRing.Height() - 2 * metrics.discInset);
  mainParts.resetLink.SetBounds(metrics.resetX, std::nullopt);
  mainParts.alertLink.SetBounds(metrics.alertX, std::nullopt);
  if (normal) mainParts.saveButton.SetBounds((width - 140) / 2, (height - 40) / 2 - 80, 140, 40);
  // Centred in the disc, but never out past its top left corner, where the window builds it:
  // the 68-pixel button is larger than the normal 66-pixel disc, and a restore gives back the
  // picture from before the maximise.
  mainParts.startButton.SetBounds(std::max((mainParts.startDisc.Width() - 68) / 2, 0),
                                  std::max((mainParts.startDisc.Height() - 68) / 2, 0), 68, 68);
  mainParts.form.Refresh();
}

void ToggleMainWindowMaximised() {
  MainWindowParts& mainParts = *MainWindow;
  const HWND window = mainParts.form.GetHostWindow();
  if (!window) return;
  ShowWindow(window, mainParts.form.Width() == kMainWindowWidth ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}
