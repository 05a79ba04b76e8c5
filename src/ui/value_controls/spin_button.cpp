#include "ui/value_controls/spin_button.h"

#include <cmath>
#include <utility>

#include "ui/core/private_messages.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/centred_image.h"
#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_owners.h"

using namespace Gdiplus::DllExports;

namespace {

constexpr uint8_t kUnderlayAlpha = 180;
constexpr uint8_t kOutlineAlpha = 80;

int Nearest(double value) { return TruncateToInt(std::floor(value + 0.5)); }

struct GradientAlphas {
  uint8_t start, end;
};

// Darker towards the far end at rest, lighter while hovered, reversed while pressed.
GradientAlphas AlphasFor(bool pressedHere, bool hoveredHere) {
  if (pressedHere) return {180, 100};
  if (hoveredHere) return {50, 100};
  return {100, 180};
}

// Which arrow a part shows and where: the filled style centres it in its part, the
// arrows-only style sets it next to the gap.
struct ArrowChoice {
  bool dropArrow;  // else the small triangle
  Gdiplus::RotateFlipType turn;
  bool centredDraw;
};

ArrowChoice ChooseArrow(bool stacked, bool second, bool filled) {
  using enum Gdiplus::RotateFlipType;
  if (stacked) {
    if (filled) return {false, second ? RotateNoneFlipNone : Rotate180FlipNone, false};
    return {true, second ? Rotate90FlipNone : Rotate270FlipNone, true};
  }
  if (filled) return {false, second ? Rotate270FlipNone : Rotate90FlipNone, false};
  return {false, second ? RotateNoneFlipNone : Rotate180FlipNone, true};
}

POINT ArrowOrigin(bool stacked, bool second, bool filled, const RECT& part, int iw, int ih) {
  const double left = part.left, top = part.top, right = part.right, bottom = part.bottom;
  if (stacked) {
    if (!second) {
      const int x = Nearest((right - iw) / 2) - 1;
      return filled ? POINT{x, Nearest((bottom - ih) / 2) - 1} : POINT{x, TruncateToInt(bottom - ih - 1)};
    }
    const int x = Nearest((right - left - iw) / 2) - 1;
    return filled ? POINT{x, TruncateToInt(top + Nearest((bottom - top - ih) / 2))} : POINT{x, TruncateToInt(top + 1)};
  }
  const int y = Nearest((bottom - ih) / 2);
  if (!second) return filled ? POINT{Nearest((right - iw) / 2), y} : POINT{TruncateToInt(right - iw - 1), y};
  return filled ? POINT{TruncateToInt(left + Nearest((right - left - iw) / 2)), y} : POINT{TruncateToInt(left + 1), y};
}

}  // namespace

SpinButton::~SpinButton() { StopRepeat(); }

int SpinButton::Create(HWND host, const SpinButtonCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  // Stored also when the host refuses.
  state.stacked = options.stacked;
  state.accentColor = options.accentColor;
  gap = 2;
  if (RegistryIndexOf(host) < 1) return 0;
  // The parts are in place before the creation's first paint.
  const ControlPlacement place = options.place.WithDefaultSize(60, 25);
  LayoutFor(*place.width, *place.height);
  const int index = UiControl::Create(host, {.place = place,
                                             .caption = "",
                                             .backColor = kNoBackColor,
                                             .backAlpha = 0,
                                             .focusable = true,
                                             .visible = options.visible,
                                             .disabled = false,
                                             .style = nullptr,
                                             .kind = kKindSpinButton});
  if (index >= 1) Layout();
  return index;
}

int SpinButton::Style(std::optional<int> value) {
  if (value) {
    style = *value;
    Redraw();
  }
  return style;
}

int SpinButton::Gap(std::optional<int> value) {
  if (value) gap = *value;
  return gap;
}

void SpinButton::Layout() { LayoutFor(width, height); }

void SpinButton::LayoutFor(int w, int h) {
  const double half = gap / 2.0;
  if (state.stacked) {
    const double middle = h / 2.0 - 1;
    int secondTop = TruncateToInt(middle + half);
    int firstBottom = TruncateToInt(middle - half);
    if (partSize != 0) {
      secondTop = h - partSize;
      firstBottom = partSize;
    }
    firstPart = RECT{0, 0, w, firstBottom};
    secondPart = RECT{0, secondTop, w, h};
  } else {
    const double middle = w / 2.0 - 1;
    firstPart = RECT{0, 0, TruncateToInt(middle - half), h};
    secondPart = RECT{TruncateToInt(middle + half), 0, w, h};
  }
}

int SpinButton::HitTest(int x, int y) const {
  const int spinX = x - formX, spinY = y - formY;
  const auto inside = [&](const RECT& part) {
    return spinX >= part.left && spinX <= part.right && spinY >= part.top && spinY <= part.bottom;
  };
  if (inside(firstPart)) return 1;
  if (inside(secondPart)) return 2;
  return 0;
}

void SpinButton::Reset() {
  StopRepeat();
  state = {};
}

