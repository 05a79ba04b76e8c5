// The slider's picture: a glossy panel, the track, the span bar, the filled part and the
// thumb, drawn as shapes or through the image painters. Everything is worked out along and
// across the slider's axis and turned into canvas coordinates at the end, so that one road
// draws both orientations.

#include <algorithm>
#include <cmath>

#include "ui/drawing/argb_color.h"
#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/rounded_rect_path.h"
#include "ui/value_controls/slider.h"

namespace flat = Gdiplus::DllExports;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);


// Turns along/across values into canvas rectangles and points.
struct Axis {
  bool vertical = false;
  Gdiplus::RectF Box(float along, float across, float length, float thickness) const {
    return vertical ? Gdiplus::RectF(across, along, thickness, length) : Gdiplus::RectF(along, across, length, thickness);
  }
  Gdiplus::PointF Point(float along, float across) const {
    return vertical ? Gdiplus::PointF(across, along) : Gdiplus::PointF(along, across);
  }
};

OwnedGdipPath RoundedPath(const Gdiplus::RectF& r, int radius) {
  Gdiplus::GpPath* path = nullptr;
  flat::GdipCreatePath(Gdiplus::FillModeAlternate, &path);
  OwnedGdipPath owned(path);
  if (path) AddRoundedRectPathI(path, r.X, r.Y, r.Width, r.Height, radius);
  return owned;
}

OwnedGdipPath RectanglePath(const Gdiplus::RectF& r) {
  Gdiplus::GpPath* path = nullptr;
  flat::GdipCreatePath(Gdiplus::FillModeAlternate, &path);
  OwnedGdipPath owned(path);
  if (path) flat::GdipAddPathRectangle(path, r.X, r.Y, r.Width, r.Height);
  return owned;
}

void Outline(GdipCanvas& canvas, Gdiplus::GpPath* path, Gdiplus::ARGB colour) {
  Gdiplus::GpPen* pen = nullptr;
  if (!path || flat::GdipCreatePen1(colour, 1, Gdiplus::UnitPixel, &pen) != Gdiplus::Ok) return;
  const OwnedGdipPen owned(pen);
  canvas.DrawPath(pen, path);
}

void Fill(GdipCanvas& canvas, Gdiplus::GpPath* path, Gdiplus::ARGB colour) {
  const OwnedGdipBrush brush = NewSolidBrush(colour);
  if (path && brush) canvas.FillPath(brush.get(), path);
}

void FillGradient(GdipCanvas& canvas, Gdiplus::GpPath* path, Gdiplus::PointF from, Gdiplus::PointF to,
                  Gdiplus::ARGB first, Gdiplus::ARGB second) {
  Gdiplus::GpLineGradient* brush = nullptr;
  if (!path || flat::GdipCreateLineBrush(&from, &to, first, second, Gdiplus::WrapModeTile, &brush) != Gdiplus::Ok) return;
  const OwnedGdipBrush owned(brush);
  canvas.FillPath(brush, path);
}

// Paints the painter's hover or normal state into the target, clipped to the clip box.
void PaintImagePart(GdipCanvas& canvas, StatePainter& painter, bool hover, const Gdiplus::RectF& target,
                    const Gdiplus::RectF& clip) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  Gdiplus::GraphicsState saved = 0;
  flat::GdipSaveGraphics(graphics, &saved);
  flat::GdipSetClipRectI(graphics, TruncateToInt(clip.X), TruncateToInt(clip.Y), TruncateToInt(clip.Width), TruncateToInt(clip.Height),
                         Gdiplus::CombineModeIntersect);
  painter.SetTargetRect(TruncateToInt(target.X), TruncateToInt(target.Y), TruncateToInt(target.Width), TruncateToInt(target.Height));
  if (hover)
    painter.PaintHover(canvas);
  else
    painter.PaintNormal(canvas);
  flat::GdipRestoreGraphics(graphics, saved);
}

// The thickness across the axis of a painter's current image.
int ImageThickness(const StatePainter& painter, bool hover, bool vertical) {
  const PainterImageSize size = hover ? painter.GetHoverImageSize() : painter.GetNormalImageSize();
  return vertical ? size.width : size.height;
}

}  // namespace

