#include "ui/forms/form_animations.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>

#include "app/shell/window_properties.h"
#include "ui/core/form_presenter.h"
#include "ui/core/ui_library.h"
#include "ui/core/window_support.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_stream.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

namespace flat = Gdiplus::DllExports;

constexpr int kStepCount = 10;

// Every step value is worked out in double precision and stored truncated toward zero, so
// running values carry their truncation from step to step (TruncateToInt).

// Clears the frame's top-left width x height, so that a blend does not show the frame before.
void ClearFrameArea(const MemoryDc& frame, int width, int height) {
  GdiFlush();
  width = std::min(width, frame.Width());
  height = std::min(height, frame.Height());
  for (int row = frame.Height() - height; row < frame.Height(); ++row)
    std::fill_n(frame.Bits() + static_cast<size_t>(row) * frame.Width(), width, 0u);
}

// The haze and the bright line of the switch-off's last frames, over the whole frame.
void DrawSwitchOffLine(const MemoryDc& frame, const AnimationStep& step, StreamImage& line) {
  GdipCanvas canvas;
  if (!canvas.FromHdc(frame.Dc())) return;
  flat::GdipGraphicsClear(canvas.GetGraphics(), ColorToArgb(0xFFFFFF, static_cast<uint8_t>(step.hazeAlpha)));
  if (!line.GetImage()) line.LoadFromBytes(SwitchOffLineImage);
  if (Gdiplus::GpImage* image = line.GetImage()) {
    UINT lineHeight = 0;
    flat::GdipGetImageHeight(image, &lineHeight);
    canvas.DrawImageSized(image, static_cast<float>(frame.Width() - step.lineWidth) / 2.0f,
                          static_cast<float>(step.height) / 2.0f, static_cast<float>(step.lineWidth),
                          static_cast<float>(lineHeight));
  }
  canvas.Release();
}

// A window that is not layered is made so while an animation shows it and given back to its
// ordinary paint afterwards, however the animation ends; a window that is gone is left alone.
class LayeredForTheRun {
 public:
  LayeredForTheRun(HWND window, bool alreadyLayered) : window_(alreadyLayered ? nullptr : window) {
    if (window_) MakeWindowLayered(window_, false);
  }
  ~LayeredForTheRun() {
    if (!window_ || !IsWindow(window_)) return;
    ClearLayeredStyle(window_);
    InvalidateRect(window_, nullptr, FALSE);
  }
  LayeredForTheRun(const LayeredForTheRun&) = delete;
  LayeredForTheRun& operator=(const LayeredForTheRun&) = delete;

 private:
  HWND window_;
};

void PlayShowSteps(int kind, HWND window, bool layered) {
  RECT bounds{};
  if (!IsWindow(window) || !GetWindowRect(window, &bounds)) return;
  const MemoryDc source = ComposeWindowImage(window);
  const LayeredForTheRun layering(window, layered);
  PlayAnimationFrames(window, source, ShowAnimationSteps(kind, bounds), FrameScaling::kStretch);
}

}  // namespace

std::vector<AnimationStep> ShowAnimationSteps(int kind, const RECT& windowRect) {
  if (kind < kShowZoomIn || kind > kShowUnfoldFromMiddleColumn) return {};
  const int left = windowRect.left, top = windowRect.top;
  const int width = RectWidth(windowRect), height = RectHeight(windowRect);
  int x = left, y = top, stepWidth = width, stepHeight = height;
  int delayPerStep = 2;
  switch (kind) {
    case kShowZoomIn:
    case kShowZoomInRecoil:
      stepWidth = TruncateToInt(0.3 * width);
      stepHeight = TruncateToInt(0.3 * height);
      x = TruncateToInt(left + (width - stepWidth) / 2.0);
      y = TruncateToInt(top + (height - stepHeight) / 2.0);
      delayPerStep = kind == kShowZoomIn ? 2 : 5;
      break;
    case kShowFadeIn: delayPerStep = 4; break;
    case kShowUnfoldFromLeft: stepWidth = 0; break;
    case kShowUnfoldFromRight: x = left + width, stepWidth = 0; break;
    case kShowUnfoldFromBottom: y = top + height, stepHeight = 0; break;
    case kShowUnfoldFromTop: stepHeight = 0; break;
    case kShowUnfoldFromMiddleRow: y = TruncateToInt(top + height / 2.0), stepHeight = 0; break;
    case kShowUnfoldFromMiddleColumn: x = TruncateToInt(left + width / 2.0), stepWidth = 0; break;
  }
  // The recoil grows in six steps, then gives a little for three.
  const double growSteps = kind == kShowZoomInRecoil ? 6.0 : 10.0;
  const int dx = TruncateToInt((width - stepWidth) / growSteps), dy = TruncateToInt((height - stepHeight) / growSteps);

  std::vector<AnimationStep> steps;
  for (int i = 1; i <= kStepCount; ++i) {
    switch (kind) {
      case kShowZoomIn:
        x = TruncateToInt(x - dx / 2.0), y = TruncateToInt(y - dy / 2.0), stepWidth += dx, stepHeight += dy;
        break;
      case kShowZoomInRecoil:
        if (i <= 6) {
          x = TruncateToInt(x - dx / 2.0), y = TruncateToInt(y - dy / 2.0), stepWidth += dx, stepHeight += dy;
          if (i == 6) stepWidth = width - 1, stepHeight = height - 1;
        } else {
          x += 3, y += 3, stepWidth -= 6, stepHeight -= 6;
        }
        break;
      case kShowUnfoldFromLeft: stepWidth += dx; break;
      case kShowUnfoldFromRight: x -= dx, stepWidth += dx; break;
      case kShowUnfoldFromBottom: y -= dy, stepHeight += dy; break;
      case kShowUnfoldFromTop: stepHeight += dy; break;
      case kShowUnfoldFromMiddleRow: y = TruncateToInt(y - dy / 2.0), stepHeight += dy; break;
      case kShowUnfoldFromMiddleColumn: x = TruncateToInt(x - dx / 2.0), stepWidth += dx; break;
    }
    if (i == kStepCount)
      steps.push_back({left, top, width, height, 255, delayPerStep * i});
    else
      steps.push_back({x, y, stepWidth, stepHeight, 25 * i, delayPerStep * i});
  }
  return steps;
}

