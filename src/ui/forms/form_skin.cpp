#include "ui/forms/form_skin.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/core/component_registry.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/forms/form_background.h"
#include "ui/forms/skin_form.h"

namespace {

namespace flat = Gdiplus::DllExports;

struct ImagePlace {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where a whole image of iw x ih lands in the W x H area by the image mode; modes other than
// 1 to 3 place it like mode 0. The centred mode ignores the margin.
ImagePlace PlaceImage(int mode, int areaWidth, int areaHeight, int iw, int ih, int mx, int my) {
  switch (mode) {
    case 1:
      return {areaWidth - iw - mx, my, iw, ih};
    case 2:
      return {(areaWidth - iw) / 2, (areaHeight - ih) / 2, iw, ih};
    case 3:
      return {mx, my, areaWidth - 2 * mx, areaHeight - 2 * my};
    default:
      return {mx, my, iw, ih};
  }
}

uint8_t ClampAlpha(int alpha) { return static_cast<uint8_t>(std::clamp(alpha, 0, 255)); }

// The border lines' shape: rounded on whole pixels, or a plain rectangle.
void AddBorderShape(Gdiplus::GpPath* path, bool rounded, float x, float y, float width, float height, int radius) {
  flat::GdipResetPath(path);
  if (rounded)
    AddRoundedRectPathI(path, x, y, width, height, radius);
  else
    flat::GdipAddPathRectangle(path, x, y, width, height);
}

// GDI reads and writes the canvas's DC next: what GDI+ has drawn must be there first.
void FlushCanvas(const GdipCanvas& canvas) {
  if (canvas.GetGraphics()) flat::GdipFlush(canvas.GetGraphics(), Gdiplus::FlushIntentionSync);
  GdiFlush();
}

// Every layer in list order onto the target. Painter layers go through one scratch surface that
// is not cleared between them, so a later layer with transparent parts can carry an earlier one.
void DrawImageLayers(std::vector<ImageLayer>& layers, HWND window, HDC target, int areaWidth, int areaHeight) {
  if (layers.empty() || !target) return;
  MemoryDc scratch = CreateMemoryDc(BuildRect(0, 0, areaWidth, areaHeight));
  GdipCanvas canvas;
  if (scratch) canvas.FromHdc(scratch.Dc(), nullptr, 0, window);
  for (ImageLayer& layer : layers) {
    if (layer.kind == 1) {
      if (!layer.sourceDc) continue;
      AlphaBlendPerPixel(target, layer.x, layer.y, layer.width, layer.height, layer.sourceDc, 0, 0,
                         std::min(layer.width, layer.sourceWidth), std::min(layer.height, layer.sourceHeight),
                         layer.alpha);
    } else if (layer.kind == 0 && canvas.GetGraphics()) {
      layer.painter.SetTargetRect(layer.x, layer.y, layer.width, layer.height);
      layer.painter.PaintNormal(canvas);
      FlushCanvas(canvas);
      AlphaBlendPerPixel(target, layer.x, layer.y, layer.width, layer.height, scratch.Dc(), layer.x, layer.y,
                         layer.width, layer.height, layer.alpha);
    }
  }
  canvas.Release();
  DeleteDcIfAny(scratch);
}

// Fills the whole picture of the canvas with the colour, straight into its pixels: a plain
// colour needs none of the path, region and scratch pictures GDI+ takes for it. An opaque
// colour replaces what is there; another one only goes onto a clear picture, where it stays
// itself, premultiplied. False where GDI+ must draw it: a draw hook sees every fill.
bool FillWholePicture(const GdipCanvas& canvas, const MemoryDc& picture, int width, int height, ArgbColor colour,
                      bool pictureClear) {
  if (!picture.Bits() || canvas.GetGivenDc() != picture.Dc() || picture.Width() != width || picture.Height() != height)
    return false;
  if (canvas.HasDrawHook(canvas.GetRegistryIndex(), canvas.GetComponentIndex())) return false;
  const uint32_t alpha = colour >> 24;
  if (alpha != 255 && !pictureClear) return false;
  auto premultiplied = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
  const uint32_t pixel = alpha << 24 | premultiplied(colour >> 16 & 0xFF) << 16 | premultiplied(colour >> 8 & 0xFF) << 8 |
                         premultiplied(colour & 0xFF);
  FlushCanvas(canvas);
  std::fill_n(picture.Bits(), static_cast<size_t>(width) * static_cast<size_t>(height), pixel);
  return true;
}

}  // namespace

bool FormBackground::GroundCanStayAtFullAlpha(bool shadowOn) const {
  if (!kept_.keepGroundAtFullAlpha || !form_.IsLayered() || form_.IsEmbedded()) return false;
  if (static_cast<int>(state_.color) < 0 || !state_.imageBytes.empty() || !state_.layers.empty() || shadowOn)
    return false;
  // Lines, caption, icon and hook are drawn over the ground at their own alpha: scaling them
  // with it afterwards would change them.
  const FormFrame::Kept& lines = form_.Frame().kept();
  if (form_.Frame().state().rounded && (lines.alpha != 0 || lines.innerAlpha != 0)) return false;
  const FormCaption::State& caption = form_.Caption().state();
  if (caption.shown || !caption.iconBytes.empty()) return false;
  if (form_.GetDrawHook() && !form_.GetDrawHookEnabled()) return false;
  // Embedded windows that draw the form's cache behind them read it as it is.
  const RegistryEntry* entry = RegistryEntryOf(form_.WindowHandle());
  return !entry || entry->embeddedWindows.empty();
}

bool FormBackground::TakePlainGround() {
  const bool plain = !form_.Frame().state().rounded && !form_.GetDrawHook() && GroundCanStayAtFullAlpha(form_.ApplyShadow());
  if (plain) state_.groundAtFullAlpha = true;
  return plain;
}

void FormBackground::PaintSkin(GdipCanvas& canvas) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  HDC cache = form_.Painting().GetBackgroundCacheDC();
  if (!graphics || !cache) return;
  const bool layered = form_.IsLayered();
  const bool maximized = form_.IsMaximized();
  HWND window = form_.WindowHandle();
  const FormFrame::State& border = form_.Frame().state();
  const FormFrame::Kept& borderLook = form_.Frame().kept();
  State& background = state_;

