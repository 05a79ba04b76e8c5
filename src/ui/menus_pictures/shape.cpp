// The shape: its figure as a GDI+ path, filled, laid with its image, shadowed and outlined.

#include "ui/menus_pictures/shape.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/core/component_registry.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/drawing/smooth_figures.h"
#include "ui/menus_pictures/image_layout.h"
#include "ui/menus_pictures/smooth_ellipse.h"

namespace flat = Gdiplus::DllExports;

namespace {

constexpr int kDefaultBorderAlpha = 250;

Gdiplus::ARGB Argb(COLORREF color, int alpha) { return ColorToArgb(color, static_cast<uint8_t>(alpha)); }

bool IsLine(int kind) { return kind == kShapeHorizontalLine || kind == kShapeVerticalLine; }

// The figure of the kind inset by `inset` from the top-left corner, with the size w x h
// for the closed figures; lines run along the top or left edge `inset` in.
void AddFigure(Gdiplus::GpPath* path, int kind, float inset, float w, float h, float lineLength, float radius) {
  switch (kind) {
    case kShapeRectangle: flat::GdipAddPathRectangle(path, inset, inset, w, h); break;
    case kShapeRoundedRectangle: AddRoundedRectPath(path, inset, inset, w, h, radius); break;
    case kShapeEllipse: flat::GdipAddPathEllipse(path, inset, inset, w, h); break;
    case kShapeHorizontalLine: flat::GdipAddPathLine(path, 0, inset, lineLength, inset); break;
    case kShapeVerticalLine: flat::GdipAddPathLine(path, inset, 0, inset, lineLength); break;
    default: break;
  }
}

Gdiplus::DashStyle DashOf(int style) {
  switch (style) {
    case kShapeDashed: return Gdiplus::DashStyleDash;
    case kShapeDotted: return Gdiplus::DashStyleDot;
    case kShapeDashDot: return Gdiplus::DashStyleDashDot;
    case kShapeDashDotDot: return Gdiplus::DashStyleDashDotDot;
    default: return Gdiplus::DashStyleSolid;
  }
}

// The gradient over the control's size, none for an unknown direction.
OwnedGdipBrush MakeGradient(const ShapeGradient& g, float w, float h) {
  const Gdiplus::ARGB first = Argb(g.color1, g.alpha1), second = Argb(g.color2, g.alpha2);
  const bool down = g.direction == 1 || g.direction == 2 || g.direction == 6;
  if (g.direction < 1 || g.direction > 6) return nullptr;
  const Gdiplus::PointF from(0, 0), to = down ? Gdiplus::PointF(0, h) : Gdiplus::PointF(w, 0);
  const bool reversed = g.direction == 2 || g.direction == 4;
  Gdiplus::GpLineGradient* brush = nullptr;
  if (flat::GdipCreateLineBrush(&from, &to, reversed ? second : first, reversed ? first : second,
                                Gdiplus::WrapModeTile, &brush) != Gdiplus::Ok)
    return nullptr;
  // Out to the middle and back.
  if (g.direction == 5 || g.direction == 6) flat::GdipSetLineLinearBlend(brush, 0.5f, 0.5f);
  return OwnedGdipBrush(brush);
}

OwnedGdipPen MakePen(Gdiplus::ARGB color, float width) {
  Gdiplus::GpPen* pen = nullptr;
  flat::GdipCreatePen1(color, width, Gdiplus::UnitWorld, &pen);
  return OwnedGdipPen(pen);
}

OwnedGdipGraphics GraphicsOf(Gdiplus::GpImage* image) {
  Gdiplus::GpGraphics* graphics = nullptr;
  if (image) flat::GdipGetImageGraphicsContext(image, &graphics);
  return OwnedGdipGraphics(graphics);
}

// Four times the size each way: each pixel of the rim is the mean of sixteen.
constexpr int kSmoothScale = 4;

// Draws through `drawLarge` at kSmoothScale times the size and averages each block of pixels
// into one: the rim of a round figure comes out smooth also where GDI+ fills, strokes and
// scales without smoothing (Wine's does). False when a picture cannot be made.
template <typename DrawLarge>
bool DrawSupersampled(GdipCanvas& canvas, int width, int height, DrawLarge drawLarge) {
  constexpr int S = kSmoothScale;
  const OwnedGdipBitmap large = NewArgbBitmap(width * S, height * S);
  Gdiplus::GpBitmap* made = nullptr;
  if (!large || flat::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &made) != Gdiplus::Ok)
    return false;
  const OwnedGdipBitmap small(made);
  {
    const OwnedGdipGraphics graphics = GraphicsOf(large.get());
    if (!graphics) return false;
    flat::GdipSetSmoothingMode(graphics.get(), Gdiplus::SmoothingModeAntiAlias);
    flat::GdipScaleWorldTransform(graphics.get(), S, S, Gdiplus::MatrixOrderPrepend);
    drawLarge(graphics.get());
  }
  const Gdiplus::GpRect all{0, 0, width * S, height * S}, part{0, 0, width, height};
  Gdiplus::BitmapData from{}, to{};
  if (flat::GdipBitmapLockBits(large.get(), &all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &from) != Gdiplus::Ok)
    return false;
  if (flat::GdipBitmapLockBits(small.get(), &part, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &to) != Gdiplus::Ok) {
    flat::GdipBitmapUnlockBits(large.get(), &from);
    return false;
  }
  // Premultiplied, so that the mean of a colour and the clear ground is that colour, fainter.
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.Scan0) + static_cast<ptrdiff_t>(y) * to.Stride);
    for (int x = 0; x < width; ++x) {
      uint32_t sums[4] = {};
      for (int dy = 0; dy < S; ++dy) {
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from.Scan0) +
                                                           static_cast<ptrdiff_t>(y * S + dy) * from.Stride);
        for (int dx = 0; dx < S; ++dx) {
          const uint32_t pixel = in[x * S + dx];
          for (int c = 0; c < 4; ++c) sums[c] += (pixel >> (8 * c)) & 0xFF;
        }
      }
      uint32_t mean = 0;
      for (int c = 0; c < 4; ++c) mean |= ((sums[c] + S * S / 2) / (S * S)) << (8 * c);
      out[x] = mean;
    }
  }
  flat::GdipBitmapUnlockBits(small.get(), &to);
  flat::GdipBitmapUnlockBits(large.get(), &from);
  return canvas.DrawImageSized(small.get(), 0, 0, static_cast<float>(width), static_cast<float>(height));
}

