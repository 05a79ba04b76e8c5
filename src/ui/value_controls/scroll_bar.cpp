#include "ui/value_controls/scroll_bar.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ui/core/component_registry.h"
#include "ui/core/component_rendering.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/rounded_rect_path.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr double kTolerance = 1e-7;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr float kArrowCornerRadius = 1;
// The names a draw hook reads the three values of a paint by.
constexpr const char kDrawHookNames[] = "当前位置|最大位置|最小位置";


bool Hits(const Gdiplus::RectF& rect, double x, double y) {
  if (rect.Width <= 0 || rect.Height <= 0) return false;
  return x - rect.X >= -kTolerance && x - (static_cast<double>(rect.X) + rect.Width) <= kTolerance &&
         y - rect.Y >= -kTolerance && y - (static_cast<double>(rect.Y) + rect.Height) <= kTolerance;
}

RECT Truncated(const Gdiplus::RectF& rect) {
  return RECT{TruncateToInt(rect.X), TruncateToInt(rect.Y), TruncateToInt(static_cast<double>(rect.X) + rect.Width),
              TruncateToInt(static_cast<double>(rect.Y) + rect.Height)};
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
  const int index = UiControl::Create(host, {.place = options.place.WithDefaultSize(14, 100),
                                             .caption = "",
                                             .focusable = false,
                                             .visible = options.visible,
                                             .disabled = false,
                                             .style = &unconfigured,
                                             .kind = kKindScrollBar});
  if (index == 0) return 0;
  state.baseColor = options.baseColor;
  state.boundWindow = host;
  arrowLength = std::max(options.arrowLength, 0);
  state.minimum = options.minimum;
  state.maximum = options.maximum;
  state.lineStep = options.lineStep;
  state.pageStep = options.pageStep;
  state.position = options.position;
  state.wheelStep = 1;
  state.fadeMode = options.fadeMode;
  state.hotPart = kScrollPartNone;
  style = options.style;
  state.thumb.Height = 30;
  SetDefaultColors();
  if (options.inTopLayer) TopLayer(true, true);
  LayoutParts();
  LayoutThumb();
  // The generic creation drew the bar before it had parts.
  Paint(PaintReason::Redraw);
  return index;
}

int ScrollBar::Clamped(int64_t value) const {
  if (value < state.minimum) return state.minimum;
  if (value > state.maximum) return state.maximum;
  return static_cast<int>(value);
}

int ScrollBar::Position(std::optional<int> given, bool redraw, std::optional<bool> suppress) {
  if (!given) return state.position;
  if (suppress) suppressNext = *suppress;
  state.position = Clamped(*given);
  LayoutThumb();
  if (redraw && Visible() == 1) Redraw();
  return state.position;
}

void ScrollBar::SetRange(std::optional<int> newMinimum, std::optional<int> newMaximum, std::optional<int> newLineStep,
                         std::optional<int> newPageStep, std::optional<int> newPosition,
                         std::optional<int> newWheelStep) {
  if (newMinimum) state.minimum = *newMinimum;
  if (newMaximum) state.maximum = *newMaximum;
  if (newLineStep) state.lineStep = *newLineStep;
  if (newPageStep) state.pageStep = *newPageStep;
  if (newPosition) state.position = *newPosition;
  if (newWheelStep) state.wheelStep = *newWheelStep;
}

int ScrollBar::LineStep(std::optional<int> value) {
  if (value) state.lineStep = *value;
  return state.lineStep;
}

int ScrollBar::PageStep(std::optional<int> value) {
  if (value) state.pageStep = *value;
  return state.pageStep;
}

int ScrollBar::WheelStep(std::optional<int> value) {
  if (value) state.wheelStep = *value;
  return state.wheelStep;
}

bool ScrollBar::SuppressEvents(std::optional<bool> flag) {
  if (flag) suppressNext = *flag;
  return suppressNext;
}

void ScrollBar::SetThumbLength(int length) { state.thumb.Height = static_cast<float>(length); }