  RECT area{};
  if (window) GetClientRect(window, &area);
  const FormPlacement& placement = form_.Placement();
  if (placement.WindowWidth() != 0 && placement.WindowHeight() != 0) {
    area.right = placement.WindowWidth();
    area.bottom = placement.WindowHeight();
  }
  const int areaWidth = area.right, areaHeight = area.bottom;
  const auto fw = static_cast<float>(areaWidth), fh = static_cast<float>(areaHeight);

  SelectClipRgn(cache, nullptr);
  flat::GdipResetClip(graphics);

  StatePainter shadowStyle;
  const bool shadowOn = form_.ApplyShadow(&shadowStyle);
  state_.groundAtFullAlpha = GroundCanStayAtFullAlpha(shadowOn);
  const int groundAlpha = state_.groundAtFullAlpha ? 255 : background.alpha;

  // The visible body of the form; whether it is the whole picture.
  OwnedGdipPath outline = NewPath();
  bool wholeArea = false;
  if (shadowOn) {
    shadowStyle.SetTargetRect(0, 0, areaWidth, areaHeight);
    const int cornerRadius = shadowStyle.GetCornerRadius(), borderWidth = shadowStyle.GetBorderWidth();
    if (layered && maximized) {
      AddRoundedRectPathI(outline.get(), -1, -1, fw + 1, fh + 1, cornerRadius);
    } else if (layered) {
      // The band of width borderWidth - 1 around it is left to the shadow.
      AddRoundedRectPathI(outline.get(), static_cast<float>(borderWidth - 1), static_cast<float>(borderWidth - 1),
                          static_cast<float>(areaWidth - 2 * borderWidth + 1), static_cast<float>(areaHeight - 2 * borderWidth + 1), cornerRadius);
    } else {
      flat::GdipAddPathRectangle(outline.get(), 0, 0, fw, fh);
    }
    flat::GdipSetClipPath(graphics, outline.get(), Gdiplus::CombineModeReplace);
  } else if (!border.rounded || !layered) {
    flat::GdipAddPathRectangle(outline.get(), 0, 0, fw, fh);
    wholeArea = true;
  } else {
    const float k = maximized ? 1.0f : 2.0f;
    const bool edge = border.variant == 1;
    const float x = edge ? 0 : 1, width = edge ? fw - 1 : fw - 1 - k, height = edge ? fh - 1 : fh - 1 - k;
    if (border.clipToRegion)
      AddRoundedRectPath(outline.get(), x, x, width, height, static_cast<float>(borderLook.cornerRadius));
    else
      flat::GdipAddPathRectangle(outline.get(), x, x, width, height);
  }

  if (static_cast<int>(background.color) >= 0) {
    const int fillAlpha = layered || form_.IsEmbedded() ? groundAlpha : 255;
    const ArgbColor ground = ColorToArgb(background.color, ClampAlpha(fillAlpha));
    if (!wholeArea || !FillWholePicture(canvas, form_.Painting().BackgroundCache(), areaWidth, areaHeight, ground,
                                                       !form_.IsEmbedded())) {
      if (const OwnedGdipBrush brush = NewSolidBrush(ground)) canvas.FillPath(brush.get(), outline.get());
    }
  }

