#include "ui/core/glow_images.h"

#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_element.h"
#include "ui/core/window_support.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The side of the transparent square in the middle of every glow image.
constexpr int kHoleSide = 8;

}  // namespace

GpStatus AddGlowOutlinePath(GpPath*& path, float x, float y, float width, float height, float arcSize) {
  if (!path) {
    const GpStatus status = GdipCreatePath(FillModeAlternate, &path);
    if (status != Ok) return status;
  }
  const float right = static_cast<float>(static_cast<int>(x) + static_cast<int>(width) - static_cast<int>(arcSize));
  const float bottom = static_cast<float>(static_cast<int>(y) + static_cast<int>(height) - static_cast<int>(arcSize));
  GdipAddPathArc(path, x, y, arcSize, arcSize, 180, 90);
  GdipAddPathArc(path, right, y, arcSize, arcSize, 270, 90);
  GdipAddPathArc(path, right, (y + height) - arcSize, arcSize, arcSize, 0, 90);
  GdipAddPathArc(path, x, bottom, arcSize, arcSize, 90, 90);
  const int halfArc = static_cast<int>(arcSize / 2);
  return GdipAddPathLine(path, x, static_cast<float>(static_cast<int>(y) + halfArc), x,
                         static_cast<float>(static_cast<int>(y) + static_cast<int>(height) - halfArc));
}

ByteSet RenderGlowImage(uint32_t centreColour, float size, std::optional<float> arcSize, float focusScale,
                        GpBitmap** keptImage) {
  if (keptImage) *keptImage = nullptr;
  if (!(size >= 1)) return {};
  const float arc = arcSize.value_or(size);
  const int side = (static_cast<int>(size) + 4) * 2;
  const int spotSide = static_cast<int>(size);

  GpBitmap* frameBitmap = nullptr;
  if (!RecordGdipStatus(GdipCreateBitmapFromScan0(side, side, 0, PixelFormat32bppARGB, nullptr, &frameBitmap)))
    return {};
  OwnedGdipBitmap frame(frameBitmap);
  GpBitmap* spotBitmap = nullptr;
  if (!RecordGdipStatus(GdipCreateBitmapFromScan0(spotSide, spotSide, 0, PixelFormat32bppARGB, nullptr, &spotBitmap)))
    return {};
  const OwnedGdipBitmap spot(spotBitmap);

  {
    GdipCanvas spotCanvas;
    spotCanvas.FromImage(spot.get());
    GdipSetSmoothingMode(spotCanvas.GetGraphics(), SmoothingModeHighQuality);
    GpPath* outline = nullptr;
    AddGlowOutlinePath(outline, 0, 0, size, size, arc);
    const OwnedGdipPath outlinePath(outline);
    GpPathGradient* gradient = nullptr;
    if (outline && GdipCreatePathGradientFromPath(outline, &gradient) == Ok) {
      const OwnedGdipBrush brush(gradient);
      GdipSetPathGradientCenterColor(gradient, centreColour);
      GdipSetPathGradientFocusScales(gradient, focusScale, focusScale);
      ARGB surround = 0;
      INT count = 1;
      GdipSetPathGradientSurroundColorsWithCount(gradient, &surround, &count);
      GpPath* filled = nullptr;
      AddGlowOutlinePath(filled, 0, 0, size - 0.5f, size - 0.5f, arc);
      const OwnedGdipPath filledPath(filled);
      if (filled) spotCanvas.FillPath(gradient, filled);
    }
  }
  {
    GdipCanvas frameCanvas;
    frameCanvas.FromImage(frame.get());
    GpGraphics* graphics = frameCanvas.GetGraphics();
    GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBilinear);
    const int hole = side / 2 - kHoleSide / 2;
    GdipSetClipRectI(graphics, hole, hole, kHoleSide, kHoleSide, CombineModeExclude);
    frameCanvas.DrawImageSized(spot.get(), 0, 0, static_cast<float>(side), static_cast<float>(side));
  }
  ByteSet png = EncodeOwnPng(frame.get());
  if (keptImage) *keptImage = frame.release();
  return png;
}

bool UiElement::SetGlowEffect(const GlowSettings& settings) {
  RegistryEntry* entry = RegistryEntryOf(hostWindow);
  if (!entry) return false;
  ComponentRecord* component = entry->Component(componentIndex);
  const bool isForm = component == nullptr;
  GlowEffect& glow = component ? component->glow : entry->glow;

  if (settings.mode) glow.mode = *settings.mode;
  if (settings.size) glow.size = *settings.size;

  if (glow.mode == GlowMode::Colour) {
    if (settings.normalColour) glow.normalColour = static_cast<int32_t>(*settings.normalColour);
    if (settings.hoverColour) glow.hoverColour = static_cast<int32_t>(*settings.hoverColour);
    if (settings.pressedColour) glow.pressedColour = static_cast<int32_t>(*settings.pressedColour);
    if (settings.disabledColour) glow.disabledColour = static_cast<int32_t>(*settings.disabledColour);
    if (settings.dashStyle) glow.dashStyle = *settings.dashStyle;
    if (isForm) {
      shadowOn = true;
      shadowStyle.SetColorMode(static_cast<ArgbColor>(glow.normalColour), static_cast<ArgbColor>(glow.hoverColour),
                               static_cast<ArgbColor>(glow.pressedColour), static_cast<ArgbColor>(glow.disabledColour),
                               glow.dashStyle, glow.size, static_cast<float>(glow.size), hostWindow);
    }
  } else if (glow.mode == GlowMode::Image) {
    const float size = static_cast<float>(glow.size);
    const std::optional<uint32_t> colours[] = {settings.normalColour, settings.hoverColour, settings.pressedColour,
                                               settings.disabledColour};
    ByteSet* images[] = {&glow.normalImage, &glow.hoverImage, &glow.pressedImage, &glow.disabledImage};
    for (int state = 0; state < 4; ++state)
      if (colours[state]) *images[state] = RenderGlowImage(*colours[state], size);
    glow.marginLeft = glow.marginTop = glow.marginRight = glow.marginBottom = glow.size + 1;
    if (isForm) {
      shadowOn = true;
      const NineGridMargins margins{glow.size + 1, glow.size + 1, glow.size + 1, glow.size + 1};
      shadowStyle.SetImageMode(glow.normalImage, glow.hoverImage, glow.pressedImage, glow.disabledImage, glow.size,
                               -1.0f, margins, hostWindow);
    }
  }

  if (settings.repaint.value_or(0) == 1)
    if (ComponentHost* host = Host()) host->Refresh(true, true);
  return true;
}