// The plain ellipse painted pixel by pixel into a picture of the control's size, which goes
// onto the canvas as any image does. False when the picture cannot be made.
bool DrawSmoothEllipse(GdipCanvas& canvas, int width, int height, const SmoothEllipseLook& look) {
  if (width < 1 || height < 1) return false;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  const ptrdiff_t stride = static_cast<ptrdiff_t>(width) * 4;
  PaintSmoothEllipse(pixels.data(), stride, width, height, look);
  Gdiplus::GpBitmap* made = nullptr;
  if (flat::GdipCreateBitmapFromScan0(width, height, static_cast<INT>(stride), PixelFormat32bppPARGB,
                                      reinterpret_cast<BYTE*>(pixels.data()), &made) != Gdiplus::Ok)
    return false;
  const OwnedGdipBitmap picture(made);
  return canvas.DrawImageSized(picture.get(), 0, 0, static_cast<float>(width), static_cast<float>(height));
}

}  // namespace

int Shape::Create(HWND host, const ShapeCreateOptions& options) {
  if (componentIndex >= 1) return componentIndex;
  if (RegistryIndexOf(host) < 1) return 0;
  state.image = options.image;
  state.imageMode = options.imageMode;
  state.kind = options.kind;
  state.borderColor = options.borderColor;
  state.style = options.style;
  state.penWidth = options.penWidth;
  state.cornerRadius = options.cornerRadius;
  state.fillColor = options.fillColor;
  state.fillAlpha = options.fillAlpha;
  state.shadowColor = options.shadowColor;
  state.borderAlpha = options.borderAlpha > 0 ? options.borderAlpha : kDefaultBorderAlpha;
  state.shadowSize = options.style == kShapeShadowInside || options.style == kShapeShadowOutside ? kShapeShadowSize : 0;
  return UiControl::Create(host, {.place = options.place.WithDefaultSize(200, 160),
                                  .caption = "",
                                  .backColor = options.backColor,
                                  .backAlpha = options.backAlpha,
                                  .focusable = false,
                                  .visible = true,
                                  .disabled = false,
                                  .style = options.painter,
                                  .kind = kKindShape});
}