void SpinButton::EndInteraction() {
  StopRepeat();
  state.hover = false;
  state.pressed = false;
  state.hotPart = 0;
}

void SpinButton::Step() {
  if (!state.stepRoutine || state.hotPart <= 0) return;
  // A copy: the routine may replace itself, or the control may go, while it runs.
  const UserRoutine call = state.stepRoutine;
  const intptr_t step = state.hotPart == 1 ? -1 : 1;
  CallRoutineWithArgs(call, {reinterpret_cast<intptr_t>(hostWindow), componentIndex, step});
}

void SpinButton::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (state.repeat.IsTick(timerId)) Step();
}

int SpinButton::Disabled(std::optional<int> value) {
  if (value && *value != 0) EndInteraction();
  return UiControl::Disabled(value);
}

void SpinButton::OnVisibilityChanged(bool shown) {
  if (!shown) EndInteraction();
}

std::optional<intptr_t> SpinButton::HandleMessage(HWND, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: Reset(); break;
    case WM_SIZE: Layout(); break;
    case WM_MOUSEMOVE:
      if (const int part = HitTest(MouseX(lParam), MouseY(lParam)); part != state.hotPart) {
        state.hotPart = part;
        Redraw();
      }
      break;
    case WM_MOUSEHOVER:
      state.hover = true;
      Redraw();
      break;
    case WM_MOUSELEAVE:
      EndInteraction();
      Redraw();
      break;
    case WM_LBUTTONDOWN:
      // The part under the press counts even when no move came before it.
      state.hotPart = HitTest(MouseX(lParam), MouseY(lParam));
      state.pressed = true;
      Redraw();
      state.repeat.Start(*this, kSpinRepeatInterval);
      Step();
      break;
    case WM_LBUTTONUP:
      state.pressed = false;
      Redraw();
      StopRepeat();
      break;
    default: break;
  }
  return std::nullopt;
}

void SpinButton::DrawContent(GdipCanvas& canvas) {
  if (!canvas.GetGraphics()) return;
  // The draw hook gets no value names from this control.
  SetDrawHookInfo(0, 0, 0, 0, "");
  DrawPart(canvas, 1);
  DrawPart(canvas, 2);
}

void SpinButton::DrawPart(GdipCanvas& canvas, int part) {
  const bool second = part == 2;
  const RECT& r = second ? secondPart : firstPart;
  const bool filled = style == kSpinFilled;
  const bool hotHere = state.hotPart == part;
  const float left = static_cast<float>(r.left), top = static_cast<float>(r.top);
  const float partWidth = static_cast<float>(r.right - r.left), partHeight = static_cast<float>(r.bottom - r.top);
  if (filled) {
    if (const OwnedGdipBrush underlay = NewSolidBrush(ColorToArgb(RGB(255, 255, 255), kUnderlayAlpha)))
      canvas.FillRectangle(underlay.get(), left, top, partWidth, partHeight);
    const GradientAlphas alphas = AlphasFor(state.pressed && hotHere, state.hover && hotHere);
    const Gdiplus::PointF from(left, top);
    const Gdiplus::PointF to = state.stacked ? Gdiplus::PointF(left, static_cast<float>(r.bottom))
                                       : Gdiplus::PointF(static_cast<float>(r.right), top);
    Gdiplus::GpLineGradient* gradient = nullptr;
    // A part of no length has no gradient: GDI+ refuses it and the underlay stays alone.
    const COLORREF accent = state.accentColor;
    if (GdipCreateLineBrush(&from, &to, ColorToArgb(accent, alphas.start), ColorToArgb(accent, alphas.end),
                            Gdiplus::WrapModeTile, &gradient) == Gdiplus::Ok) {
      const OwnedGdipBrush owned(gradient);
      canvas.FillRectangle(gradient, left, top, partWidth, partHeight);
    }
    Gdiplus::GpPen* pen = nullptr;
    if (GdipCreatePen1(ColorToArgb(RGB(0, 0, 0), kOutlineAlpha), 1, Gdiplus::UnitPixel, &pen) == Gdiplus::Ok) {
      const OwnedGdipPen owned(pen);
      canvas.DrawRectangle(pen, left, top, partWidth - 1, partHeight - 1);
    }
  }

  const ArrowChoice choice = ChooseArrow(state.stacked, second, filled);
  Gdiplus::GpImage* arrow = arrows[second ? 1 : 0].Decode(choice.dropArrow ? ArrowRightImage : ArrowDownImage, choice.turn);
  if (!arrow) return;
  UINT iw = 0, ih = 0;
  GdipGetImageWidth(arrow, &iw);
  GdipGetImageHeight(arrow, &ih);
  const POINT at = ArrowOrigin(state.stacked, second, filled, r, static_cast<int>(iw), static_cast<int>(ih));
  const float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
  const float w = static_cast<float>(iw), h = static_cast<float>(ih);
  if (choice.centredDraw)
    DrawImageCentred(canvas, arrow, x, y, w, h, state.hover && hotHere);
  else
    canvas.DrawImageSized(arrow, x, y, w, h);
}
