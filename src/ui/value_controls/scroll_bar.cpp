#include "ui/value_controls/scroll_bar.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ui/controls/control_messages.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/forms/form_rendering.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr double kTolerance = 1e-7;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr float kArrowCornerRadius = 1;
// The names a draw hook reads the three values of a paint by.
constexpr const char kDrawHookNames[] = "当前位置|最大位置|最小位置";

int32_t Trunc(double value) { return TruncateToInt(value); }

bool Hits(const Gdiplus::RectF& rect, double x, double y) {
  if (rect.Width <= 0 || rect.Height <= 0) return false;
  return x - rect.X >= -kTolerance && x - (static_cast<double>(rect.X) + rect.Width) <= kTolerance &&
         y - rect.Y >= -kTolerance && y - (static_cast<double>(rect.Y) + rect.Height) <= kTolerance;
}

RECT Truncated(const Gdiplus::RectF& rect) {
  return RECT{Trunc(rect.X), Trunc(rect.Y), Trunc(static_cast<double>(rect.X) + rect.Width),
              Trunc(static_cast<double>(rect.Y) + rect.Height)};
}

OwnedGdipPath NewPath() {
  Gdiplus::GpPath* made = nullptr;
  GdipCreatePath(Gdiplus::FillModeAlternate, &made);
  return OwnedGdipPath(made);
}

// Two half circles of the width's diameter joined by the sides: the rounded style's track
// and thumb.
OwnedGdipPath CapsulePath(float x, float y, float w, float h) {
  OwnedGdipPath path = NewPath();
  if (!path) return path;
  const auto d = static_cast<float>(TruncateToInt(w));
  GdipAddPathArc(path.get(), x, y + h - d, w, d, 0, 180);
  GdipAddPathArc(path.get(), x, y, w, d, 180, 180);
  GdipClosePathFigure(path.get());
  return path;
}

OwnedGdipPath RectanglePath(float x, float y, float w, float h) {
  OwnedGdipPath path = NewPath();
  if (path) GdipAddPathRectangle(path.get(), x, y, w, h);
  return path;
}

void FillSolid(GdipCanvas& canvas, Gdiplus::GpPath* path, ArgbColor color) {
  if (const OwnedGdipBrush brush = NewSolidBrush(color)) canvas.FillPath(brush.get(), path);
}

// A horizontal gradient between the two x positions, tiled beyond them.
void FillGradient(GdipCanvas& canvas, Gdiplus::GpPath* path, float fromX, float toX, float y, ArgbColor start,
                  ArgbColor end) {
  const Gdiplus::PointF from(fromX, y), to(toX, y);
  Gdiplus::GpLineGradient* gradient = nullptr;
  GdipCreateLineBrush(&from, &to, start, end, Gdiplus::WrapModeTile, &gradient);
  const OwnedGdipBrush brush(gradient);
  if (brush) canvas.FillPath(brush.get(), path);
}

void Outline(GdipCanvas& canvas, Gdiplus::GpPath* path, ArgbColor color) {
  Gdiplus::GpPen* pen = nullptr;
  GdipCreatePen1(color, 1, Gdiplus::UnitPixel, &pen);
  const OwnedGdipPen owned(pen);
  if (owned) canvas.DrawPath(owned.get(), path);
}

ScrollArrowColors DefaultArrowColors() {
  return ScrollArrowColors{.pressedGradientStart = ColorToArgb(kBlack, 40),
                           .pressedGradientEnd = ColorToArgb(kWhite, 250),
                           .hotGradientStart = ColorToArgb(kWhite, 250),
                           .hotGradientEnd = ColorToArgb(kWhite, 100),
                           .hotPen = ColorToArgb(kBlack, 80),
                           .fill = ColorToArgb(kWhite, 100),
                           .pen = ColorToArgb(kBlack, 60)};
}

}  // namespace

ScrollBarColors MakeDefaultScrollBarColors(COLORREF base, int style) {
  ScrollBarColors colors;
  colors.trackPen = ColorToArgb(base, 80);
  colors.trackFill = ColorToArgb(base, 40);
  colors.thumbHotFill = ColorToArgb(base, 200);
  colors.thumbHotGradientStart = ColorToArgb(kWhite, 100);
  colors.thumbHotGradientEnd = ColorToArgb(kBlack, 30);
  colors.thumbPen = ColorToArgb(base, style == kScrollBarRounded ? 100 : 60);
  colors.firstArrow = DefaultArrowColors();
  colors.secondArrow = DefaultArrowColors();
  return colors;
}