void Shape::SetBorderColor(int32_t color, int alpha, bool redraw) {
  state.borderColor = color;
  state.borderAlpha = alpha;
  if (redraw) Redraw();
}

void Shape::SetGradient(const ShapeGradient& gradient, bool redraw) {
  state.gradientOn = true;
  state.gradient = gradient;
  if (redraw) Redraw();
}

ByteSet Shape::Image(const std::optional<ByteSet>& bytes) {
  if (bytes) {
    state.image = *bytes;
    Redraw();
  }
  return state.image;
}

void Shape::Reset() {
  state = {};
  decoded.Clear();
  keptFigures.Clear();
}

std::optional<intptr_t> Shape::HandleMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_DESTROY) Reset();
  return std::nullopt;
}

bool Shape::DrawsNothing() {
  // No outline and nothing inside it: the figure only places the controls it holds.
  const State& shape = state;
  if (shape.style != kShapeNoOutline || shape.gradientOn || !shape.image.empty()) return false;
  if ((shape.fillColor >= 0 && shape.fillAlpha >= 1) || (BackColor() >= 0 && GetBackAlpha() >= 1)) return false;
  StatePainter painter;
  ApplyShadow(&painter);
  return !painter.IsConfigured();
}

void Shape::DrawContent(GdipCanvas& canvas) {
  if (!canvas.GetGraphics()) return;
  flat::GdipSetTextRenderingHint(canvas.GetGraphics(), Gdiplus::TextRenderingHintAntiAliasGridFit);
  SetDrawHookInfo(0, 0, 0, 0, "");
  Draw(canvas);
}

