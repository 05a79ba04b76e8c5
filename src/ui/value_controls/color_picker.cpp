// The colour picker: its layout, hit test, paint, and the colour dialog behind a seam.

#include "ui/value_controls/color_picker.h"

#include <random>
#include <utility>

#include "ui/core/component_registry.h"
#include "ui/core/input_helpers.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/centred_image.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/rounded_rect_path.h"

namespace flat = Gdiplus::DllExports;

namespace {

constexpr int kDropWidth = 16;

ColorDialogFunction& DialogSeam() {
  static ColorDialogFunction seam;
  return seam;
}

BOOL RunColorDialog(CHOOSECOLORA& dialog) {
  if (const ColorDialogFunction& seam = DialogSeam()) return seam(dialog);
  return ::ChooseColorA(&dialog);
}

// The dialog's custom colours are drawn anew at every opening.
COLORREF RandomColor() {
  static std::mt19937 generator(GetTickCount());
  std::uniform_int_distribution<int> channel(0, 255);
  const int red = channel(generator);
  const int green = channel(generator);
  const int blue = channel(generator);
  return RGB(red, green, blue);
}

bool Contains(const RECT& r, int x, int y) { return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom; }

}  // namespace

void SetColorDialogForTesting(ColorDialogFunction dialog) { DialogSeam() = std::move(dialog); }

int ColorPicker::Create(HWND host, const ColorPickerCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  openOnClick = true;
  popupOffset = options.popupOffset;
  state.dropWidth = kDropWidth;
  const bool painted = options.framePainter && options.framePainter->IsConfigured();
  state.borderWidth = painted ? options.framePainter->GetBorderWidth() : (options.frame ? 2 : 0);
  state.borderColor = options.borderColor;
  customColors.fill(0xFFFFFF);
  state.color = options.color;
  SetHostWindow(host);
  const int index = UiControl::Create(host, {.place = options.place.WithDefaultSize(80, 25),
                                             .backColor = static_cast<int32_t>(options.backColor),
                                             .backAlpha = options.backAlpha,
                                             .focusable = true,
                                             .visible = true,
                                             .disabled = false,
                                             .style = options.framePainter,
                                             .kind = kKindColorPicker,
                                             .borderWidth = state.borderWidth,
                                             .cornerRadius = painted ? options.framePainter->GetCornerRadius() : 0});
  if (index < 1) return index;
  // The base's creation paint came before the size was known to lay out by.
  Layout();
  Paint(PaintReason::Redraw);
  return index;
}

void ColorPicker::Layout() {
  const int border = state.borderWidth, dropWidth = state.dropWidth;
  state.swatch = RECT{border + 1, border + 1, width - border - 1 - dropWidth - 2, height - border - 1};
  state.drop = RECT{width - border - 1 - dropWidth, state.swatch.top, width - border - 1, state.swatch.bottom};
}

int ColorPicker::HitTest(int x, int y) const {
  if (Contains(state.drop, x, y)) return kPickerDrop;
  if (Contains(state.swatch, x, y)) return kPickerSwatch;
  return kPickerOutside;
}

COLORREF ColorPicker::Color(std::optional<COLORREF> color) {
  if (color) {
    state.color = *color;
    Paint(PaintReason::Redraw);
  }
  return state.color;
}

bool ColorPicker::OpenOnClick(std::optional<bool> open) {
  if (open) openOnClick = *open;
  return openOnClick;
}

COLORREF ColorPicker::PickColor() {
  ChooseColor();
  return state.color;
}

void ColorPicker::ChooseColor() {
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hostWindow;
  dialog.Flags = CC_RGBINIT;
  dialog.rgbResult = state.color;
  for (COLORREF& custom : customColors) custom = RandomColor();
  CHOOSECOLORA asked = dialog;
  asked.lpCustColors = customColors.data();
  const BOOL chosen = RunColorDialog(asked);
  // The record keeps no pointer into this object's array beyond the call.
  asked.lpCustColors = nullptr;
  dialog = asked;
  if (!chosen) {
    if (const UserRoutine routine = cancelled) CallRoutineWithArgs(routine, {reinterpret_cast<intptr_t>(hostWindow)});
    return;
  }
  state.color = dialog.rgbResult;
  Paint(PaintReason::Redraw);
  if (const UserRoutine routine = state.colorChosen)
    CallRoutineWithArgs(routine, {reinterpret_cast<intptr_t>(hostWindow), componentIndex,
                                  static_cast<intptr_t>(state.color)});
}

