// The switch face of the check box: a pill track in the state's colour with a round knob at
// one end and the state's caption beside it, or one whole image per state. It does not
// animate and looks the same under the pointer.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/drawing/string_formats.h"
#include "ui/value_controls/check_box.h"

namespace flat = Gdiplus::DllExports;

namespace {

constexpr COLORREF kDisabledTrack = 0x808080;
constexpr COLORREF kRingBlue = 0xFF8800;  // RGB(0, 136, 255)

Gdiplus::ARGB Argb(COLORREF color, int alpha) { return ColorToArgb(color, static_cast<uint8_t>(alpha)); }

void Fill(GdipCanvas& canvas, Gdiplus::GpPath* path, Gdiplus::ARGB color) {
  if (const OwnedGdipBrush brush = NewSolidBrush(color)) canvas.FillPath(brush.get(), path);
}

void Ellipse(Gdiplus::GpPath* path, float x, float y, float w, float h) {
  flat::GdipResetPath(path);
  flat::GdipAddPathEllipse(path, x, y, w, h);
}

}  // namespace

void CheckBox::SetSwitchStyle(const SwitchStyle& style) {
  if (style.onText) state.onText = *style.onText;
  if (style.offText) state.offText = *style.offText;
  if (style.onColor) state.onColor = *style.onColor;
  if (style.offColor) state.offColor = *style.offColor;
  if (style.knobColor) state.knobColor = *style.knobColor;
  if (style.onImage) state.onImage = *style.onImage;
  if (style.offImage) state.offImage = *style.offImage;
}

void CheckBox::DrawSwitch(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  flat::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
  flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQuality);
  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  const bool checked = IsChecked();

  if (!IsNoImage(state.onImage) && !IsNoImage(state.offImage)) {
    if (Gdiplus::GpImage* image = stateImages[0].Decode(checked ? state.onImage : state.offImage))
      canvas.DrawImageAt(image, 0, 0);
    return;
  }

  const RECT& trackRect = state.trackRect;
  const float l = static_cast<float>(trackRect.left), top = static_cast<float>(trackRect.top);
  const float w = static_cast<float>(trackRect.right - trackRect.left), h = static_cast<float>(trackRect.bottom - trackRect.top);
  Gdiplus::GpPath* made = nullptr;
  if (flat::GdipCreatePath(Gdiplus::FillModeAlternate, &made) != Gdiplus::Ok) return;
  const OwnedGdipPath path(made);
  AddPillPath(path.get(), l, top, w, h);
  Fill(canvas, path.get(), Argb(0xFFFFFF, 200));
  const COLORREF track = Disabled() != 0 ? kDisabledTrack : checked ? state.onColor : state.offColor;
  Fill(canvas, path.get(), Argb(track, 200));
  {
    const Gdiplus::PointF from(l, top), to(l, static_cast<float>(trackRect.bottom));
    Gdiplus::GpLineGradient* gradient = nullptr;
    if (flat::GdipCreateLineBrush(&from, &to, Argb(0, 50), Argb(0xFFFFFF, 50), Gdiplus::WrapModeTile, &gradient) ==
        Gdiplus::Ok) {
      const OwnedGdipBrush owned(gradient);
      canvas.FillPath(gradient, path.get());
    }
  }
  Gdiplus::GpPen* madePen = nullptr;
  if (flat::GdipCreatePen1(Argb(0, 130), 1, Gdiplus::UnitWorld, &madePen) != Gdiplus::Ok) return;
  const OwnedGdipPen pen(madePen);
  canvas.DrawPath(pen.get(), path.get());
  flat::GdipResetPath(path.get());
  AddPillPath(path.get(), l + 1, top + 1, w - 2, h - 2);
  flat::GdipSetPenColor(pen.get(), Argb(0xFFFFFF, 80));
  canvas.DrawPath(pen.get(), path.get());

  const RECT& knob = state.knobRect;
  const float kl = static_cast<float>(knob.left), kt = static_cast<float>(knob.top);
  const float kw = static_cast<float>(knob.right - knob.left), kh = static_cast<float>(knob.bottom - knob.top);
  Ellipse(path.get(), kl + 3, kt + 3, kw - 6, kh - 6);
  Fill(canvas, path.get(), Argb(0xFFFFFF, 254));
  Fill(canvas, path.get(), Argb(state.knobColor, 200));
  Gdiplus::GpPathGradient* shade = nullptr;
  if (flat::GdipCreatePathGradientFromPath(path.get(), &shade) == Gdiplus::Ok) {
    const OwnedGdipBrush owned(shade);
    flat::GdipSetPathGradientCenterColor(shade, checked ? Argb(0xFFFFFF, 220) : Argb(0, 20));
    Gdiplus::ARGB surround = checked ? Argb(0, 80) : Argb(0xFFFFFF, 220);
    INT count = 1;
    flat::GdipSetPathGradientSurroundColorsWithCount(shade, &surround, &count);
    flat::GdipSetPathGradientLinearBlend(shade, 1.0f, 1.0f);
    flat::GdipSetPathGradientFocusScales(shade, 0.6f, 0.6f);
    canvas.FillPath(shade, path.get());
  }
  auto ring = [&](float inset, Gdiplus::ARGB color) {
    Ellipse(path.get(), kl + inset, kt + inset, kw - 2 * inset, kh - 2 * inset);
    flat::GdipSetPenColor(pen.get(), color);
    canvas.DrawPath(pen.get(), path.get());
  };
  if (checked) {
    ring(3, Argb(0xFFFFFF, 50));
    ring(1, Argb(kRingBlue, 80));
  }
  ring(2, Argb(kRingBlue, 80));
  ring(3, Argb(0, 180));
  ring(4, Argb(kRingBlue, 80));

  const FontRecord font = GetFont();
  const std::string& text = checked ? state.onText : state.offText;
  if (text.empty()) return;
  const Gdiplus::RectF layout = checked ? Gdiplus::RectF(static_cast<float>(knob.right), top + 1, w - kw, h)
                                        : Gdiplus::RectF(l, top + 1, static_cast<float>(width) - kw, h);
  const OwnedGdipStringFormat format = NewTypographicFormat();
  if (!format)
    return;
  flat::GdipSetStringFormatAlign(format.get(), Gdiplus::StringAlignmentCenter);
  flat::GdipSetStringFormatLineAlign(format.get(), Gdiplus::StringAlignmentCenter);
  if (font.glowOn) {
    GlowTextOptions options;
    options.blur = font.glowRadius;
    options.fontName = font.name;
    options.fontStyle = font.style;
    options.fontSize = static_cast<float>(font.size);
    options.format = format.get();
    options.useFormat = true;
    DrawGlowText(canvas, text, layout, font.colour, font.glowColour, options);
    return;
  }
  const OwnedGdipFont gdipFont = CreateGdipFont(font.name, static_cast<float>(font.size), font.style);
  const OwnedGdipBrush brush = NewSolidBrush(Argb(font.colour, 254));
  if (gdipFont && brush) canvas.DrawString(text, gdipFont.get(), brush.get(), layout, format.get());
}
