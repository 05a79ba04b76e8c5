// The slider's creation, layout, hit test, steps, drag and messages; it is drawn in
// slider_painting.cpp.

#include "ui/value_controls/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/drawing/float_truncation.h"

namespace {

// Truncates toward zero into the int range; a value that is not a number is 0. The
// divisions below meet a zero range or a zero track, which give infinities.
int SumToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int Slider::Create(HWND host, const SliderCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  const ControlPlacement given = options.place.WithDefaultSize(100, 16);
  int x = given.x, y = given.y, w = *given.width, h = *given.height;
  const int margin = options.endMargin;
  if (options.vertical) {
    y -= margin;
    h += 2 * margin;
  } else {
    x -= margin;
    w += 2 * margin;
  }
  state = {};
  state.vertical = options.vertical;
  state.minimum = options.minimum;
  state.maximum = options.maximum;
  state.position = options.position.value_or(options.minimum);
  if (state.position < state.minimum)
    state.position = state.minimum;
  else if (state.position > state.maximum)
    state.position = state.maximum;
  state.lineStep = options.lineStep;
  state.pageStep = options.pageStep;
  state.panel = options.panel;
  state.thumbWidth = options.thumbWidth < 1 ? 12 : options.thumbWidth;
  state.thumbHeight = options.thumbHeight < 1 ? 12 : options.thumbHeight;
  state.thumbEdgeColor = options.thumbEdgeColor;
  state.trackTint = options.trackTint;
  state.filledColor = options.filledColor;
  spanColor = options.spanColor;
  state.jump = options.jump;
  state.spanStart = options.spanStart;
  state.spanLength = options.spanLength;
  endMargin = margin;
  trackThickness = options.trackThickness;
  filledThickness = options.filledThickness;
  thumbDiameter = options.thumbDiameter;
  hoverThumbDiameter = options.hoverThumbDiameter.value_or(12);
  if (options.hoverThumbDiameter) state.thumbWidth = state.thumbHeight = *options.hoverThumbDiameter;
  SetHostWindow(host);
  const int index = UiControl::Create(host, {.place = {.parent = given.parent, .x = x, .y = y, .width = w, .height = h},
                                             .focusable = true,
                                             .visible = true,
                                             .disabled = false,
                                             .kind = kKindSlider});
  if (index < 1) return index;
  // The base's creation paint came before the size was known to lay out by.
  LayoutTrack();
  LayoutThumb();
  Paint(PaintReason::Redraw);
  return index;
}

void Slider::LayoutTrack() {
  const int inset = state.imageMode ? 0 : 4;
  const int along = state.vertical ? height : width;
  const int across = state.vertical ? width : height;
  const int top = (across - 4) / 2;
  state.track = RECT{inset, top, along - inset, top + 4};
}

void Slider::LayoutThumb() {
  const RECT& track = state.track;
  const int extent = state.vertical ? state.thumbHeight : state.thumbWidth;
  int lead = track.left;
  if (state.maximum != state.minimum) {
    const double scale = static_cast<double>(track.right - track.left - extent) / (static_cast<double>(state.maximum) - state.minimum);
    lead = TruncateToInt(track.left + (static_cast<double>(state.position) - state.minimum) * scale);
  }
  if (state.position == state.minimum || lead < track.left) lead = track.left;
  // Second, so that a range of one value puts the thumb at the end.
  if (state.position >= state.maximum || lead - (track.right - extent) > 0) lead = track.right - extent;
  RECT& thumb = state.thumb;
  if (state.vertical) {
    thumb.top = lead;
    thumb.left = TruncateToInt(track.top - state.thumbWidth / 2.0);
  } else {
    thumb.left = lead;
    thumb.top = TruncateToInt(track.top - state.thumbHeight / 2.0);
  }
  thumb.right = thumb.left + state.thumbWidth;
  thumb.bottom = thumb.top + state.thumbHeight;
}

int Slider::HitTest(int x, int y) const {
  x -= formX;
  y -= formY;
  const RECT& thumb = state.thumb;
  if (thumb.left <= x && x <= thumb.right && thumb.top <= y && y <= thumb.bottom) return kSliderThumb;
  const RECT& track = state.track;
  const int along = state.vertical ? y : x, across = state.vertical ? x : y;
  const int thumbStart = state.vertical ? thumb.top : thumb.left, thumbEnd = state.vertical ? thumb.bottom : thumb.right;
  if (across < track.top || across > track.bottom) return kSliderNone;
  if (track.left <= along && along < thumbStart) return kSliderBefore;
  if (thumbEnd < along && along <= track.right) return kSliderAfter;
  return kSliderNone;
}

int Slider::Position(std::optional<int> value) {
  if (!value || *value == state.position) return state.position;
  state.position = std::clamp(*value, std::min(state.minimum, state.maximum), state.maximum);
  LayoutThumb();
  Paint(PaintReason::Redraw);
  return state.position;
}

void Slider::Settle(int old, bool byMouse) {
  if (state.position < state.minimum) state.position = state.minimum;
  if (state.position > state.maximum) state.position = state.maximum;
  LayoutThumb();
  if (state.position != old && IsCreated()) {
    // A copy: the routine may replace itself.
    const UserRoutine routine = byMouse ? mouseChanged : state.stepChanged;
    if (routine)
      CallRoutineWithArgs(routine, {reinterpret_cast<intptr_t>(hostWindow), componentIndex,
                                    static_cast<intptr_t>(state.position)});
  }
  Paint(PaintReason::Redraw);
}

void Slider::StepLine(int direction) {
  const int old = state.position;
  state.position = SumToInt(static_cast<int64_t>(old) + (direction != 0 ? -1 : 1) * int64_t{state.lineStep});
  Settle(old, false);
}

void Slider::StepPage(int direction, std::optional<POINT> point, bool byMouse) {
  const int old = state.position;
  if (!point) {
    state.position = SumToInt(static_cast<int64_t>(old) + (direction != 0 ? -1 : 1) * int64_t{state.pageStep});
    Settle(old, byMouse);
    return;
  }
  // A press on the track moves the thumb only with the jump option.
  const int length = TrackLength();
  if (!state.jump || length <= 0) return;
  const int along = state.vertical ? ToLocalY(point->y) : ToLocalX(point->x);
  const double ratio = (static_cast<double>(state.maximum) - state.minimum + 1) / length;
  state.position = TruncateToInt((along - state.track.left) * ratio + state.minimum - 1);
  Settle(old, byMouse);
}

void Slider::DragTo(LPARAM pointer, bool byMouse) {
  const int old = state.position;
  const int moved = state.vertical ? MouseY(pointer) - state.pressY : MouseX(pointer) - state.pressX;
  const int extent = state.vertical ? state.thumbHeight : state.thumbWidth;
  const double perValue =
      static_cast<double>(TrackLength() - extent) / (static_cast<double>(state.maximum) - state.minimum);
  const int delta = perValue > 0 && std::isfinite(perValue) ? TruncateToInt(moved / perValue) : 0;
  state.position = SumToInt(static_cast<int64_t>(state.positionAtPress) + delta);
  Settle(old, byMouse);
}

void Slider::SetColors(std::optional<COLORREF> thumbEdge, std::optional<COLORREF> trackTint,
                       std::optional<COLORREF> filled, std::optional<COLORREF> span) {
  if (thumbEdge) state.thumbEdgeColor = *thumbEdge;
  if (trackTint) state.trackTint = *trackTint;
  if (filled) state.filledColor = *filled;
  if (span) spanColor = *span;
  Paint(PaintReason::Redraw);
}

int Slider::SpanStart(std::optional<int> value) {
  if (!value) return state.spanStart;
  state.spanStart = *value;
  Paint(PaintReason::Redraw);
  return *value;
}

int Slider::SpanLength(std::optional<int> value) {
  if (!value) return state.spanLength;
  state.spanLength = *value;
  Paint(PaintReason::Redraw);
  return *value;
}

int Slider::SetImages(const SliderImages& images) {
  const auto take = [&](StatePainter& painter, const ByteSet& normal, const std::optional<ByteSet>& hover,
                        bool fixedMargins) {
    painter.SetNineGridMode(normal, hover.value_or(normal), std::nullopt, std::nullopt);
    if (!fixedMargins) return;
    const PainterImageSize size = painter.GetNormalImageSize();
    const CentreRect margins = state.vertical ? CentreRect{0, 5, size.width, size.height - 10}
                                              : CentreRect{5, 0, size.width - 10, size.height};
    painter.SetMarginsAndFrameRect(margins, Gdiplus::RectF(0, 0, 0, 0));
  };
  const bool fixedMargins = (images.options & 1) == 0;
  take(trackPainter, images.track, images.trackHover, fixedMargins);
  take(filledPainter, images.filled, images.filledHover, fixedMargins);
  take(thumbPainter, images.thumb, images.thumbHover, false);
  if (images.span) take(spanPainter, *images.span, images.spanHover, false);
  const PainterImageSize thumbSize = thumbPainter.GetNormalImageSize();
  state.thumbWidth = thumbSize.width;
  state.thumbHeight = thumbSize.height;
  state.imageMode = true;
  LayoutTrack();
  LayoutThumb();
  Paint(PaintReason::Redraw);
  return 1;
}

void Slider::Reset() {
  EndDrag();
  state = {};
  trackPainter.Reset();
  thumbPainter.Reset();
  filledPainter.Reset();
}

void Slider::EndDrag() {
  state.dragging = false;
  if (ComponentHost* host = Host()) host->ReleaseMouse(componentIndex);
}

void Slider::OnLeftButtonDown(LPARAM lParam) {
  state.dragging = true;
  state.pressX = MouseX(lParam);
  state.pressY = MouseY(lParam);
  state.pressedPart = HitTest(state.pressX, state.pressY);
  CaptureMouseForComponent(hostWindow, componentIndex);
  if (state.pressedPart == kSliderBefore || state.pressedPart == kSliderAfter)
    StepPage(state.pressedPart == kSliderBefore ? 1 : 0, POINT{state.pressX, state.pressY}, true);
  state.positionAtPress = state.position;
  state.thumbAtPress = state.thumb;
}

std::optional<intptr_t> Slider::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: Reset(); break;
    case WM_MOUSEMOVE:
      if (state.dragging && state.pressedPart == kSliderThumb) DragTo(lParam, true);
      break;
    case WM_MOUSEHOVER:
      state.hover = true;
      Paint(PaintReason::Redraw);
      break;
    case WM_MOUSELEAVE:
      // Leaving ends a drag for good: coming back does not resume it.
      state.hover = false;
      EndDrag();
      Paint(PaintReason::Redraw);
      break;
    case WM_LBUTTONDOWN: OnLeftButtonDown(lParam); break;
    case WM_LBUTTONUP: EndDrag(); break;
    case WM_SIZE:
      LayoutTrack();
      LayoutThumb();
      break;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: StepLine(1); break;
        case VK_RIGHT:
        case VK_DOWN: StepLine(0); break;
        case VK_PRIOR: StepPage(1); break;
        case VK_NEXT: StepPage(0); break;
        default: break;
      }
      break;
    case WM_MOUSEWHEEL:
      // Turned away from the user (a positive delta): toward the minimum.
      StepLine(HighWord(static_cast<intptr_t>(wParam)) > 0 ? 1 : 0);
      break;
    default: break;
  }
  return std::nullopt;
}