  const bool hasImage = !background.imageBytes.empty();
  StreamImage decoded;
  int iw = 0, ih = 0;
  if (hasImage) {
    if (background.sliced) {
      background.painter.SetTargetRect(0, 0, areaWidth, areaHeight);
    } else if (decoded.LoadFromBytes(background.imageBytes) == Gdiplus::Ok && decoded.GetImage()) {
      UINT width = 0, height = 0;
      flat::GdipGetImageWidth(decoded.GetImage(), &width);
      flat::GdipGetImageHeight(decoded.GetImage(), &height);
      iw = static_cast<int>(std::min<UINT>(width, INT32_MAX));
      ih = static_cast<int>(std::min<UINT>(height, INT32_MAX));
    }
  }

  const int margin = shadowOn && layered ? border.width : 0;
  const int mx = margin, my = margin;

  if (layered && groundAlpha > 0) {
    FlushCanvas(canvas);
    if (hasImage) {
      MemoryDc sliced;
      HDC source = background.image.Dc();
      if (background.sliced) {
        sliced = CreateMemoryDc(BuildRect(0, 0, areaWidth, areaHeight));
        GdipCanvas slicedCanvas;
        if (sliced && slicedCanvas.FromHdc(sliced.Dc(), nullptr, 0, window)) {
          flat::GdipSetClipPath(slicedCanvas.GetGraphics(), outline.get(), Gdiplus::CombineModeReplace);
          background.painter.PaintNormal(slicedCanvas);
          FlushCanvas(slicedCanvas);
        }
        slicedCanvas.Release();
        source = sliced.Dc();
        iw = areaWidth;
        ih = areaHeight;
        // The sliced picture already fills the whole area.
        background.imageMode = 0;
      }
      if (source) {
        const ImagePlace place = PlaceImage(background.imageMode, areaWidth, areaHeight, iw, ih, mx, my);
        AlphaBlendConstant(cache, place.x, place.y, place.width, place.height, source, 0, 0, iw, ih,
                           background.alpha);
      }
      DeleteDcIfAny(sliced);
    }

    // Nothing outside the outline may show through the per-pixel alpha.
    flat::GdipResetClip(graphics);
    if (!wholeArea) {
      flat::GdipSetClipPath(graphics, outline.get(), Gdiplus::CombineModeExclude);
      flat::GdipGraphicsClear(graphics, 0);
      FlushCanvas(canvas);
    }

    // The shadow and the layers go onto a copy that is blended back with the background
    // alpha, so they fade with the form. Without either the copy would only blend the cache
    // onto itself.
    const bool paintsShadow = shadowOn && !maximized;
    MemoryDc overlay;
    if (paintsShadow || !background.layers.empty()) overlay = CreateMemoryDc(BuildRect(0, 0, areaWidth, areaHeight));
    if (overlay) {
      BitBlt(overlay.Dc(), 0, 0, areaWidth, areaHeight, cache, 0, 0, SRCCOPY);
      if (paintsShadow) {
        GdipCanvas overlayCanvas;
        if (overlayCanvas.FromHdc(overlay.Dc(), nullptr, 0, window)) {
          shadowStyle.PaintNormal(overlayCanvas);
          FlushCanvas(overlayCanvas);
        }
        overlayCanvas.Release();
      }
      DrawImageLayers(background.layers, window, overlay.Dc(), areaWidth, areaHeight);
      GdiFlush();
      AlphaBlendConstant(cache, 0, 0, areaWidth, areaHeight, overlay.Dc(), 0, 0, areaWidth, areaHeight, background.alpha);
    }
    DeleteDcIfAny(overlay);
  } else {
    const int mode = background.imageMode;
    if (background.sliced) {
      flat::GdipSetClipPath(graphics, outline.get(), Gdiplus::CombineModeReplace);
      background.painter.PaintNormal(canvas);
    } else if (background.image.Dc() && mode >= 0 && mode <= 3) {
      FlushCanvas(canvas);
      const ImagePlace place =
          PlaceImage(mode, areaWidth, areaHeight, background.imageWidth, background.imageHeight, mx, my);
      AlphaBlendPerPixel(cache, place.x, place.y, place.width, place.height, background.image.Dc(), 0, 0,
                         background.imageWidth, background.imageHeight, background.alpha);
    } else if (mode == 4 && hasImage && decoded.GetImage()) {
      Gdiplus::GpTexture* texture = nullptr;
      flat::GdipCreateTexture(decoded.GetImage(), Gdiplus::WrapModeTile, &texture);
      const OwnedGdipBrush brush(texture);
      if (brush) {
        flat::GdipTranslateTextureTransform(texture, static_cast<float>(mx), static_cast<float>(my),
                                            Gdiplus::MatrixOrderPrepend);
        canvas.FillRectangle(brush.get(), static_cast<float>(mx), static_cast<float>(my),
                             static_cast<float>(areaWidth - 2 * mx), static_cast<float>(areaHeight - 2 * my));
      }
    }
    if (!layered) {
      FlushCanvas(canvas);
      DrawImageLayers(background.layers, window, cache, areaWidth, areaHeight);
    }
  }

