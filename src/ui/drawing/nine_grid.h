#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

#include "app/shell/text.h"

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

// Reads the pieces of a skin image from its guide pixels into nine rectangles. Without any
// guide, plainImage is set and the rectangles stay zero. Answers height x 65536 + width of
// the image (0 when the bytes do not decode).
int32_t ReadNineGridPieces(const ByteSet& imageBytes, NineGridRects& pieces, bool& plainImage);

// Two 32-bit values as one small record.
struct PointPair {
  int32_t a = 0;
  int32_t b = 0;
};
inline PointPair MakePoint(int32_t a, int32_t b) { return PointPair{a, b}; }

bool IsLayeredWindow(HWND window);