void Slider::Paint(PaintReason reason, intptr_t value1, intptr_t value2) {
  if ((reason != PaintReason::Render && reason != PaintReason::Redraw) || state.painting) return;
  state.painting = true;
  UiControl::Paint(reason, value1, value2);
  state.painting = false;
}

SliderLook Slider::Look() {
  return SliderLook{.width = width,
                    .height = height,
                    .track = state.track,
                    .thumb = state.thumb,
                    .position = state.position,
                    .maximum = state.maximum,
                    .minimum = state.minimum,
                    .panel = state.panel,
                    .vertical = state.vertical,
                    .jump = state.jump,
                    .hover = state.hover,
                    .imageMode = state.imageMode,
                    .spanStart = state.spanStart,
                    .spanLength = state.spanLength,
                    .thumbEdgeColor = state.thumbEdgeColor,
                    .trackTint = state.trackTint,
                    .filledColor = state.filledColor,
                    .spanColor = spanColor,
                    .trackThickness = trackThickness,
                    .filledThickness = filledThickness,
                    .thumbDiameter = thumbDiameter,
                    .hoverThumbDiameter = hoverThumbDiameter,
                    .endMargin = endMargin,
                    .trackPainter = &trackPainter,
                    .thumbPainter = &thumbPainter,
                    .filledPainter = &filledPainter,
                    .spanPainter = &spanPainter};
}

void Slider::DrawContent(GdipCanvas& canvas) {
  if (!canvas.GetGraphics()) return;
  Gdiplus::DllExports::GdipSetTextRenderingHint(canvas.GetGraphics(), Gdiplus::TextRenderingHintAntiAliasGridFit);
  SetDrawHookInfo(state.position, state.maximum, state.minimum, 0, "当前位置|最大位置|最小位置");
  DrawSliderParts(canvas, 0, 0, Look());
  SetDrawHookInfo(0, 0, 0, 0, "");
}
