#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

#include "app/shell/text.h"

class GdipCanvas;

// A colour as GDI+ takes it: 0xAARRGGBB.
using ArgbColor = uint32_t;

// A COLORREF (0x00BBGGRR) with an alpha (opaque when not given) as GDI+ takes it.
ArgbColor ColorToArgb(COLORREF colour, uint8_t alpha = 255);

// The paint state: 0 normal, 1 hover, 2 pressed, 3 disabled.
enum PaintState : int { kPaintNormal = 0, kPaintHover = 1, kPaintPressed = 2, kPaintDisabled = 3 };

// The window property that overrides the paint state of colour and image skins bound to a
// window: 110 normal (focus gained, glow enabled), 111 hover (focus lost), 112 disabled.
inline constexpr wchar_t kPaintStateProperty[] = L"CK_yyzt";
// The state the property of a window (of this process) asks for, else the given state.
int OverriddenPaintState(HWND window, int state);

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

// Reads the pieces of a skin image from its guide pixels into nine rectangles. Without any
// guide, plainImage is set and the rectangles stay zero. Answers the image's height in the
// high 16 bits and its width in the low ones (a height from 32768 on sets the sign bit: read
// the halves unsigned), or 0, as for bytes that do not decode, for an image with a side
// over kNineGridMaxSide: such an image is drawn by nothing.
int32_t ReadNineGridPieces(const ByteSet& imageBytes, NineGridRects& pieces, bool& plainImage);
// The same for an image already decoded (null: none).
int32_t ReadNineGridPieces(Gdiplus::GpImage* image, NineGridRects& pieces, bool& plainImage);

// Two 32-bit values as one small record.
struct PointPair {
  int32_t a = 0;
  int32_t b = 0;
};
inline PointPair MakePoint(int32_t a, int32_t b) { return PointPair{a, b}; }

bool IsLayeredWindow(HWND window);

// 32-bit sums and differences that wrap as the machine does.
inline int32_t AddInt(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t SubtractInt(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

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
// colour, also the image with guide lines drawn at those places, as PNG; else empty.
ByteSet MakeBorderNineGrid(const ByteSet& imageBytes, float borderWidth, NineGridRects& pieces,
                           ArgbColor guideColour = 0);

// A closed rectangle with corner arcs whose boxes are radius wide (1 to 100); a plain
// rectangle for a radius of 0 or -1. The GDI+ status of the last call.
Gdiplus::GpStatus AddRoundedRectPathI(Gdiplus::GpPath* path, float x, float y, float width, float height,
                                      int32_t radius);

// A component's rectangle (left, top, right, bottom): in its form's client coordinates, or
// relative to its parent; zero when the component cannot be reached.
RECT QueryComponentRect(HWND window, int componentIndex, bool relative = false);
