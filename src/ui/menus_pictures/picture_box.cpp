#include "ui/menus_pictures/picture_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/core/component_registry.h"
#include "ui/core/component_rendering.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/menus_pictures/image_layout.h"

namespace flat = Gdiplus::DllExports;

namespace {

constexpr float kNoTurn = 1e-7f;
constexpr int kOpaque = 255;
constexpr int kLastBlendAlpha = 252;

}  // namespace

PictureBitmap LoadImageBitmap(const ByteSet& bytes, float angle, bool rotate) {
  PictureBitmap picture;
  if (bytes.empty()) return picture;
  StreamImage source;
  if (source.LoadFromBytes(bytes) != Gdiplus::Ok || !source.GetImage()) return picture;
  UINT w = 0, h = 0;
  flat::GdipGetImageWidth(source.GetImage(), &w);
  flat::GdipGetImageHeight(source.GetImage(), &h);
  Gdiplus::GpBitmap* made = nullptr;
  if (w == 0 || h == 0 || flat::GdipCreateBitmapFromScan0(static_cast<INT>(w), static_cast<INT>(h), 0,
                                                          PixelFormat32bppPARGB, nullptr, &made) != Gdiplus::Ok)
    return picture;
  OwnedGdipBitmap bitmap(made);
  Gdiplus::GpGraphics* graphics = nullptr;
  if (flat::GdipGetImageGraphicsContext(bitmap.get(), &graphics) != Gdiplus::Ok) return picture;
  const OwnedGdipGraphics owned(graphics);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  if (rotate && std::fabs(angle) > kNoTurn) RotateAboutPoint(graphics, angle, fw / 2, fh / 2);
  flat::GdipDrawImageRectRect(graphics, source.GetImage(), 0, 0, fw, fh, 0, 0, fw, fh, Gdiplus::UnitPixel, nullptr,
                              nullptr, nullptr);
  picture.bitmap = std::move(bitmap);
  picture.width = static_cast<int>(w);
  picture.height = static_cast<int>(h);
  return picture;
}

PictureBox::~PictureBox() { StopTimers(); }

int PictureBox::Create(HWND host, const PictureBoxCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  SetHostWindow(host);
  state.imageMode = options.imageMode;
  state.image = options.image;
  state.picture = LoadImageBitmap(state.image);
  return UiControl::Create(host, {.place = options.place.WithDefaultSize(200, 160),
                                  .caption = "",
                                  .backColor = options.backColor,
                                  .backAlpha = options.backAlpha,
                                  .focusable = false,
                                  .visible = true,
                                  .disabled = false,
                                  .style = options.painter,
                                  .kind = kKindPictureBox});
}

void PictureBox::SetImage(const std::optional<ByteSet>& bytes, std::optional<int> mode, bool redraw) {
  if (bytes) state.image = *bytes;
  if (mode) state.imageMode = static_cast<ImageDrawMode>(*mode);
  state.picture = LoadImageBitmap(state.image);
  Paint(redraw ? PaintReason::Redraw : PaintReason::Render);
}

float PictureBox::RotationAngle(std::optional<float> angle) {
  if (angle) {
    rotationAngle = *angle;
    state.picture = LoadImageBitmap(state.image, rotationAngle, true);
    Paint(PaintReason::Redraw);
  }
  return rotationAngle;
}

int PictureBox::AddSlide(const ByteSet& bytes) {
  state.slides.push_back(bytes);
  return SlideCount();
}

void PictureBox::ClearSlides() {
  StopSlideShow();
  state.slides.clear();
  state.fadeStep = 0;
  state.fadeAlpha = 0;
  state.currentSlide = 0;
  slideImage.Clear();
}

void PictureBox::StartSlideShow(std::optional<int> interval, bool stretch) {
  state.interval = std::max(interval.value_or(kDefaultInterval), kShortestInterval);
  state.stretchSlides = stretch;
  state.playing = true;
  ResumeSlideShow();
}

int PictureBox::CurrentSlide(std::optional<int> number) {
  if (number && *number >= 1 && *number <= SlideCount()) state.currentSlide = *number;
  return state.currentSlide;
}

void PictureBox::StopTimers() {
  if (state.slideTimer != 0) StopTimer(state.slideTimer);
  if (state.fadeTimer != 0) StopTimer(state.fadeTimer);
  state.slideTimer = 0;
  state.fadeTimer = 0;
}

void PictureBox::StartFadeTimer() {
  if (state.fadeTimer != 0) StopTimer(state.fadeTimer);
  state.fadeStep = 0;
  state.fadeAlpha = 0;
  state.fadeTimer = StartTimer(kFadeInterval);
}

void PictureBox::TakeSnapshot() {
  state.snapshot.Reset();
  HDC surface = SurfaceDc();
  if (!surface) return;
  state.snapshot = CreateBitmapDC(width, height);
  if (state.snapshot) BitBlt(state.snapshot.Dc(), 0, 0, width, height, surface, 0, 0, SRCCOPY);
}

void PictureBox::ResumeSlideShow() {
  if (state.currentSlide > 0) {
    state.currentSlide = std::min(state.currentSlide, SlideCount());
    if (state.currentSlide == 0) return;
  } else {
    state.currentSlide = 1;
  }
  TakeSnapshot();
  StopTimers();
  if (!RegistryEntryOf(hostWindow)) return;
  state.slideTimer = StartTimer(state.interval);
  StartFadeTimer();
}