std::vector<AnimationStep> CloseAnimationSteps(int kind, const RECT& windowRect, int firstDelay) {
  if (kind < kCloseShrinkToCentre || kind > kCloseSwitchOff || kind == kCloseFlip) return {};
  const int width = RectWidth(windowRect), height = RectHeight(windowRect);
  int x = windowRect.left, y = windowRect.top, stepWidth = width, stepHeight = height;
  const double part = kind == kClosePulse ? 0.02 : 0.1;
  const int dx = TruncateToInt(width * part), dy = TruncateToInt(height * part);
  int fadeDelay = firstDelay > 0 ? firstDelay : 80;

  std::vector<AnimationStep> steps;
  for (int i = 1; i <= kStepCount; ++i) {
    AnimationStep step{0, 0, 0, 0, 255 - 25 * i, 20 - i};
    switch (kind) {
      case kCloseShrinkToCentre:
        x = TruncateToInt(x + dx / 2.0), y = TruncateToInt(y + dy / 2.0), stepWidth -= dx, stepHeight -= dy;
        break;
      case kClosePulse:
        if (i <= 5)
          x = TruncateToInt(x + dx / 2.0), y = TruncateToInt(y + dy / 2.0), stepWidth -= dx, stepHeight -= dy;
        else
          x = TruncateToInt(x - dx / 2.0), y = TruncateToInt(y - dy / 2.0), stepWidth += dx, stepHeight += dy;
        step.delay = 30 - 2 * i;
        break;
      case kCloseFadeOut:
        // Ever shorter pauses, never none.
        fadeDelay = std::max(TruncateToInt(fadeDelay - 3.0 * i), 1);
        step.delay = fadeDelay;
        if (i == kStepCount) step.alpha = 0;
        break;
      case kCloseCollapseToMiddleRow: y = TruncateToInt(y + dy / 2.0), stepHeight -= dy; break;
      case kCloseRollUp: stepHeight -= dy; break;
      case kCloseRollDown: y += dy, stepHeight -= dy; break;
      case kCloseFoldLeft: stepWidth -= dx; break;
      case kCloseFoldRight: x += dx, stepWidth -= dx; break;
      case kCloseCollapseToMiddleColumn: x = TruncateToInt(x + dx / 2.0), stepWidth -= dx; break;
      case kCloseSwitchOff:
        y = TruncateToInt(y + dy / 2.0), stepHeight -= dy;
        if (i >= 8) {
          // The last third-off does not move the frame: it keeps drifting by half a step.
          stepHeight = TruncateToInt(stepHeight - stepHeight / 3.0);
          step.alpha = 255;
          step.delay = 50 - i;
          step.lineWidth = TruncateToInt(width / static_cast<double>(i - 7));
          step.hazeAlpha = 210 - 20 * i;
        }
        break;
    }
    step.x = x, step.y = y, step.width = stepWidth, step.height = stepHeight;
    steps.push_back(step);
  }
  return steps;
}

