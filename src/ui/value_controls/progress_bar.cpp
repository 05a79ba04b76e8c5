// The progress bar's creation, position, light timers and paint; the bar itself, and the
// arithmetic of what it shows, is in progress_bar_painting.cpp.

#include "ui/value_controls/progress_bar.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "ui/core/component_registry.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/dc_canvas.h"

namespace flat = Gdiplus::DllExports;

namespace {

// What a draw hook sees the light drawn under.
constexpr const char* kLightPartName = "进度光";

const ByteSet* LightBytes(int style) {
  switch (style) {
    case 1: return &ProgressLightImage1;
    case 2: return &ProgressLightImage2;
    case 3: return &ProgressLightImage3;
    default: return nullptr;
  }
}

int Clamp(int position, int maximum) { return std::clamp(position, 0, std::max(maximum, 0)); }

}  // namespace

int ProgressBar::Create(HWND host, const ProgressBarCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  state.minimum = options.minimum;
  state.maximum = std::max(options.maximum, 0);
  state.position = Clamp(options.position, state.maximum);
  state.trackColor = options.trackColor;
  state.trackAlpha = options.trackAlpha;
  state.barColor = options.barColor;
  state.barAlpha = options.barAlpha;
  state.borderColor = options.borderColor;
  state.showText = options.showText;
  state.shape = options.shape;
  textFormat = options.textFormat;
  gradientStart = options.gradientStart;
  gradientEnd = options.gradientEnd.value_or(0);
  singleColourFill = !options.gradientEnd.has_value();
  solidStyle = options.solidStyle;
  finalOutline = options.finalOutline;
  ProgressBarColor = options.barColor;
  SetHostWindow(host);
  const int index = UiControl::Create(host, {.place = options.place.WithDefaultSize(150, 16),
                                             .backColor = static_cast<int32_t>(options.trackColor),
                                             .backAlpha = options.trackAlpha,
                                             .focusable = false,
                                             .visible = true,
                                             .disabled = false,
                                             .kind = kKindProgressBar});
  if (index < 1) return index;
  state.lightStyle = options.lightStyle;
  LoadLight();
  if (state.lightWidth > 0) StartLightTimer();
  return index;
}

void ProgressBar::LoadLight() {
  lightImage.Dispose();
  state.lightWidth = state.lightHeight = 0;
  const ByteSet* bytes = LightBytes(state.lightStyle);
  if (!bytes || bytes->empty() || lightImage.LoadFromBytes(*bytes) != Gdiplus::Ok || !lightImage.GetImage()) {
    lightImage.Dispose();
    return;
  }
  UINT w = 0, h = 0;
  flat::GdipGetImageWidth(lightImage.GetImage(), &w);
  flat::GdipGetImageHeight(lightImage.GetImage(), &h);
  state.lightWidth = static_cast<int>(w);
  state.lightHeight = static_cast<int>(h);
  state.lightX = -state.lightWidth;
}

int ProgressBar::SetAppearance(const Appearance& appearance) {
  if (appearance.barColor) state.barColor = *appearance.barColor;
  if (appearance.barAlpha) state.barAlpha = *appearance.barAlpha;
  if (appearance.borderColor) state.borderColor = *appearance.borderColor;
  if (appearance.showText) state.showText = *appearance.showText;
  if (appearance.shape) state.shape = *appearance.shape;
  if (appearance.lightStyle) state.lightStyle = *appearance.lightStyle;
  return state.lightStyle;
}

int ProgressBar::Position(std::optional<int> value) {
  if (!value) return state.position;
  const int position = Clamp(*value, state.maximum);
  if (position == state.position) return state.position;
  state.position = position;
  Redraw();
  if (state.positionChanged && IsCreated())
    CallRoutineWithArgs(state.positionChanged,
                        {reinterpret_cast<intptr_t>(hostWindow), componentIndex, static_cast<intptr_t>(position)});
  return state.position;
}