ScrollBar::~ScrollBar() { StopRepeat(); }

// ---- Creation and values ----

int ScrollBar::Create(HWND host, const ScrollBarCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  const StatePainter unconfigured;
  const int index = UiControl::Create(host, {.parent = options.parent,
                                             .x = options.x,
                                             .y = options.y,
                                             .width = options.width,
                                             .height = options.height,
                                             .caption = "",
                                             .focusable = false,
                                             .visible = options.visible,
                                             .disabled = false,
                                             .style = &unconfigured,
                                             .kind = kKindScrollBar});
  if (index == 0) return 0;
  baseColor = options.baseColor;
  boundWindow = host;
  arrowLength = std::max(options.arrowLength, 0);
  minimum = options.minimum;
  maximum = options.maximum;
  lineStep = options.lineStep;
  pageStep = options.pageStep;
  position = options.position;
  wheelStep = 1;
  fadeMode = options.fadeMode;
  hotPart = kScrollPartNone;
  style = options.style;
  thumb.Height = 30;
  SetDefaultColors();
  TopLayer(true, true);
  LayoutParts();
  LayoutThumb();
  // The generic creation drew the bar before it had parts.
  Paint(kPaintRedraw);
  return index;
}

int ScrollBar::Clamped(int64_t value) const {
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  return static_cast<int>(value);
}

int ScrollBar::Position(std::optional<int> given, bool redraw, std::optional<bool> suppress) {
  if (!given) return position;
  if (suppress) suppressNext = *suppress;
  position = Clamped(*given);
  LayoutThumb();
  if (redraw && Visible() == 1) Redraw();
  return position;
}

void ScrollBar::SetRange(std::optional<int> newMinimum, std::optional<int> newMaximum, std::optional<int> newLineStep,
                         std::optional<int> newPageStep, std::optional<int> newPosition,
                         std::optional<int> newWheelStep) {
  if (newMinimum) minimum = *newMinimum;
  if (newMaximum) maximum = *newMaximum;
  if (newLineStep) lineStep = *newLineStep;
  if (newPageStep) pageStep = *newPageStep;
  if (newPosition) position = *newPosition;
  if (newWheelStep) wheelStep = *newWheelStep;
}

int ScrollBar::LineStep(std::optional<int> value) {
  if (value) lineStep = *value;
  return lineStep;
}

int ScrollBar::PageStep(std::optional<int> value) {
  if (value) pageStep = *value;
  return pageStep;
}

int ScrollBar::WheelStep(std::optional<int> value) {
  if (value) wheelStep = *value;
  return wheelStep;
}

bool ScrollBar::SuppressNextEvent(std::optional<bool> flag) {
  if (flag) suppressNext = *flag;
  return suppressNext;
}

void ScrollBar::SetThumbLength(int length) { thumb.Height = static_cast<float>(length); }

int ScrollBar::GetThumbLength() const { return Trunc(thumb.Height); }

void ScrollBar::SetTrackLength(int length) {
  const int h = std::max(length, 0);
  track.Height = static_cast<float>(h);
  Reposition(std::nullopt, std::nullopt, std::nullopt, h);
  LayoutParts();
}

// ---- Layout ----

void ScrollBar::LayoutParts() {
  const RECT bounds = GetBounds();
  const auto a = static_cast<float>(arrowLength);
  track.Width = static_cast<float>(bounds.right - bounds.left);
  track.Height = static_cast<float>(bounds.bottom - bounds.top);
  firstArrow = Gdiplus::RectF(track.X, track.Y, track.Width, a);
  secondArrow = Gdiplus::RectF(track.X, track.Y + track.Height - a - 1, track.Width, a);
  thumb.X = track.X + 1;
  thumb.Width = track.Width - 2;
}

void ScrollBar::LayoutThumb() {
  if (layoutGuard) return;
  layoutGuard = true;
  const double a = arrowLength;
  const double span = static_cast<double>(maximum) - minimum;
  const double top = a + 1;
  if (span == 0) {
    // No ratio: the thumb stands at its upper limit.
    thumb.Y = static_cast<float>(top);
  } else {
    const int32_t free = Trunc(track.Height - 2 * a - thumb.Height);
    const double ratio = free / span;
    const double offset = std::floor((static_cast<double>(position) - 1) * ratio);
    thumb.Y = static_cast<float>(static_cast<double>(firstArrow.Y) + firstArrow.Height + offset - 1);
    if (thumb.Y - top < -kTolerance) thumb.Y = static_cast<float>(top);
  }
  layoutGuard = false;
}