int ScrollBar::GetThumbLength() const { return TruncateToInt(state.thumb.Height); }

void ScrollBar::SetTrackLength(int length) {
  const int h = std::max(length, 0);
  state.track.Height = static_cast<float>(h);
  Reposition(std::nullopt, std::nullopt, std::nullopt, h);
  LayoutParts();
}

// ---- Layout ----

void ScrollBar::LayoutParts() {
  const RECT bounds = GetBounds();
  const auto arrow = static_cast<float>(arrowLength);
  state.track.Width = static_cast<float>(bounds.right - bounds.left);
  state.track.Height = static_cast<float>(bounds.bottom - bounds.top);
  state.firstArrow = Gdiplus::RectF(state.track.X, state.track.Y, state.track.Width, arrow);
  state.secondArrow =
      Gdiplus::RectF(state.track.X, state.track.Y + state.track.Height - arrow - 1, state.track.Width, arrow);
  state.thumb.X = state.track.X + 1;
  state.thumb.Width = state.track.Width - 2;
}

int ScrollBar::FreeLength() const { return TruncateToInt(state.track.Height - 2.0 * arrowLength - state.thumb.Height); }

double ScrollBar::TopmostThumb() const { return arrowLength + 1.0; }

double ScrollBar::LowestThumb() const { return std::max(TopmostThumb(), arrowLength + FreeLength() - 1.0); }

// The offset counts from the minimum: a range that starts at 0 reaches the bottom too.
double ScrollBar::ThumbTopFor(int64_t value) const {
  const double span = static_cast<double>(state.maximum) - state.minimum;
  // An empty range has no ratio: the thumb stands at its upper limit.
  if (span == 0) return TopmostThumb();
  // Multiplied before dividing, so that a position that fills a whole number of pixels is
  // not floored one short.
  const double offset = std::floor(static_cast<double>(value - state.minimum) * FreeLength() / span);
  const double top = static_cast<double>(state.firstArrow.Y) + state.firstArrow.Height + offset - 1;
  return top - TopmostThumb() < -kTolerance ? TopmostThumb() : top;
}

int64_t ScrollBar::PositionAtThumb(double top) const {
  const double span = static_cast<double>(state.maximum) - state.minimum;
  const int free = FreeLength();
  if (span <= 0 || free <= 0 || top - TopmostThumb() <= kTolerance) return state.minimum;
  // The first position the layout puts at or below the thumb, and the one before it: the
  // nearer of the two, the lower one on a tie.
  const double offset = top - arrowLength + 1;
  const auto after = state.minimum + static_cast<int64_t>(std::ceil(offset * span / free));
  const int64_t before = after - 1;
  if (before < state.minimum) return after;
  return top - ThumbTopFor(before) <= ThumbTopFor(after) - top ? before : after;
}

void ScrollBar::LayoutThumb() {
  if (state.layoutGuard) return;
  state.layoutGuard = true;
  state.thumb.Y = static_cast<float>(ThumbTopFor(state.position));
  state.layoutGuard = false;
}

std::array<RECT, 4> ScrollBar::GetPartRects() const {
  return {Truncated(state.track), Truncated(state.firstArrow), Truncated(state.secondArrow), Truncated(state.thumb)};
}

int ScrollBar::HitTestAt(int x, int y) const {
  if (Hits(state.thumb, x, y)) return kScrollPartThumb;
  if (Hits(state.firstArrow, x, y)) return kScrollPartFirstArrow;
  if (Hits(state.secondArrow, x, y)) return kScrollPartSecondArrow;
  if (Hits(state.track, x, y)) return kScrollPartTrack;
  return kScrollPartNone;
}

int ScrollBar::HitTest(int x, int y) const { return HitTestAt(ToLocalX(x), ToLocalY(y)); }

// ---- Scrolling ----

