#include "app/countdown/main_window_layout.h"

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
  MainWindowParts& w = *MainWindow;
  if (!window || window != w.form.GetHostWindow()) return;
  const bool normal = width == kMainWindowWidth;
  const LayoutMetrics& m = normal ? kNormal : kEnlarged;
  const int W = width, H = height;

  w.captionTab.SetBounds(W - 185, 0);
  if (!normal) w.saveButton.SetBounds((W - 280) / 2, (H - 40) / 2 - 85, 280, 40);
  const MainWindowSettings settings = CurrentSettings();
  if (settings.transparentWhenMaximised) {
    BackgroundChange ground;
    ground.color = ThemeColor;
    ground.alpha = normal ? settings.opacity : 1;
    w.form.SetBackground(ground);
  }
  SetCountdownDigitStyle(w.countdown.IsOvertime() ? 2 : 1, W);
  w.title1.SetFont({.name = AppFontName, .colour = FontColor, .size = m.title1Size, .style = kBold});
  w.title2.SetFont({.name = AppFontName, .colour = FontColor, .size = m.title2Size, .style = kBold});
  w.title1.SetBounds(50, 70, W - 100, m.titleHeight);
  w.title2.SetBounds(w.title1.Left(), w.title1.Top() + m.title2Offset, w.title1.Width(), w.title1.Height());

  if (normal) w.timePanel.SetBounds((W - 560) / 2, (H - 160) / 2, 560, 160);
  else w.timePanel.SetBounds((W - 1000) / 2, (H - 230) / 2 + 30, 1000, 290);
  w.fieldPanel.SetBounds(10, 10, w.timePanel.Width() - 20, w.timePanel.Height() - 20);
  if (normal) w.minutes.SetBounds((w.fieldPanel.Width() - 150) / 2, 10, 150, 120);
  else w.minutes.SetBounds((w.fieldPanel.Width() - 280) / 2, -5, 280, w.fieldPanel.Height() - 16);
  const int fieldY = w.minutes.Top(), fieldW = w.minutes.Width(), fieldH = w.minutes.Height();
  w.hours.SetBounds(w.minutes.Left() - m.fieldSpacing, fieldY, fieldW, fieldH);
  w.seconds.SetBounds(w.minutes.Left() + m.fieldSpacing, fieldY, fieldW, fieldH);
  const int rightDots = w.minutes.Left() + fieldW + m.dotGap, leftDots = w.hours.Left() + fieldW + m.dotGap;
  w.dots[0].SetBounds(rightDots, m.dotTop, m.dotSize, m.dotSize);
  w.dots[1].SetBounds(rightDots, m.dotTop + m.dotSpacing, m.dotSize, m.dotSize);
  w.dots[2].SetBounds(leftDots, m.dotTop, m.dotSize, m.dotSize);
  w.dots[3].SetBounds(leftDots, m.dotTop + m.dotSpacing, m.dotSize, m.dotSize);

  w.controlArea.SetBounds((W - m.areaWidth) / 2, H - m.areaBottom, m.areaWidth, m.areaHeight);
  const int areaW = w.controlArea.Width(), areaH = w.controlArea.Height();
  w.controlBar.SetBounds(30, (areaH - 60) / 2, areaW - 60, 60);
  w.startRing.SetBounds((areaW - m.ringSize) / 2, (areaH - m.ringSize) / 2, m.ringSize, m.ringSize);
  w.startDisc.SetBounds(m.discInset, m.discInset, w.startRing.Width() - 2 * m.discInset,
                        w.startRing.Height() - 2 * m.discInset);
  w.resetLink.SetBounds(m.resetX, std::nullopt);
  w.alertLink.SetBounds(m.alertX, std::nullopt);
  if (normal) w.saveButton.SetBounds((W - 140) / 2, (H - 40) / 2 - 80, 140, 40);
  w.startButton.SetBounds((w.startDisc.Width() - 68) / 2, (w.startDisc.Height() - 68) / 2, 68, 68);
  w.form.Refresh();
}

void ToggleMainWindowMaximised() {
  MainWindowParts& w = *MainWindow;
  const HWND window = w.form.GetHostWindow();
  if (!window) return;
  ShowWindow(window, w.form.Width() == kMainWindowWidth ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}