std::array<RECT, 4> ScrollBar::GetPartRects() const {
  return {Truncated(track), Truncated(firstArrow), Truncated(secondArrow), Truncated(thumb)};
}

int ScrollBar::HitTestAt(int x, int y) const {
  if (Hits(thumb, x, y)) return kScrollPartThumb;
  if (Hits(firstArrow, x, y)) return kScrollPartFirstArrow;
  if (Hits(secondArrow, x, y)) return kScrollPartSecondArrow;
  if (Hits(track, x, y)) return kScrollPartTrack;
  return kScrollPartNone;
}

int ScrollBar::HitTest(int x, int y) const { return HitTestAt(ToLocalX(x), ToLocalY(y)); }

// ---- Scrolling ----

int ScrollBar::BeginThumbDrag(LPARAM point) {
  grabY = ToLocalY(MouseY(point));
  return grabY;
}

int ScrollBar::Scroll(intptr_t value, std::optional<int> given) {
  int kind = kScrollNone;
  if (given) {
    kind = *given;
  } else {
    switch (HitTest(MouseX(value), MouseY(value))) {
      case kScrollPartThumb: kind = kScrollThumbDrag; break;
      case kScrollPartTrack: kind = kScrollPage; break;
      case kScrollPartFirstArrow: kind = kScrollLineBack; break;
      case kScrollPartSecondArrow: kind = kScrollLineOn; break;
      default: break;
    }
  }
  const double a = arrowLength;
  switch (kind) {
    case kScrollThumbDrag: {
      dragMark = true;
      const int32_t free = Trunc(track.Height - 2 * a - thumb.Height);
      const int y = ToLocalY(MouseY(value));
      thumb.Y += static_cast<float>(y - grabY);
      grabY = y;
      if (thumb.Y - a < -kTolerance) thumb.Y = static_cast<float>(a);
      const double lowest = static_cast<double>(track.Height) - thumb.Height - a;
      if (thumb.Y - lowest > kTolerance) thumb.Y = static_cast<float>(lowest);
      // No free length gives no ratio: the step counts as position 0, then clamped.
      int32_t reached = 0;
      if (free != 0) {
        const double ratio = (static_cast<double>(maximum) - minimum + 1) / free;
        reached = Trunc((thumb.Y - a) * ratio);
      }
      // The thumb stays where the pointer took it.
      if (reached == position) return 0;
      position = Clamped(reached);
      break;
    }
    case kScrollLineBack:
      position = static_cast<int>(std::max<int64_t>(static_cast<int64_t>(position) - lineStep, minimum));
      LayoutThumb();
      break;
    case kScrollLineOn:
      position = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(position) + lineStep, maximum));
      LayoutThumb();
      break;
    case kScrollPage:
      if (value == 0)
        position = static_cast<int>(std::max<int64_t>(static_cast<int64_t>(position) - pageStep, minimum));
      else
        position = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(position) + pageStep, maximum));
      LayoutThumb();
      break;
    case kScrollWheel:
      position = Clamped(static_cast<int64_t>(position) + (value == 0 ? -int64_t{wheelStep} : int64_t{wheelStep}));
      LayoutThumb();
      break;
    default: kind = kScrollNone; break;
  }
  if (kind != kScrollNone && positionChanged) {
    const bool swallowed = suppressNext;
    suppressNext = false;
    if (!swallowed) {
      // A copy: the routine may replace itself while it runs.
      const UserRoutine routine = positionChanged;
      CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(hostWindow), componentIndex, position});
    }
  } else if (kind != kScrollNone) {
    suppressNext = false;
  }
  Paint(kPaintRedraw);
  return position < minimum || position == maximum ? 0 : 1;
}

// ---- Pointer and timer ----

void ScrollBar::SetHotPart(int part) {
  if (part == previousHotPart && part == kScrollPartTrack) return;
  hotPart = part;
  if (fadeMode)
    PaintWithFade();
  else
    Paint(kPaintRedraw);
  previousHotPart = part;
}

void ScrollBar::StartRepeat(int interval) {
  StopRepeat();
  repeatTimer = StartTimer(interval);
  repeatInterval = interval;
}

void ScrollBar::StopRepeat() {
  if (repeatTimer != 0) StopTimer(repeatTimer);
  repeatTimer = 0;
}

