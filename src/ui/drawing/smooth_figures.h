#pragma once

// Rounded rectangles filled and outlined from the share of each pixel that they cover, for
// faces whose edges must come out smooth where GDI+ fills and strokes without smoothing
// (Wine's does). Figures are composed one over another piece by piece along each row, so
// that figures that meet (a fill and the ring around it, two rings) leave no seam between
// them, as figures drawn one by one with smoothing would.
//
// Coordinates are GDI+'s: pixel (x, y) is the square of side 1 centred on (x, y), so a
// one-pixel pen on whole coordinates covers whole pixels and a straight edge stays crisp.

#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/shell/owned_handle.h"
#include "ui/drawing/argb_color.h"
#include "ui/drawing/gdip_owners.h"

class GdipCanvas;

// A rounded rectangle as AddRoundedRectPath lays its figure out: arcs of circles tangent to
// the sides, the radius the width of an arc's box (held to 1..100; 0 or -1 a plain
// rectangle), the bottom-right arc's box one unit larger; no arc's box is larger than the
// figure's shorter side, so a large radius makes a pill. An inset keeps it concentric: the
// sides move in, the arcs keep their centres, so a figure and its insets are evenly apart
// all round, corners too.
class RoundedFigure {
 public:
  static RoundedFigure Of(float x, float y, float width, float height, float radius);
  // A plain rectangle: its corners stay square when inset or grown.
  static RoundedFigure Box(float x, float y, float width, float height);

  // Moved in by `by` on every side (out, when negative).
  RoundedFigure Inset(float by) const;
  // The part of the row at height y that lies inside; false when the row misses the figure.
  bool RowSpan(float y, float& from, float& to) const;
  // The box that holds the figure.
  float Left() const { return left_; }
  float Top() const { return top_; }
  float Right() const { return right_; }
  float Bottom() const { return bottom_; }
  // The rows of the arcs' centres, where an arc meets its side (none for a plain rectangle).
  std::array<float, 4> ArcRows() const {
    return {corners_[0].y, corners_[1].y, corners_[2].y, corners_[3].y};
  }

  bool operator==(const RoundedFigure&) const = default;

 private:
  struct Corner {
    float x = 0, y = 0, radius = 0;  // the arc's centre and radius
    bool operator==(const Corner&) const = default;
  };
  float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  bool rounded_ = false;
  std::array<Corner, 4> corners_{};  // top left, top right, bottom right, bottom left
};

// The whole pixels the figure touches, however little, as a region: a clip that keeps to the
// figure without cutting into its smoothed edge.
OwnedRegion TouchedPixels(const RoundedFigure& figure);

// Figures filled and outlined in order, then painted together into a picture of whole pixels.
class SmoothFigures {
 public:
  void Fill(const RoundedFigure& figure, ArgbColor color);
  // A vertical gradient from the row `top` to the row `bottom`, repeated beyond them as a
  // tiled line gradient is; the colours mix premultiplied.
  void FillGradient(const RoundedFigure& figure, float top, float bottom, ArgbColor topColor, ArgbColor bottomColor);
  // A pen of the width centred on the figure's edge.
  void Outline(const RoundedFigure& figure, ArgbColor color, float penWidth);

  bool Empty() const { return layers_.empty(); }
  // The whole pixels any figure touches; empty when none is painted.
  RECT Bounds() const;
  // The area's pixels, premultiplied 0xAARRGGBB, row by row from its top; every pixel written.
  std::vector<uint32_t> Paint(const RECT& area) const;
  // Paints the area and draws it onto the canvas as one image (the canvas's clip applies).
  // False when nothing was drawn.
  bool DrawOn(GdipCanvas& canvas, const RECT& area) const;

  // The same figures in the same order and colours paint the same picture.
  bool operator==(const SmoothFigures&) const = default;

 private:
  struct Layer {
    RoundedFigure outer;
    RoundedFigure inner;  // a ring's hole
    bool ring = false;
    ArgbColor top = 0, bottom = 0;  // the same for a solid colour
    float from = 0, to = 1;         // the gradient's rows
    bool operator==(const Layer&) const = default;
  };
  std::vector<Layer> layers_;
};

// The picture of a control's figures, painted once and drawn again while the figures and the
// area stay as they were: a control's look at its size is painted when it changes, not at
// every paint. It holds one picture of the area's size at a time.
class KeptFigurePicture {
 public:
  KeptFigurePicture() = default;
  ~KeptFigurePicture() { Clear(); }
  // Moving keeps the pixels where they are, under their bitmap; the one replaced goes first.
  KeptFigurePicture(KeptFigurePicture&&) = default;
  KeptFigurePicture& operator=(KeptFigurePicture&&) = default;

  // As SmoothFigures::DrawOn, from the kept picture when it shows these figures in this area.
  bool DrawOn(GdipCanvas& canvas, const SmoothFigures& figures, const RECT& area);
  void Clear();

 private:
  SmoothFigures figures_;
  RECT area_{};
  OwnedGdipBitmap picture_;       // over pixels_ (GDI+ draws a bitmap over memory of ours fastest)
  std::vector<uint32_t> pixels_;  // after the bitmap: a move disposes of the old bitmap first
};
