#include "ui/menus_pictures/animated_picture.h"

#include <cmath>

#include "ui/core/component_registry.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_owners.h"

namespace flat = Gdiplus::DllExports;

namespace {

// A delay in hundredths of a second as timer milliseconds; never below the system's least.
int DelayInterval(int hundredths) { return hundredths > 0 ? hundredths * 10 : USER_TIMER_MINIMUM; }

}  // namespace

int AnimatedPicture::Create(HWND host, const AnimatedPictureCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  SetHostWindow(host);
  state.drawMode = options.drawMode;
  state.image = options.image;
  LoadFrames();
  return UiControl::Create(host, {.place = options.place.WithDefaultSize(100, 60),
                                  .caption = "",
                                  .backColor = options.backColor,
                                  .backAlpha = options.backAlpha,
                                  .focusable = true,
                                  .visible = options.visible,
                                  .disabled = options.disabled,
                                  .style = options.painter,
                                  .kind = kKindAnimatedPicture});
}

double AnimatedPicture::RotationAngle(std::optional<double> angle) {
  if (angle) {
    Stop();
    state.rotationAngle = TruncateToInt(*angle);
    Redraw();
    if (state.frames.Count() > 0) Play(false);
  }
  return state.rotationAngle;
}

int AnimatedPicture::LoadFrames() {
  state.currentFrame = 1;
  return state.frames.Load(state.image);
}

int AnimatedPicture::SetImage(const ByteSet& bytes) {
  state.image = bytes;
  return LoadFrames();
}

void AnimatedPicture::Restart(int interval) {
  if (state.timer != 0) StopTimer(state.timer);
  state.interval = interval;
  state.timer = StartTimer(interval);
}

void AnimatedPicture::Play(bool resume) {
  if (!resume) state.currentFrame = 1;
  state.playing = true;
  Restart(kFirstTick);
}

void AnimatedPicture::Stop() {
  state.playing = false;
  if (state.timer != 0) StopTimer(state.timer);
  state.timer = 0;
}

void AnimatedPicture::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (timerId == 0 || timerId != state.timer) return;
  const int count = state.frames.Count();
  ++state.currentFrame;
  if (state.currentFrame > count || state.currentFrame < 1) state.currentFrame = 1;
  Redraw();
  // The paint may have stopped the player.
  if (state.playing && state.timer == timerId) Restart(DelayInterval(state.frames.Delay(state.currentFrame)));
}

std::optional<intptr_t> AnimatedPicture::HandleMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_DESTROY) {
    Stop();
    state = {};
  }
  return std::nullopt;
}

void AnimatedPicture::DrawContent(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  const int count = state.frames.Count();
  SetDrawHookInfo(state.currentFrame, count, 0, 0, "播放索引|图片总数");
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const int32_t backColor = BackColor();
  if (backColor >= 0) {
    if (const OwnedGdipBrush brush = NewSolidBrush(
            ColorToArgb(static_cast<COLORREF>(backColor), static_cast<uint8_t>(GetBackAlpha()))))
      canvas.FillRectangle(brush.get(), 0, 0, W, H);
  }
  if (count >= 1 && state.currentFrame <= count) {
    if (Gdiplus::GpImage* frame = state.frames.Frame(state.currentFrame)) {
      const float iw = static_cast<float>(state.frames.Width()), ih = static_cast<float>(state.frames.Height());
      const bool aroundControl = state.drawMode == kAnimationStretched || state.drawMode == kAnimationCentred;
      if (state.rotationAngle != 0)
        RotateAboutPoint(graphics, static_cast<float>(state.rotationAngle), aroundControl ? W / 2 : iw / 2,
                         aroundControl ? H / 2 : ih / 2);
      if (state.drawMode == kAnimationStretched)
        canvas.DrawImageSized(frame, 0, 0, W, H);
      else if (state.drawMode == kAnimationCentred)
        canvas.DrawImageSized(frame, std::trunc((W - iw) / 2), std::trunc((H - ih) / 2), iw, ih);
      else
        canvas.DrawImageSized(frame, 0, 0, iw, ih);
      flat::GdipResetWorldTransform(graphics);
    }
  }
  SetDrawHookInfo(0, 0, 0, 0, "");
}