int ProgressBar::SetMaximum(int maximum) {
  state.maximum = std::max(maximum, 0);
  state.position = Clamp(state.position, state.maximum);
  Redraw();
  return state.maximum;
}

std::string ProgressBar::TextFormat(std::optional<std::string> format) {
  if (format) textFormat = std::move(*format);
  return textFormat;
}

void ProgressBar::Reset() {
  StopTimers();
  lightImage.Dispose();
  state = {};
}

void ProgressBar::StartLightTimer() {
  if (state.lightTimer != 0) StopTimer(state.lightTimer);
  state.lightTimer = StartTimer(kLightInterval);
}

void ProgressBar::StopTimers() {
  if (state.lightTimer != 0) StopTimer(state.lightTimer);
  if (state.sweepTimer != 0) StopTimer(state.sweepTimer);
  state.lightTimer = state.sweepTimer = 0;
}

void ProgressBar::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (timerId == 0) return;
  if (timerId == state.lightTimer) {
    if (state.sweepTimer != 0) return;
    state.lightX = -state.lightWidth;
    state.sweepTimer = StartTimer(kSweepInterval);
  } else if (timerId == state.sweepTimer) {
    Redraw();
    state.lightX += kSweepStep;
    if (state.lightX > width) {
      StopTimer(state.sweepTimer);
      state.sweepTimer = 0;
    }
  }
}

std::optional<intptr_t> ProgressBar::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_DESTROY: Reset(); break;
    case WM_SHOWWINDOW:
      if (wParam != 0) {
        if (state.lightWidth > 0) StartLightTimer();
      } else {
        StopTimers();
        state.lightX = -state.lightWidth;
      }
      break;
    default: break;
  }
  return std::nullopt;
}

ProgressBarLook ProgressBar::Look() {
  ProgressBarLook look{.maximum = state.maximum,
                       .position = state.position,
                       .showText = state.showText,
                       .trackColor = state.trackColor,
                       .trackAlpha = state.trackAlpha,
                       .barColor = state.barColor,
                       .barAlpha = state.barAlpha,
                       .borderColor = state.borderColor,
                       .shape = state.shape,
                       .solidStyle = solidStyle,
                       .finalOutline = finalOutline,
                       .textFormat = textFormat,
                       .font = GetFont()};
  if (!singleColourFill) {
    look.gradientStart = gradientStart;
    look.gradientEnd = gradientEnd;
  }
  return look;
}

void ProgressBar::Paint(PaintReason reason, intptr_t value1, intptr_t value2) {
  if ((reason != PaintReason::Render && reason != PaintReason::Redraw) || state.painting) return;
  state.painting = true;
  UiControl::Paint(reason, value1, value2);
  state.painting = false;
}

void ProgressBar::DrawContent(GdipCanvas& canvas) {
  if (!canvas.GetGraphics()) return;
  SetHighQualityRendering(canvas.GetGraphics());
  DrawProgressBar(canvas, 0, 0, width, height, Look());
  SetDrawHookInfo(0, 0, 0, 0, kLightPartName);
  DrawLight(canvas);
  SetDrawHookInfo(0, 0, 0, 0, "");
}

void ProgressBar::DrawLight(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics || !lightImage.GetImage() || state.lightWidth < 1) return;
  const int fill = ProgressBarFillWidth(state.position, state.maximum, width);
  if (fill < 1) return;
  // Intersected rather than replaced: a paint of part of the bar stays inside its part.
  Gdiplus::GraphicsState saved = 0;
  flat::GdipSaveGraphics(graphics, &saved);
  flat::GdipSetClipRectI(graphics, 0, 0, fill, height, Gdiplus::CombineModeIntersect);
  canvas.DrawImageSizedI(lightImage.GetImage(), state.lightX, 0, state.lightWidth, height);
  flat::GdipRestoreGraphics(graphics, saved);
}