  decoded.Dispose();
  flat::GdipResetClip(graphics);
  outline.reset();

  if (!border.rounded) return;
  Gdiplus::GpPen* createdPen = nullptr;
  flat::GdipCreatePen1(ColorToArgb(border.color, ClampAlpha(borderLook.alpha)), 1.0f, Gdiplus::UnitWorld, &createdPen);
  const OwnedGdipPen pen(createdPen);
  OwnedGdipPath line = NewPath();
  if (!pen || !line) return;
  const Gdiplus::ARGB borderArgb = ColorToArgb(border.color, ClampAlpha(borderLook.alpha));
  const Gdiplus::ARGB innerArgb = ColorToArgb(borderLook.innerColor, ClampAlpha(borderLook.innerAlpha));
  auto drawLine = [&](Gdiplus::ARGB colour) {
    flat::GdipSetPenColor(pen.get(), colour);
    canvas.DrawPath(pen.get(), line.get());
  };
  const bool roundLines = border.clipToRegion;
  const int radius = borderLook.cornerRadius;

  if (!layered) {
    // A form without per-pixel alpha has no room for soft edges: one sharp line at the edge,
    // with an inner line inside it in the three-line look.
    flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeDefault);
    AddBorderShape(line.get(), roundLines, 0, 0, fw - 1, fh - 1, radius - 1);
    drawLine(innerArgb);
    drawLine(borderArgb);
    if (border.variant == 0) {
      AddBorderShape(line.get(), roundLines, 1, 1, fw - 3, fh - 3, radius);
      drawLine(innerArgb);
    }
    return;
  }

  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQuality);
  if (border.variant == 0) {
    const float k0 = maximized ? 0.0f : 1.0f;
    if (roundLines)
      AddBorderShape(line.get(), true, 0, 0, fw - k0, fh - k0, radius);
    else
      AddBorderShape(line.get(), false, 0, 0, fw - 1, fh - 1, radius);
    drawLine(borderArgb);
  }
  if (border.variant == 1) {
    AddBorderShape(line.get(), roundLines, 0, 0, fw - 1, fh - 1, radius);
  } else {
    const float k = maximized ? 1.0f : 2.0f;
    AddBorderShape(line.get(), roundLines, 1, 1, fw - 1 - k, fh - 1 - k, radius);
  }
  drawLine(innerArgb);
  drawLine(borderArgb);
  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeDefault);
  flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeDefault);
  if (border.variant == 0) {
    const float k2 = maximized ? 3.0f : 4.0f;
    if (roundLines)
      AddBorderShape(line.get(), true, 2, 2, fw - 1 - k2, fh - 1 - k2, radius);
    else
      AddBorderShape(line.get(), false, 2, 2, fw - 5, fh - 5, radius);
    drawLine(innerArgb);
  }
}

void SkinForm::DrawSkin(GdipCanvas& canvas) { background_.PaintSkin(canvas); }

RECT SkinForm::GetContentRect() const {
  RECT client{};
  if (WindowHandle()) GetClientRect(WindowHandle(), &client);
  const int border = frame_.BorderWidth();
  return RECT{border, border, client.right - border, client.bottom - border};
}

bool SkinForm::BuildRoundRectPath(Gdiplus::GpPath* path, float x, float y, float width, float height, int percent) {
  if (!path) return false;
  percent = std::clamp(percent, 1, 100);
  const auto aw = static_cast<float>(TruncateToInt(static_cast<double>(width) * percent / 100));
  const auto ah = static_cast<float>(TruncateToInt(static_cast<double>(height) * percent / 100));
  flat::GdipAddPathArc(path, x + width - aw, y, aw, ah, 270, 90);
  flat::GdipAddPathArc(path, x + width - aw, y + height - ah, aw, ah, 0, 90);
  flat::GdipAddPathArc(path, x, y + height - ah, aw, ah, 90, 90);
  flat::GdipAddPathArc(path, x, y, aw, ah, 180, 90);
  return flat::GdipClosePathFigure(path) == Gdiplus::Ok;
}