void ScrollBar::AbandonPress() {
  StopRepeat();
  buttonDown = false;
  pressedKind = kScrollNone;
  if (RegistryEntry* entry = RegistryEntryOf(hostWindow); entry && entry->captureComponent == componentIndex)
    ReleaseComponentCapture(hostWindow);
}

void ScrollBar::OnLeftButtonDown(LPARAM lParam) {
  buttonDown = true;
  if (fadeMode) FinishFades();
  const int part = HitTest(MouseX(lParam), MouseY(lParam));
  switch (part) {
    case kScrollPartThumb:
      BeginThumbDrag(lParam);
      pressedKind = kScrollThumbDrag;
      CaptureMouseForComponent(hostWindow, componentIndex);
      break;
    case kScrollPartFirstArrow:
    case kScrollPartSecondArrow:
      pressedKind = part == kScrollPartFirstArrow ? kScrollLineBack : kScrollLineOn;
      CaptureMouseForComponent(hostWindow, componentIndex);
      Scroll(0, pressedKind);
      if (buttonDown) StartRepeat(kFirstRepeatDelay);
      break;
    case kScrollPartTrack:
      CaptureMouseForComponent(hostWindow, componentIndex);
      pressedKind = kScrollPage;
      pageDirection = ToLocalY(MouseY(lParam)) - thumb.Y >= -kTolerance ? 1 : 0;
      Scroll(pageDirection, kScrollPage);
      if (buttonDown) StartRepeat(kFirstRepeatDelay);
      break;
    default: pressedKind = kScrollNone; break;
  }
}

void ScrollBar::OnLeftButtonUp() {
  if (mouseUp) {
    const UserRoutine routine = mouseUp;
    CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(hostWindow), componentIndex});
  }
  buttonDown = false;
  pressedKind = kScrollNone;
  ReleaseComponentCapture(hostWindow);
  StopRepeat();
  Paint(kPaintRedraw);
}

void ScrollBar::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (timerId == 0 || timerId != repeatTimer) return;
  StopRepeat();
  const bool stepping =
      buttonDown && (pressedKind == kScrollLineBack || pressedKind == kScrollLineOn || pressedKind == kScrollPage);
  if (!stepping) return;
  Scroll(pressedKind == kScrollPage ? pageDirection : 0, pressedKind);
  // The step's routine may have ended the press.
  if (buttonDown && pressedKind != kScrollNone) StartRepeat(kRepeatInterval);
}

int ScrollBar::Disabled(std::optional<int> value) {
  if (value && *value != 0) AbandonPress();
  return UiControl::Disabled(value);
}

std::optional<intptr_t> ScrollBar::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      StopRepeat();
      OnDestroy();
      break;
    case WM_SIZE: LayoutParts(); break;
    case WM_MOUSEMOVE:
      if (pressedKind == kScrollThumbDrag && buttonDown)
        Scroll(lParam, kScrollThumbDrag);
      else
        SetHotPart(HitTest(MouseX(lParam), MouseY(lParam)));
      break;
    case WM_MOUSELEAVE:
      buttonDown = false;
      StopRepeat();
      SetHotPart(kScrollPartNone);
      break;
    case WM_LBUTTONDOWN: OnLeftButtonDown(lParam); break;
    case WM_LBUTTONUP: OnLeftButtonUp(); break;
    case WM_MOUSEWHEEL:
      Scroll(HighWord(static_cast<intptr_t>(wParam)) > 0 ? 0 : 1, kScrollWheel);
      break;
    case control_message::kVisibilityChanged:
      if (wParam != 1) {
        AbandonPress();
      } else if (parentIndex > 0) {
        SendComponentMessage(parentIndex, boundWindow, control_message::kVisibilityChanged, 1, 0);
      }
      break;
    default: break;
  }
  return std::nullopt;
}

void ScrollBar::OnDestroy() {
  StopRepeat();
  boundWindow = nullptr;
  grabY = 0;
  dragMark = false;
  buttonDown = false;
  pressedKind = kScrollNone;
  pageDirection = 0;
  baseColor = 0;
  minimum = 0;
  maximum = 0;
  position = 0;
  lineStep = 0;
  pageStep = 0;
  positionChanged = nullptr;
  hotPart = 0;
  previousHotPart = 0;
  layoutGuard = false;
  fadeMode = false;
  wheelStep = 0;
  paintGuard = false;
  track = firstArrow = secondArrow = thumb = Gdiplus::RectF(0, 0, 0, 0);
  firstArrowPainter.Reset();
  secondArrowPainter.Reset();
  trackPainter.Reset();
  thumbPainter.Reset();
}