int ScrollBar::BeginThumbDrag(LPARAM point) {
  state.grabY = ToLocalY(MouseY(point));
  return state.grabY;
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
  switch (kind) {
    case kScrollThumbDrag: {
      state.dragMark = true;
      const int y = ToLocalY(MouseY(value));
      // The thumb follows the pointer within the places the layout gives it, and the position
      // is the one whose layout stands nearest the thumb: a drag and a later layout agree.
      const double moved = static_cast<double>(state.thumb.Y) + (y - state.grabY);
      state.grabY = y;
      state.thumb.Y = static_cast<float>(std::clamp(moved, TopmostThumb(), LowestThumb()));
      const int64_t reached = PositionAtThumb(state.thumb.Y);
      // The thumb stays where the pointer took it.
      if (reached == state.position) return 0;
      state.position = Clamped(reached);
      break;
    }
    case kScrollLineBack:
      state.position = static_cast<int>(std::max<int64_t>(int64_t{state.position} - state.lineStep, state.minimum));
      LayoutThumb();
      break;
    case kScrollLineOn:
      state.position = static_cast<int>(std::min<int64_t>(int64_t{state.position} + state.lineStep, state.maximum));
      LayoutThumb();
      break;
    case kScrollPage:
      if (value == 0)
        state.position = static_cast<int>(std::max<int64_t>(int64_t{state.position} - state.pageStep, state.minimum));
      else
        state.position = static_cast<int>(std::min<int64_t>(int64_t{state.position} + state.pageStep, state.maximum));
      LayoutThumb();
      break;
    case kScrollWheel:
      state.position = Clamped(int64_t{state.position} + (value == 0 ? -int64_t{state.wheelStep} : state.wheelStep));
      LayoutThumb();
      break;
    default: kind = kScrollNone; break;
  }
  if (kind != kScrollNone && state.positionChanged) {
    const bool swallowed = suppressNext;
    suppressNext = false;
    if (!swallowed) {
      // A copy: the routine may replace itself while it runs.
      const UserRoutine routine = state.positionChanged;
      CallRoutineWithArgs(routine,
                          EventArgs{reinterpret_cast<intptr_t>(hostWindow), componentIndex, state.position});
    }
  } else if (kind != kScrollNone) {
    suppressNext = false;
  }
  Paint(PaintReason::Redraw);
  return state.position < state.minimum || state.position == state.maximum ? 0 : 1;
}

// ---- Pointer and timer ----

void ScrollBar::SetHotPart(int part) {
  if (part == state.previousHotPart && part == kScrollPartTrack) return;
  state.hotPart = part;
  if (state.fadeMode)
    PaintWithFade();
  else
    Paint(PaintReason::Redraw);
  state.previousHotPart = part;
}

void ScrollBar::AbandonPress() {
  StopRepeat();
  state.buttonDown = false;
  state.pressedKind = kScrollNone;
  if (ComponentHost* host = Host()) host->ReleaseMouse(componentIndex);
}

void ScrollBar::OnLeftButtonDown(LPARAM lParam) {
  state.buttonDown = true;
  if (state.fadeMode) FinishFades();
  const int part = HitTest(MouseX(lParam), MouseY(lParam));
  switch (part) {
    case kScrollPartThumb:
      BeginThumbDrag(lParam);
      state.pressedKind = kScrollThumbDrag;
      CaptureMouseForComponent(hostWindow, componentIndex);
      break;
    case kScrollPartFirstArrow:
    case kScrollPartSecondArrow:
      state.pressedKind = part == kScrollPartFirstArrow ? kScrollLineBack : kScrollLineOn;
      CaptureMouseForComponent(hostWindow, componentIndex);
      Scroll(0, state.pressedKind);
      if (state.buttonDown) state.repeat.Start(*this, kFirstRepeatDelay);
      break;
    case kScrollPartTrack:
      CaptureMouseForComponent(hostWindow, componentIndex);
      state.pressedKind = kScrollPage;
      state.pageDirection = ToLocalY(MouseY(lParam)) - state.thumb.Y >= -kTolerance ? 1 : 0;
      Scroll(state.pageDirection, kScrollPage);
      if (state.buttonDown) state.repeat.Start(*this, kFirstRepeatDelay);
      break;
    default: state.pressedKind = kScrollNone; break;
  }
}