intptr_t ColorPicker::CentreWindowOnShow(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_SHOWWINDOW || wParam == 0) return 0;
  RECT host{}, shown{};
  GetWindowRect(hostWindow, &host);
  GetWindowRect(window, &shown);
  const int x = popupOffset.x != 0
                    ? popupOffset.x
                    : host.left + ((host.right - host.left) - (shown.right - shown.left)) / 2;
  const int y = popupOffset.y != 0
                    ? popupOffset.y
                    : host.top + ((host.bottom - host.top) - (shown.bottom - shown.top)) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void ColorPicker::Reset() { state = {}; }

std::optional<intptr_t> ColorPicker::HandleMessage(HWND, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: Reset(); break;
    case WM_SIZE: Layout(); break;
    case WM_MOUSEMOVE: {
      const int part = HitTest(ToLocalX(MouseX(lParam)), ToLocalY(MouseY(lParam)));
      if (part != state.hoverPart) {
        state.hoverPart = part;
        Paint(PaintReason::Redraw);
      }
      break;
    }
    case WM_MOUSELEAVE:
      if (state.hoverPart == kPickerDrop) {
        state.hoverPart = kPickerSwatch;
        Paint(PaintReason::Redraw);
      }
      break;
    case WM_LBUTTONUP:
      if (openOnClick) ChooseColor();
      break;
    default: break;
  }
  return std::nullopt;
}

void ColorPicker::DrawContent(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  SetDrawHookInfo(0, 0, 0, 0, "");
  const int border = state.borderWidth;
  StatePainter frame;
  ApplyShadow(&frame);
  const bool painted = frame.IsConfigured();
  Gdiplus::GraphicsState saved = 0;
  flat::GdipSaveGraphics(graphics, &saved);
  if (painted) {
    Gdiplus::GpPath* path = nullptr;
    flat::GdipCreatePath(Gdiplus::FillModeAlternate, &path);
    const OwnedGdipPath clip(path);
    if (path && AddRoundedRectPath(path, border, border, width - 2 * border, height - 2 * border, frame.GetCornerRadius()) == Gdiplus::Ok)
      flat::GdipSetClipPath(graphics, path, Gdiplus::CombineModeIntersect);
  }
  UiControl::DrawContent(canvas);  // the background colour over the whole control
  flat::GdipRestoreGraphics(graphics, saved);

  if (painted) {
    frame.SetTargetRect(0, 0, width, height);
    if (Disabled() != 0)
      frame.PaintDisabled(canvas);
    else if (IsFocused())
      frame.PaintPressed(canvas);
    else
      frame.PaintNormal(canvas);
  } else if (border > 0) {
    Gdiplus::GpPen* pen = nullptr;
    if (flat::GdipCreatePen1(ColorToArgb(state.borderColor, 120), 1, Gdiplus::UnitPixel, &pen) == Gdiplus::Ok) {
      const OwnedGdipPen owned(pen);
      canvas.DrawRectangleI(pen, 0, 0, width - 1, height - 1);
      flat::GdipSetPenColor(pen, ColorToArgb(RGB(255, 255, 255), 100));
      canvas.DrawRectangleI(pen, 1, 1, width - 3, height - 3);
    }
  }

  const RECT& swatch = state.swatch;
  if (const OwnedGdipBrush brush = NewSolidBrush(ColorToArgb(state.color, 255)))
    canvas.FillRectangle(brush.get(), swatch.left, swatch.top, swatch.right - swatch.left, swatch.bottom - swatch.top);

  // The right-pointing drop arrow, turned to point down.
  if (Gdiplus::GpImage* image = arrow.Decode(ArrowRightImage, Gdiplus::Rotate90FlipNone)) {
    const RECT& drop = state.drop;
    DrawImageCentred(canvas, image, drop.left, drop.top, drop.right - drop.left, drop.bottom - drop.top,
                     state.hoverPart == kPickerDrop);
  }
}