// ---- Painting ----

void ScrollBar::Paint(int reason, intptr_t value1, intptr_t value2) {
  if (paintGuard) return;
  paintGuard = true;
  UiControl::Paint(reason, value1, value2);
  paintGuard = false;
}

void ScrollBar::Redraw() {
  LayoutParts();
  Paint(kPaintRedraw);
}

void ScrollBar::PaintWithFade() {
  MemoryDc picture = CreateSurfaceDc();
  if (!picture) return;
  GdipCanvas canvas;
  if (!canvas.FromHdc(picture.Dc(), nullptr, componentIndex, hostWindow)) return;
  Draw(canvas);
  DrawComponentAndHook(hostWindow, GetDrawHook(), GetDrawHookEnabled() ? 1 : 0, componentIndex,
                       canvas.GetGraphics(), picture.Dc());
  canvas.Release();
  StartFade(std::move(picture), {.interval = kFadeInterval});
}

void ScrollBar::SetDefaultColors() { colors = MakeDefaultScrollBarColors(baseColor, style); }

void ScrollBar::SetColors(const ScrollBarColors& given, bool redraw) {
  colors = given;
  if (redraw) Redraw();
}

void ScrollBar::SetPartPainters(const StatePainter& trackGiven, const StatePainter& thumbGiven,
                                const StatePainter& firstGiven, const StatePainter& secondGiven) {
  trackPainter = trackGiven;
  thumbPainter = thumbGiven;
  firstArrowPainter = firstGiven;
  secondArrowPainter = secondGiven;
  Paint(kPaintRedraw);
}

Gdiplus::GpImage* ScrollBar::ArrowImage(bool first) {
  const ByteSet& bytes = style == kScrollBarRounded ? ArrowDownImage : ScrollArrowImage;
  // Before the library's start-up has loaded them there are no images to keep.
  if (arrowImageStyle != style && !bytes.empty()) {
    arrowImageStyle = style;
    firstArrowImage.Dispose();
    secondArrowImage.Dispose();
    if (secondArrowImage.LoadFromBytes(bytes) == Gdiplus::Ok) {
      firstArrowImage = secondArrowImage.Clone();
      // Both images point down: the first arrow's is turned to point up.
      if (firstArrowImage.GetImage()) GdipImageRotateFlip(firstArrowImage.GetImage(), Gdiplus::Rotate180FlipNone);
    }
  }
  return first ? firstArrowImage.GetImage() : secondArrowImage.GetImage();
}

void ScrollBar::Draw(GdipCanvas& canvas) {
  if ((fadeMode && hotPart == kScrollPartNone) || maximum <= 1) return;
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  const int l = Trunc(track.X), m = Trunc(track.Y), o = Trunc(track.Width), t = Trunc(track.Height);
  // A bar without size has nothing to show.
  if (!graphics || o <= 0 || t <= 0) return;
  SetDrawHookInfo(position, maximum, minimum, 0, kDrawHookNames);
  GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBilinear);
  GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  DrawTrack(canvas, l, m, o, t);
  if (thumb.Height - kMinimumThumbLength < -kTolerance) thumb.Height = kMinimumThumbLength;
  if (!disabled) DrawThumb(canvas, l, o);
  if (arrowLength > 0) {
    DrawArrow(canvas, true, l, o);
    DrawArrow(canvas, false, l, o);
  }
  SetDrawHookInfo(0, 0, 0, 0, "");
}

void ScrollBar::DrawTrack(GdipCanvas& canvas, int l, int m, int o, int t) {
  const int a = arrowLength;
  if (trackPainter.IsConfigured()) {
    const int iw = trackPainter.GetNormalImageSize().width;
    trackPainter.SetTargetRect(Trunc(l + (o - iw) / 2.0), m + a, iw, t - 2 * a - 2);
    trackPainter.PaintNormal(canvas);
    return;
  }
  const auto fl = static_cast<float>(l), fm = static_cast<float>(m), fo = static_cast<float>(o),
             ft = static_cast<float>(t), fa = static_cast<float>(a);
  OwnedGdipPath path;
  if (style == kScrollBarRounded) {
    path = a > 0 ? CapsulePath(fl, fm + fa, fo, ft - 2 * fa - 2) : CapsulePath(fl + fo / 4 - 1, fm, fo / 2, ft - 2);
  } else if (a > 0) {
    path = RectanglePath(fl, fm + fa, fo, ft - 2 * fa - 2);
    if (const OwnedGdipPath outline = RectanglePath(fl, fm + fa, fo - 1, ft - 2 * fa - 2))
      Outline(canvas, outline.get(), colors.trackPen);
  } else {
    path = RectanglePath(fl + fo / 4 - 1, fm, fo / 2, ft - 2);
  }
  if (path) FillSolid(canvas, path.get(), colors.trackFill);
}