void ScrollBar::OnLeftButtonUp() {
  if (mouseUp) {
    const UserRoutine routine = mouseUp;
    CallRoutineWithArgs(routine, EventArgs{reinterpret_cast<intptr_t>(hostWindow), componentIndex});
  }
  state.buttonDown = false;
  state.pressedKind = kScrollNone;
  ReleaseComponentCapture(hostWindow);
  StopRepeat();
  Paint(PaintReason::Redraw);
}

void ScrollBar::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (!state.repeat.IsTick(timerId)) return;
  StopRepeat();
  const int kind = state.pressedKind;
  const bool stepping = state.buttonDown && (kind == kScrollLineBack || kind == kScrollLineOn || kind == kScrollPage);
  if (!stepping) return;
  Scroll(state.pressedKind == kScrollPage ? state.pageDirection : 0, state.pressedKind);
  // The step's routine may have ended the press.
  if (state.buttonDown && state.pressedKind != kScrollNone) state.repeat.Start(*this, kRepeatInterval);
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
      if (state.pressedKind == kScrollThumbDrag && state.buttonDown)
        Scroll(lParam, kScrollThumbDrag);
      else
        SetHotPart(HitTest(MouseX(lParam), MouseY(lParam)));
      break;
    case WM_MOUSELEAVE:
      state.buttonDown = false;
      StopRepeat();
      SetHotPart(kScrollPartNone);
      break;
    case WM_LBUTTONDOWN: OnLeftButtonDown(lParam); break;
    case WM_LBUTTONUP: OnLeftButtonUp(); break;
    case WM_CAPTURECHANGED:
      // The mouse went to another window: the press ends where it is.
      if (state.pressedKind != kScrollNone || state.buttonDown) {
        AbandonPress();
        SetHotPart(kScrollPartNone);
        Paint(PaintReason::Redraw);
      }
      break;
    case WM_MOUSEWHEEL:
      Scroll(HighWord(static_cast<intptr_t>(wParam)) > 0 ? 0 : 1, kScrollWheel);
      break;
    default: break;
  }
  return std::nullopt;
}

void ScrollBar::OnVisibilityChanged(bool shown) {
  if (!shown) {
    AbandonPress();
  } else if (parentIndex > 0) {
    if (UiControl* parent = GetComponentObject(state.boundWindow, parentIndex)) parent->OnVisibilityChanged(true);
  }
}

void ScrollBar::OnDestroy() {
  StopRepeat();
  state = {};
}

// ---- Painting ----

void ScrollBar::Paint(PaintReason reason, intptr_t value1, intptr_t value2) {
  if (state.paintGuard) return;
  state.paintGuard = true;
  UiControl::Paint(reason, value1, value2);
  state.paintGuard = false;
}

void ScrollBar::Redraw() {
  LayoutParts();
  Paint(PaintReason::Redraw);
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

void ScrollBar::SetDefaultColors() { colors = MakeDefaultScrollBarColors(state.baseColor, style); }

void ScrollBar::SetColors(const ScrollBarColors& given, bool redraw) {
  colors = given;
  if (redraw) Redraw();
}

void ScrollBar::SetPartPainters(const StatePainter& trackGiven, const StatePainter& thumbGiven,
                                const StatePainter& firstGiven, const StatePainter& secondGiven) {
  state.trackPainter = trackGiven;
  state.thumbPainter = thumbGiven;
  state.firstArrowPainter = firstGiven;
  state.secondArrowPainter = secondGiven;
  Paint(PaintReason::Redraw);
}

Gdiplus::GpImage* ScrollBar::ArrowImage(bool first) {
  const ByteSet& bytes = style == kScrollBarRounded ? ArrowDownImage : ScrollArrowImage;
  // Both images point down: the first arrow's is turned to point up.
  return first ? firstArrowImage.Decode(bytes, Gdiplus::Rotate180FlipNone) : secondArrowImage.Decode(bytes);
}

void ScrollBar::Draw(GdipCanvas& canvas) {
  if ((state.fadeMode && state.hotPart == kScrollPartNone) || state.maximum <= 1) return;
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  const Gdiplus::RectF& track = state.track;
  const int l = TruncateToInt(track.X), m = TruncateToInt(track.Y), o = TruncateToInt(track.Width), t = TruncateToInt(track.Height);
  // A bar without size has nothing to show.
  if (!graphics || o <= 0 || t <= 0) return;
  SetDrawHookInfo(state.position, state.maximum, state.minimum, 0, kDrawHookNames);
  GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBilinear);
  GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  DrawTrack(canvas, l, m, o, t);
  if (state.thumb.Height - kMinimumThumbLength < -kTolerance) state.thumb.Height = kMinimumThumbLength;
  if (!disabled) DrawThumb(canvas, l, o);
  if (arrowLength > 0) {
    DrawArrow(canvas, true, l, o);
    DrawArrow(canvas, false, l, o);
  }
  SetDrawHookInfo(0, 0, 0, 0, "");
}