void Shape::Draw(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  const State& shape = state;
  if (!graphics || shape.style < 0 || shape.kind < 0 || shape.borderColor < 0 || shape.penWidth < 1) return;
  flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  StatePainter painter;
  ApplyShadow(&painter);
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const auto radius = static_cast<float>(shape.cornerRadius);
  const bool line = IsLine(shape.kind);
  Gdiplus::GpImage* image = decoded.Decode(shape.image);
  const int32_t backColor = BackColor();
  const int backAlpha = GetBackAlpha();
  OwnedGdipPath path = NewPath();
  if (!path) return;

  // The image and the back colour inside the figure, then the fill over them. The solid
  // fill needs a colour and an alpha; lines take neither fill.
  auto fillFigure = [&](bool imageOnlyWithFill) {
    const bool solid = shape.fillColor >= 0 && shape.fillAlpha >= 1 && !line;
    if (shape.gradientOn && !line) {
      const OwnedGdipBrush gradient = MakeGradient(shape.gradient, W, H);
      flat::GdipSetClipPath(graphics, path.get(), Gdiplus::CombineModeReplace);
      DrawBackgroundImage(canvas, {0, 0, W, H}, backColor, backAlpha, image, shape.imageMode, &painter);
      if (gradient) canvas.FillPath(gradient.get(), path.get());
      return;
    }
    flat::GdipSetClipPath(graphics, path.get(), Gdiplus::CombineModeReplace);
    if (imageOnlyWithFill && !solid) return;
    if (image || painter.IsConfigured()) {
      DrawBackgroundImage(canvas, {0, 0, W, H}, backColor, backAlpha, image, shape.imageMode, &painter);
    } else if (backColor >= 0 && backAlpha >= 1) {
      // A clip cuts whole pixels: a plain colour fills the figure itself, its edge smoothed
      // as the outline's is.
      flat::GdipResetClip(graphics);
      if (const OwnedGdipBrush brush = NewSolidBrush(Argb(static_cast<COLORREF>(backColor), backAlpha)))
        canvas.FillPath(brush.get(), path.get());
    }
    flat::GdipResetClip(graphics);
    if (solid) {
      if (const OwnedGdipBrush brush = NewSolidBrush(Argb(static_cast<COLORREF>(shape.fillColor), shape.fillAlpha)))
        canvas.FillPath(brush.get(), path.get());
    }
  };

  if (shape.style == kShapeDarkDoubleEdge || shape.style == kShapeLightDoubleEdge) {
    const bool dark = shape.style == kShapeDarkDoubleEdge;
    const float inner = shape.kind == kShapeEllipse ? 2 : 1;
    AddFigure(path.get(), shape.kind, 0, W - inner, H - inner, line && shape.kind == kShapeVerticalLine ? H : W, radius);
    fillFigure(true);
    flat::GdipResetClip(graphics);
    if (const OwnedGdipPen outer = MakePen(dark ? Argb(0, 80) : Argb(0xFFFFFF, 150), 2))
      canvas.DrawPath(outer.get(), path.get());
    flat::GdipResetPath(path.get());
    const float innerLess = shape.kind == kShapeEllipse ? 4 : 3;
    AddFigure(path.get(), shape.kind, 1, W - innerLess, H - innerLess, shape.kind == kShapeVerticalLine ? H : W,
              radius - 3);
    if (const OwnedGdipPen innerPen = MakePen(dark ? Argb(0xFFFFFF, 150) : Argb(0, 80), 1))
      canvas.DrawPath(innerPen.get(), path.get());
    return;
  }

  // A plain ellipse or rounded rectangle: its colours and outline smoothed as a whole.
  const bool plainStyle = shape.style != kShapeShadowInside && shape.style != kShapeShadowOutside;
  const bool plainLook = plainStyle && !image && !shape.gradientOn && !painter.IsConfigured();
  const bool solidPen = shape.style == kShapeNoOutline || DashOf(shape.style) == Gdiplus::DashStyleSolid;
  if (shape.kind == kShapeRoundedRectangle && plainLook && solidPen) {
    SmoothFigures figures;
    const RoundedFigure figure = RoundedFigure::Of(0, 0, W - 1, H - 1, radius);
    if (backColor >= 0 && backAlpha >= 1) figures.Fill(figure, Argb(static_cast<COLORREF>(backColor), backAlpha));
    if (shape.fillColor >= 0 && shape.fillAlpha >= 1)
      figures.Fill(figure, Argb(static_cast<COLORREF>(shape.fillColor), shape.fillAlpha));
    if (shape.style != kShapeNoOutline)
      figures.Outline(figure, Argb(static_cast<COLORREF>(shape.borderColor), shape.borderAlpha),
                      static_cast<float>(shape.penWidth));
    if (figures.Empty() || keptFigures.DrawOn(canvas, figures, RECT{0, 0, width, height})) return;
  }
  if (shape.kind == kShapeEllipse && plainLook) {
    if (solidPen) {
      SmoothEllipseLook look;
      if (backColor >= 0 && backAlpha >= 1) look.back = Argb(static_cast<COLORREF>(backColor), backAlpha);
      if (shape.fillColor >= 0 && shape.fillAlpha >= 1)
        look.fill = Argb(static_cast<COLORREF>(shape.fillColor), shape.fillAlpha);
      if (shape.style != kShapeNoOutline) {
        look.outline = Argb(static_cast<COLORREF>(shape.borderColor), shape.borderAlpha);
        look.penWidth = static_cast<float>(shape.penWidth);
      }
      if (DrawSmoothEllipse(canvas, width, height, look)) return;
    }
    // A dashed outline keeps the road through a picture drawn at four times the size.
    const bool drawn = DrawSupersampled(canvas, width, height, [&](Gdiplus::GpGraphics* large) {
      AddFigure(path.get(), shape.kind, 0, W - 1, H - 1, W, radius);
      if (backColor >= 0 && backAlpha >= 1)
        if (const OwnedGdipBrush brush = NewSolidBrush(Argb(static_cast<COLORREF>(backColor), backAlpha)))
          flat::GdipFillPath(large, brush.get(), path.get());
      if (shape.fillColor >= 0 && shape.fillAlpha >= 1)
        if (const OwnedGdipBrush brush = NewSolidBrush(Argb(static_cast<COLORREF>(shape.fillColor), shape.fillAlpha)))
          flat::GdipFillPath(large, brush.get(), path.get());
      if (shape.style == kShapeNoOutline) return;
      if (const OwnedGdipPen pen = MakePen(Argb(static_cast<COLORREF>(shape.borderColor), shape.borderAlpha),
                                           static_cast<float>(shape.penWidth))) {
        flat::GdipSetPenDashStyle(pen.get(), DashOf(shape.style));
        flat::GdipDrawPath(large, pen.get(), path.get());
      }
    });
    if (drawn) return;
    flat::GdipResetPath(path.get());
  }

  const float sh = static_cast<float>(shape.shadowSize);
  const float lineLength = shape.kind == kShapeVerticalLine ? H : W;
  const float closedLess = shape.kind == kShapeRectangle ? 0 : 1;  // the ellipse and rounded one keep a pixel free
  if (shape.style == kShapeShadowOutside)
    AddFigure(path.get(), shape.kind, line ? sh : sh, W - closedLess - 2 * sh, H - closedLess - 2 * sh, lineLength, radius);
  else if (shape.style == kShapeShadowInside)
    AddFigure(path.get(), shape.kind, line ? sh : 0, W - sh, H - sh, lineLength, radius);
  else
    AddFigure(path.get(), shape.kind, 0, W - 1, H - 1, lineLength, radius);
  fillFigure(false);
  flat::GdipResetClip(graphics);
  if (shape.style == kShapeShadowInside || shape.style == kShapeShadowOutside)
    DrawShapeShadow(canvas, path.get(), shape.shadowSize, shape.shadowColor, width, height, shape.style == kShapeShadowInside);
  flat::GdipResetClip(graphics);
  if (shape.style == kShapeNoOutline) return;
  if (const OwnedGdipPen pen =
          MakePen(Argb(static_cast<COLORREF>(shape.borderColor), shape.borderAlpha), static_cast<float>(shape.penWidth))) {
    flat::GdipSetPenDashStyle(pen.get(), DashOf(shape.style));
    canvas.DrawPath(pen.get(), path.get());
  }
}

