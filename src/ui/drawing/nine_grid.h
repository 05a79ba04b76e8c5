#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

#include "app/shell/text.h"
#include "ui/drawing/argb_color.h"

class GdipCanvas;

// Left, top, right and bottom border widths of an image sliced by fixed margins.
struct NineGridMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const NineGridMargins&) const = default;
};

// The nine source pieces of a skin image, in image pixels: top-left, bottom-left, top-right,
// bottom-right corners, left, top, right, bottom edges, centre. A missing piece is all zero;
// a list of fewer than nine holds no pieces.
using NineGridRects = std::vector<Gdiplus::RectF>;
inline constexpr std::size_t kNineGridPieces = 9;

// The middle band of a plain image: x, y, width, height in image pixels.
struct CentreRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const CentreRect&) const = default;
};

// Pixels of exactly this value mark the pieces of a skin image: column guides in its second
// row, row guides in its second column.
inline constexpr ArgbColor kGuideColour = 0xFFFF00FF;

// The longest side of a skin image: its size is answered as two 16-bit halves.
inline constexpr uint32_t kNineGridMaxSide = 65535;

// The guide pixels of a skin image nearest the middle of its second row (columns) and of its
// second column (rows). A pair is equal when the line holds one guide, and is the side's
// length when it holds none.
struct NineGridGuides {
  int width = 0;
  int height = 0;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool HasColumns() const { return left < width; }
  bool HasRows() const { return top < height; }
};
NineGridGuides FindNineGridGuides(Gdiplus::GpImage* image);

// Reads the pieces of a skin image from its guide pixels into nine rectangles. Without any
// guide, plainImage is set and the rectangles stay zero. Answers the image's height in the
// high 16 bits and its width in the low ones (a height from 32768 on sets the sign bit: read
// the halves unsigned), or 0, as for bytes that do not decode, for an image with a side
// over kNineGridMaxSide: such an image is drawn by nothing.
int32_t ReadNineGridPieces(const ByteSet& imageBytes, NineGridRects& pieces, bool& plainImage);
// The same for an image already decoded (null: none).
int32_t ReadNineGridPieces(Gdiplus::GpImage* image, NineGridRects& pieces, bool& plainImage);

// ---- Drawing an image cut into nine pieces ----

// Through the canvas (and its draw hook): corners at their size, edges stretched along one
// axis, the centre both ways, into (x, y, width, height).
void DrawImageNineSlice(GdipCanvas& canvas, Gdiplus::GpImage* image, int32_t x, int32_t y, int32_t width,
                        int32_t height, const NineGridMargins& margins);

// Straight on the graphics, no draw hook: the left and right bands stretched vertically,
// the top band, the centre and the bottom band copied at their own size. Without attributes
// it uses tiling ones of its own. Leaves anti-aliased smoothing and linear compositing set.
void DrawImageNineSliceSmooth(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, float x, float y, float width,
                              float height, const CentreRect& centre, Gdiplus::Unit unit = Gdiplus::UnitPixel,
                              Gdiplus::GpImageAttributes* attributes = nullptr);

// A frame of border width n and the size at the canvas origin: corners at their size, edges
// and centre tiled. A list of fewer than nine pieces is filled from the border width first.
// False when there are neither nine pieces nor a border width.
bool DrawNineGridTiled(GdipCanvas& canvas, const ByteSet& imageBytes, NineGridRects& pieces, int32_t borderWidth,
                       float width, float height);
// The same from an image already decoded (null: pieces made, nothing drawn).
bool DrawNineGridTiled(GdipCanvas& canvas, Gdiplus::GpImage* image, NineGridRects& pieces, int32_t borderWidth,
                       float width, float height);

// The nine pieces of an image sliced at the border width from each edge. With a guide
// colour, also the image with guide lines drawn at those places, as a 32-bit PNG whatever
// the image's own format; else, and for an image with a side over kNineGridMaxSide, empty.
ByteSet MakeBorderNineGrid(const ByteSet& imageBytes, float borderWidth, NineGridRects& pieces,
                           ArgbColor guideColour = 0);