void ScrollBar::DrawTrack(GdipCanvas& canvas, int l, int m, int o, int t) {
  const int arrow = arrowLength;
  if (state.trackPainter.IsConfigured()) {
    const int iw = state.trackPainter.GetNormalImageSize().width;
    state.trackPainter.SetTargetRect(TruncateToInt(l + (o - iw) / 2.0), m + arrow, iw, t - 2 * arrow - 2);
    state.trackPainter.PaintNormal(canvas);
    return;
  }
  const auto fl = static_cast<float>(l), fm = static_cast<float>(m), fo = static_cast<float>(o),
             ft = static_cast<float>(t), fa = static_cast<float>(arrow);
  OwnedGdipPath path;
  if (style == kScrollBarRounded) {
    path = arrow > 0 ? CapsulePath(fl, fm + fa, fo, ft - 2 * fa - 2) : CapsulePath(fl + fo / 4 - 1, fm, fo / 2, ft - 2);
  } else if (arrow > 0) {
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
  painter.SetTargetRect(TruncateToInt(l + (o - iw) / 2.0), TruncateToInt(part.Y), iw, TruncateToInt(part.Height - 1));
  if (hot && state.buttonDown)
    painter.PaintPressed(canvas);
  else if (hot)
    painter.PaintHover(canvas);
  else
    painter.PaintNormal(canvas);
}

void ScrollBar::DrawThumb(GdipCanvas& canvas, int l, int o) {
  const bool hot = state.hotPart == kScrollPartThumb;
  if (state.thumbPainter.IsConfigured()) {
    PaintPart(state.thumbPainter, canvas, l, o, state.thumb, hot);
    return;
  }
  const Gdiplus::RectF& thumb = state.thumb;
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
  const Gdiplus::RectF& arrow = first ? state.firstArrow : state.secondArrow;
  StatePainter& painter = first ? state.firstArrowPainter : state.secondArrowPainter;
  const ScrollArrowColors& palette = first ? colors.firstArrow : colors.secondArrow;
  const bool hot = state.hotPart == (first ? kScrollPartFirstArrow : kScrollPartSecondArrow);
  if (painter.IsConfigured()) {
    PaintPart(painter, canvas, l, o, arrow, hot);
    return;
  }
  if (const OwnedGdipPath path = NewPath()) {
    AddRoundedRectPath(path.get(), arrow.X, arrow.Y, arrow.Width - 1, arrow.Height - 1, kArrowCornerRadius);
    if (hot) {
      const bool pressed = state.buttonDown;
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
  const int x = TruncateToInt(arrow.X + (arrow.Width - static_cast<double>(iw)) / 2);
  const int y = TruncateToInt(arrow.Y + (arrow.Height - static_cast<double>(ih)) / 2 + shift);
  canvas.DrawImageSized(image, static_cast<float>(x), static_cast<float>(y), static_cast<float>(iw),
                        static_cast<float>(ih));
}