void DrawShapeShadow(GdipCanvas& canvas, Gdiplus::GpPath* path, int blur, COLORREF color, int W, int H, bool inside) {
  Gdiplus::GpGraphics* target = canvas.GetGraphics();
  if (!target || !path || blur < 1 || W < 1 || H < 1) return;
  const int w = W / blur, h = H / blur;
  const OwnedGdipBitmap outline = NewArgbBitmap(W, H);
  const OwnedGdipBitmap shrunk = NewArgbBitmap(w, h);
  const OwnedGdipBitmap blurred = NewArgbBitmap(W, H);
  if (!outline || !shrunk || !blurred) return;
  const float fw = static_cast<float>(W), fh = static_cast<float>(H);
  {
    const OwnedGdipGraphics graphics = GraphicsOf(outline.get());
    if (!graphics) return;
    flat::GdipSetInterpolationMode(graphics.get(), Gdiplus::InterpolationModeHighQualityBicubic);
    flat::GdipSetSmoothingMode(graphics.get(), Gdiplus::SmoothingModeAntiAlias);
    if (const OwnedGdipPen pen = MakePen(Argb(color, 254), 1)) flat::GdipDrawPath(graphics.get(), pen.get(), path);
  }
  {
    const OwnedGdipGraphics graphics = GraphicsOf(shrunk.get());
    if (!graphics) return;
    flat::GdipSetInterpolationMode(graphics.get(), Gdiplus::InterpolationModeHighQualityBicubic);
    flat::GdipSetSmoothingMode(graphics.get(), Gdiplus::SmoothingModeAntiAlias);
    // Twice, so that the thin outline carries some weight into the blur.
    for (int pass = 0; pass < 2; ++pass)
      flat::GdipDrawImageRect(graphics.get(), outline.get(), 0, 0, static_cast<float>(w), static_cast<float>(h));
  }
  {
    const OwnedGdipGraphics graphics = GraphicsOf(blurred.get());
    if (!graphics) return;
    flat::GdipSetInterpolationMode(graphics.get(), Gdiplus::InterpolationModeHighQuality);
    flat::GdipSetCompositingQuality(graphics.get(), Gdiplus::CompositingQualityGammaCorrected);
    flat::GdipDrawImageRect(graphics.get(), shrunk.get(), 0, 0, fw, fh);
  }
  flat::GdipSetClipPath(target, path, inside ? Gdiplus::CombineModeReplace : Gdiplus::CombineModeExclude);
  canvas.DrawImageSized(blurred.get(), 0, 0, fw, fh);
  flat::GdipResetClip(target);
}