bool PlayAnimationFrames(HWND window, const MemoryDc& source, const std::vector<AnimationStep>& steps,
                         FrameScaling scaling) {
  if (!IsWindow(window)) return false;
  if (!source) return true;
  const MemoryDc frame = CreateMemoryDc(RECT{0, 0, source.Width(), source.Height()});
  if (!frame) return true;
  StreamImage line;  // decoded once, at the first frame that draws it
  FormPresenter& presenter = CurrentFormPresenter();
  for (const AnimationStep& step : steps) {
    if (step.width >= 1 && step.height >= 1) {
      if (scaling == FrameScaling::kBlend) {
        ClearFrameArea(frame, step.width, step.height);
        AlphaBlendPerPixel(frame.Dc(), 0, 0, step.width, step.height, source.Dc(), 0, 0, source.Width(),
                           source.Height(), 255);
      } else {
        StretchBlt(frame.Dc(), 0, 0, step.width, step.height, source.Dc(), 0, 0, source.Width(), source.Height(),
                   SRCCOPY);
      }
      if (step.lineWidth > 0) DrawSwitchOffLine(frame, step, line);
      presenter.PresentLayeredAt(window, frame.Dc(), POINT{step.x, step.y}, SIZE{step.width, step.height},
                                 step.alpha);
      if (!IsWindow(window)) return false;
    }
    if (step.delay > 0) {
      presenter.Pause(step.delay);
      if (!IsWindow(window)) return false;
    }
  }
  return true;
}

// ---- Show animations ----

void ShowZoomIn(HWND window, bool layered) { PlayShowSteps(kShowZoomIn, window, layered); }
void ShowFadeIn(HWND window, bool layered) { PlayShowSteps(kShowFadeIn, window, layered); }
void ShowZoomInRecoil(HWND window, bool layered) { PlayShowSteps(kShowZoomInRecoil, window, layered); }
void ShowUnfoldFromLeft(HWND window, bool layered) { PlayShowSteps(kShowUnfoldFromLeft, window, layered); }
void ShowUnfoldFromRight(HWND window, bool layered) { PlayShowSteps(kShowUnfoldFromRight, window, layered); }
void ShowUnfoldFromBottom(HWND window, bool layered) { PlayShowSteps(kShowUnfoldFromBottom, window, layered); }
void ShowUnfoldFromTop(HWND window, bool layered) { PlayShowSteps(kShowUnfoldFromTop, window, layered); }
void ShowUnfoldFromMiddleRow(HWND window, bool layered) {
  PlayShowSteps(kShowUnfoldFromMiddleRow, window, layered);
}
void ShowUnfoldFromMiddleColumn(HWND window, bool layered) {
  PlayShowSteps(kShowUnfoldFromMiddleColumn, window, layered);
}

void ShowFlip(HWND window, bool layered) {
  RECT client{}, bounds{};
  if (!IsWindow(window) || ReadOwnProperty(window, kCreatedByFormProperty) == 0) return;
  GetClientRect(window, &client);
  const LayeredForTheRun layering(window, layered);
  const MemoryDc source = ComposeWindowImage(window);
  if (!source) return;
  FlipTransition(window, RectWidth(client), RectHeight(client), source.Dc(), false);
  // A layered form ends on its whole picture; any other goes back to its own paint.
  if (layered && IsWindow(window) && GetWindowRect(window, &bounds))
    CurrentFormPresenter().PresentLayeredAt(window, source.Dc(), POINT{bounds.left, bounds.top},
                                            SIZE{RectWidth(bounds), RectHeight(bounds)}, 255);
}

void ShowInstant(HWND window) {
  RECT bounds{};
  if (!IsWindow(window) || !GetWindowRect(window, &bounds)) return;
  const MemoryDc source = ComposeWindowImage(window);
  // One frame at the window's rectangle; a window that is not layered ignores it and shows
  // itself through its ordinary paint.
  const AnimationStep whole{bounds.left, bounds.top, RectWidth(bounds), RectHeight(bounds), 255, 0};
  PlayAnimationFrames(window, source, {whole}, FrameScaling::kStretch);
}

void FormAnimations::PlayShowAnimation(std::optional<int> kind) {
  HWND window = form_.WindowHandle();
  const bool layered = form_.IsLayered();
  switch (kind.value_or(kShowFadeIn)) {
    case kShowZoomIn: ShowZoomIn(window, layered); break;
    case kShowFadeIn: ShowFadeIn(window, layered); break;
    case kShowZoomInRecoil: ShowZoomInRecoil(window, layered); break;
    case kShowUnfoldFromLeft: ShowUnfoldFromLeft(window, layered); break;
    case kShowUnfoldFromRight: ShowUnfoldFromRight(window, layered); break;
    case kShowUnfoldFromBottom: ShowUnfoldFromBottom(window, layered); break;
    case kShowUnfoldFromTop: ShowUnfoldFromTop(window, layered); break;
    case kShowUnfoldFromMiddleRow: ShowUnfoldFromMiddleRow(window, layered); break;
    case kShowUnfoldFromMiddleColumn: ShowUnfoldFromMiddleColumn(window, layered); break;
    case kShowFlip: ShowFlip(window, layered); break;
    case kShowInstant: ShowInstant(window); break;
    // Any other kind shows the current picture at once.
    default: form_.Refresh(false); break;
  }
}