void ScrollBar::PaintPart(StatePainter& painter, GdipCanvas& canvas, int l, int o, const Gdiplus::RectF& part,
                          bool hot) {
  // The painter's own image width, centred across the track.
  const int iw = painter.GetNormalImageSize().width;
  painter.SetTargetRect(Trunc(l + (o - iw) / 2.0), Trunc(part.Y), iw, Trunc(part.Height - 1));
  if (hot && buttonDown)
    painter.PaintPressed(canvas);
  else if (hot)
    painter.PaintHover(canvas);
  else
    painter.PaintNormal(canvas);
}

void ScrollBar::DrawThumb(GdipCanvas& canvas, int l, int o) {
  const bool hot = hotPart == kScrollPartThumb;
  if (thumbPainter.IsConfigured()) {
    PaintPart(thumbPainter, canvas, l, o, thumb, hot);
    return;
  }
  const OwnedGdipPath path = style == kScrollBarRounded
                                 ? CapsulePath(thumb.X, thumb.Y, thumb.Width - 1, thumb.Height - 1)
                                 : RectanglePath(thumb.X, thumb.Y, thumb.Width - 1, thumb.Height - 1);
  if (!path) return;
  const float fromX = thumb.X - 1, toX = thumb.X + thumb.Width;
  if (hot) {
    FillSolid(canvas, path.get(), colors.thumbHotFill);
    FillGradient(canvas, path.get(), fromX, toX, thumb.Y, colors.thumbHotGradientStart, colors.thumbHotGradientEnd);
  } else {
    if (arrowLength == 0) FillSolid(canvas, path.get(), colors.thumbFill);
    FillGradient(canvas, path.get(), fromX, toX, thumb.Y, colors.thumbGradientStart, colors.thumbGradientEnd);
  }
  Outline(canvas, path.get(), colors.thumbPen);
}

void ScrollBar::DrawArrow(GdipCanvas& canvas, bool first, int l, int o) {
  const Gdiplus::RectF& arrow = first ? firstArrow : secondArrow;
  StatePainter& painter = first ? firstArrowPainter : secondArrowPainter;
  const ScrollArrowColors& palette = first ? colors.firstArrow : colors.secondArrow;
  const bool hot = hotPart == (first ? kScrollPartFirstArrow : kScrollPartSecondArrow);
  if (painter.IsConfigured()) {
    PaintPart(painter, canvas, l, o, arrow, hot);
    return;
  }
  if (const OwnedGdipPath path = NewPath()) {
    AddRoundedRectPath(path.get(), arrow.X, arrow.Y, arrow.Width - 1, arrow.Height - 1, kArrowCornerRadius);
    if (hot) {
      const bool pressed = buttonDown;
      FillGradient(canvas, path.get(), arrow.X, arrow.X + arrow.Width, arrow.Y,
                   pressed ? palette.pressedGradientStart : palette.hotGradientStart,
                   pressed ? palette.pressedGradientEnd : palette.hotGradientEnd);
      Outline(canvas, path.get(), palette.hotPen);
    } else if (style != kScrollBarRounded) {
      FillSolid(canvas, path.get(), palette.fill);
      Outline(canvas, path.get(), palette.pen);
    }
  }
  Gdiplus::GpImage* image = ArrowImage(first);
  if (!image) return;
  UINT iw = 0, ih = 0;
  GdipGetImageWidth(image, &iw);
  GdipGetImageHeight(image, &ih);
  const double shift = style == kScrollBarRounded ? (first ? -1 : 1) : 0;
  const int x = Trunc(arrow.X + (arrow.Width - static_cast<double>(iw)) / 2);
  const int y = Trunc(arrow.Y + (arrow.Height - static_cast<double>(ih)) / 2 + shift);
  canvas.DrawImageSized(image, static_cast<float>(x), static_cast<float>(y), static_cast<float>(iw),
                        static_cast<float>(ih));
}