void PictureBox::PauseSlideShow(bool keepStopped) {
  if (keepStopped) state.playing = false;
  StopTimers();
  if (state.snapshot) {
    if (HDC surface = SurfaceDc()) BitBlt(surface, 0, 0, width, height, state.snapshot.Dc(), 0, 0, SRCCOPY);
    state.snapshot.Reset();
  }
  Present();
}

void PictureBox::Release() {
  StopTimers();
  state = {};
  slideImage.Clear();
}

void PictureBox::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (timerId == 0) return;
  if (timerId == state.fadeTimer) {
    ++state.fadeStep;
    if (state.fadeStep <= kFadeSteps) {
      state.fadeAlpha += kFadeAlphaStep;
      if (state.fadeAlpha >= kLastBlendAlpha) state.fadeAlpha = kOpaque;
      PaintSlideFade();
      return;
    }
    StopTimer(state.fadeTimer);
    state.fadeTimer = 0;
    state.fadeStep = 0;
    state.fadeAlpha = 0;
  } else if (timerId == state.slideTimer) {
    state.currentSlide = state.currentSlide + 1 > SlideCount() ? 1 : state.currentSlide + 1;
    StartFadeTimer();
  }
}

void PictureBox::Paint(PaintReason reason, intptr_t value1, intptr_t value2) {
  if (state.painting) return;
  state.painting = true;
  UiControl::Paint(reason, value1, value2);
  // The picture as now painted is what the next slide fades in over.
  if (!SurfaceDc()) state.snapshot.Reset();
  else if (state.playing && (reason == PaintReason::Render || reason == PaintReason::Redraw) && !CaptureRequested()) TakeSnapshot();
  state.painting = false;
}

void PictureBox::DrawContent(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  SetDrawHookInfo(0, 0, 0, 0, "");
  SetHighQualityRendering(graphics, 1, 1);
  StatePainter painter;
  ApplyShadow(&painter);
  DrawBackgroundImage(canvas, {0, 0, static_cast<float>(width), static_cast<float>(height)}, BackColor(),
                      GetBackAlpha(), state.picture.bitmap.get(), state.imageMode, &painter, true);
}

void PictureBox::PaintSlideFade() {
  if (ComponentVisible() == 0 || state.painting || state.slides.empty()) return;
  HDC surface = SurfaceDc();
  if (!surface || !state.snapshot || state.currentSlide < 1 || state.currentSlide > SlideCount()) return;
  state.painting = true;
  MemoryDc work = CreateBitmapDC(width, height);
  if (work) {
    BitBlt(work.Dc(), 0, 0, width, height, state.snapshot.Dc(), 0, 0, SRCCOPY);
    GdipCanvas canvas;
    if (canvas.FromHdc(work.Dc(), nullptr, componentIndex, hostWindow)) {
      Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
      StatePainter painter;
      int border = 0;
      if (ApplyShadow(&painter) && painter.IsConfigured()) {
        border = painter.GetBorderWidth();
        painter.SetTargetRect(0, 0, width, height);
        Gdiplus::GpPath* inside = nullptr;
        if (flat::GdipCreatePath(Gdiplus::FillModeAlternate, &inside) == Gdiplus::Ok) {
          const OwnedGdipPath owned(inside);
          AddRoundedRectPathI(inside, static_cast<float>(border), static_cast<float>(border), static_cast<float>(width - 2 * border),
                              static_cast<float>(height - 2 * border), painter.GetCornerRadius());
          flat::GdipSetClipPath(graphics, inside, Gdiplus::CombineModeIntersect);
        }
      }
      if (Gdiplus::GpImage* slide = slideImage.Decode(state.slides[static_cast<size_t>(state.currentSlide - 1)])) {
        SetHighQualityRendering(graphics, 1, 1);
        const float fb = static_cast<float>(border);
        if (state.stretchSlides)
          canvas.DrawImageSized(slide, fb, fb, static_cast<float>(width - 2 * border + 1), static_cast<float>(height - 2 * border + 1));
        else
          canvas.DrawImageSized(slide, fb, fb);
      }
      canvas.Release();
      AlphaBlendConstant(surface, border, border, width - 2 * border, height - 2 * border, work.Dc(), border, border, width - 2 * border,
                         height - 2 * border, state.fadeAlpha);
      DrawComponentAndHook(hostWindow, GetDrawHook(), GetDrawHookEnabled() ? 1 : 0, componentIndex, nullptr,
                           SurfaceDc());
      Present();
    }
  }
  state.painting = false;
}

void PictureBox::OnVisibilityChanged(bool shown) {
  // The show waits while the control is hidden, and goes on where it was.
  if (!state.playing) return;
  if (shown) ResumeSlideShow();
  else PauseSlideShow(false);
}

std::optional<intptr_t> PictureBox::HandleMessage(HWND, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      StopSlideShow();
      Release();
      break;
    case WM_MOUSEMOVE:
      if (mouseMoveRoutine) {
        const UserRoutine call = mouseMoveRoutine;
        CallRoutineWithArgs(call, {reinterpret_cast<intptr_t>(hostWindow), componentIndex, MouseX(lParam),
                                   MouseY(lParam)});
      }
      break;
    default: break;
  }
  return std::nullopt;
}