void DrawSliderParts(GdipCanvas& canvas, int x0, int y0, const SliderLook& look) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  if (!graphics) return;
  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBilinear);
  const Axis axis{look.vertical};
  const float a0 = static_cast<float>(look.vertical ? y0 : x0);  // along the axis
  const float c0 = static_cast<float>(look.vertical ? x0 : y0);  // across it
  const int panelWidth = look.width, panelHeight = look.height;

  if (look.panel) {
    const OwnedGdipPath frame = RoundedPath(Gdiplus::RectF(x0, y0, panelWidth - 1, panelHeight - 1), 5);
    Outline(canvas, frame.get(), ColorToArgb(kBlack, 30));
    const OwnedGdipPath gloss = RoundedPath(Gdiplus::RectF(x0 + 1, y0 + 1, panelWidth - 2, panelHeight - 2), 3);
    const Gdiplus::PointF to = look.vertical ? Gdiplus::PointF(x0 + panelWidth - 1, 0) : Gdiplus::PointF(0, y0 + panelHeight - 1);
    FillGradient(canvas, gloss.get(), Gdiplus::PointF(0, 0), to, ColorToArgb(kWhite, 160), ColorToArgb(kBlack, 30));
  }

  // The track band: start, across-start and end along the axis (see SliderLook).
  const float tl = look.track.left, tt = look.track.top, tr = look.track.right;
  const float trackLength = tr - tl;
  const RECT& thumb = look.thumb;
  const float ul = look.vertical ? thumb.top : thumb.left, ur = look.vertical ? thumb.bottom : thumb.right;
  const float ut = look.vertical ? thumb.left : thumb.top;
  const float uw = ur - ul, uh = static_cast<float>(look.vertical ? thumb.right - thumb.left : thumb.bottom - thumb.top);
  const float endMargin = look.endMargin;
  const bool atMaximum = look.position == look.maximum;

  if (!look.imageMode) {
    const float trackThickness = look.trackThickness;
    const float y = c0 + tt + (4 - trackThickness) / 2;
    const OwnedGdipPath track = RoundedPath(axis.Box(a0 + tl, y, TruncateToInt(trackLength), trackThickness), 1);
    Fill(canvas, track.get(), ColorToArgb(kWhite, 200));
    FillGradient(canvas, track.get(), axis.Point(a0 + tl, y), axis.Point(a0 + tl, y + trackThickness),
                 ColorToArgb(look.trackTint, 80), ColorToArgb(look.trackTint, 60));
    Outline(canvas, track.get(), ColorToArgb(kBlack, 80));
  } else if (look.trackPainter) {
    const int ih = ImageThickness(*look.trackPainter, look.hover, look.vertical);
    const int along = TruncateToInt(a0 + tl + endMargin), length = TruncateToInt(trackLength - 2 * endMargin);
    const int across = TruncateToInt(c0 + tt + (4 - ih) / 2.0), thickness = std::max(4, ih);
    const int centre = TruncateToInt(a0 + ul - tl + uw / 2);
    PaintImagePart(canvas, *look.trackPainter, look.hover, axis.Box(along, across, length, thickness),
                   axis.Box(centre, across, TruncateToInt(tr - centre - endMargin), thickness));
  }

  if (look.jump && look.maximum != 0) {
    const int spanLength = TruncateToInt(static_cast<double>(look.spanLength) * trackLength / look.maximum);
    if (!look.imageMode) {
      const OwnedGdipPath span = RectanglePath(axis.Box(TruncateToInt(a0 + look.spanStart + tl - 1) + 2, TruncateToInt(c0 + tt + 1), spanLength - 3, 2));
      Outline(canvas, span.get(), ColorToArgb(look.spanColor, 150));
      Fill(canvas, span.get(), ColorToArgb(look.spanColor, 200));
    } else if (look.spanPainter && look.spanPainter->IsConfigured()) {
      const Gdiplus::RectF box = axis.Box(tl, tt, spanLength, 4);
      PaintImagePart(canvas, *look.spanPainter, look.hover, box, box);
    }
  }

  if (!look.imageMode) {
    const int filledLength = atMaximum ? TruncateToInt(trackLength) : TruncateToInt(ul - tl - 1 + uw / 2);
    const float filledThickness = look.filledThickness;
    const float across = TruncateToInt(c0 + tt + (4 - filledThickness) / 2);
    // Vertical: one pixel lower and one shorter, so that it meets the track's rounded start.
    const OwnedGdipPath filled = look.vertical ? RectanglePath(axis.Box(TruncateToInt(a0 + tl) + 1, across, filledLength - 1, filledThickness))
                                               : RectanglePath(axis.Box(TruncateToInt(a0 + tl), across, filledLength, filledThickness));
    Outline(canvas, filled.get(), ColorToArgb(look.filledColor, 200));
    Fill(canvas, filled.get(), ColorToArgb(look.filledColor, 200));
  } else if (look.filledPainter) {
    const int ih = ImageThickness(*look.filledPainter, look.hover, look.vertical);
    const int along = TruncateToInt(a0 + tl + endMargin), length = TruncateToInt(trackLength - 2 * endMargin);
    const int across = TruncateToInt(c0 + tt + (4 - ih) / 2.0), thickness = std::max(4, ih);
    const int shown = atMaximum ? TruncateToInt(trackLength) : TruncateToInt(ul - tl + uw / 2 - endMargin);
    PaintImagePart(canvas, *look.filledPainter, look.hover, axis.Box(along, across, length, thickness),
                   axis.Box(along, across, shown, thickness));
  }

  if (!look.imageMode) {
    const float diameter = look.hover ? look.hoverThumbDiameter : look.thumbDiameter;
    int along = TruncateToInt(a0 + ul + (uw - diameter) / 2);
    if (ur >= tr) along = TruncateToInt(tr - diameter + 1);
    if (ul <= tl) along = TruncateToInt(tl);
    // Centred on the band's middle, two pixels below the thumb rectangle's centre line.
    const int across = TruncateToInt(c0 + tt + 2 - diameter / 2);
    const Gdiplus::RectF box = axis.Box(along, across, diameter, diameter);
    Gdiplus::GpPath* path = nullptr;
    flat::GdipCreatePath(Gdiplus::FillModeAlternate, &path);
    const OwnedGdipPath circle(path);
    if (!path) return;
    flat::GdipAddPathEllipse(path, box.X, box.Y, box.Width, box.Height);
    Fill(canvas, path, ColorToArgb(kWhite, 255));
    Gdiplus::GpPathGradient* shade = nullptr;
    if (flat::GdipCreatePathGradientFromPath(path, &shade) == Gdiplus::Ok) {
      const OwnedGdipBrush owned(shade);
      flat::GdipSetPathGradientCenterColor(shade, ColorToArgb(kWhite, 255));
      Gdiplus::ARGB surround = ColorToArgb(look.thumbEdgeColor, 100);
      INT count = 1;
      flat::GdipSetPathGradientSurroundColorsWithCount(shade, &surround, &count);
      canvas.FillPath(shade, path);
    }
    Outline(canvas, path, ColorToArgb(kBlack, 80));
  } else if (look.thumbPainter) {
    const PainterImageSize size = look.hover ? look.thumbPainter->GetHoverImageSize()
                                             : look.thumbPainter->GetNormalImageSize();
    const float iAlong = look.vertical ? size.height : size.width;
    const float iAcross = look.vertical ? size.width : size.height;
    // Centred on the thumb rectangle and one pixel further across.
    const Gdiplus::RectF target = axis.Box(TruncateToInt(TruncateToInt(a0 + ul) + (uw - iAlong) / 2),
                                           TruncateToInt(TruncateToInt(c0 + ut) + (uh - iAcross + 1) / 2 + 1), uw, uh);
    look.thumbPainter->SetTargetRect(TruncateToInt(target.X), TruncateToInt(target.Y), TruncateToInt(target.Width), TruncateToInt(target.Height));
    if (look.hover)
      look.thumbPainter->PaintHover(canvas);
    else
      look.thumbPainter->PaintNormal(canvas);
  }
}
