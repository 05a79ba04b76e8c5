#include "ui/drawing/nine_grid.h"

#include <algorithm>

#include "ui/core/window_support.h"
#include "ui/drawing/memory_stream.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

ArgbColor ColorToArgb(COLORREF colour, uint8_t alpha) {
  const uint32_t red = colour & 0xFF;
  const uint32_t green = (colour >> 8) & 0xFF;
  const uint32_t blue = (colour >> 16) & 0xFF;
  return (static_cast<uint32_t>(alpha) << 24) | (red << 16) | (green << 8) | blue;
}

int OverriddenPaintState(HWND window, int state) {
  if (!window) return state;
  switch (ReadOwnProperty(window, kPaintStateProperty)) {
    case 110: return kPaintNormal;
    case 111: return kPaintHover;
    case 112: return kPaintDisabled;
    default: return state;
  }
}

bool IsLayeredWindow(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

namespace {

// The two guides nearest the middle of one line of pixels, probing outwards from it; both
// are `length` (meaning "none") when there is no guide, equal when there is one.
template <class IsGuide>
void FindGuides(int length, IsGuide isGuide, int& first, int& second) {
  const int middle = length / 2;
  const int steps = std::max(middle, length - middle);
  int a = 0, b = 0;
  for (int step = 1; step <= steps && !(a > 0 && b > 0); ++step) {
    const int before = middle - step + 1;
    if (before >= 1 && isGuide(before)) (a == 0 ? a : b) = before;
    const int after = middle + step;
    if (after <= length - 1 && isGuide(after)) (b == 0 ? b : a) = after;
  }
  if (a > 0 && b > 0) {
    first = std::min(a, b), second = std::max(a, b);
  } else if (a > 0 || b > 0) {
    first = second = std::max(a, b);
  } else {
    first = second = length;
  }
}

}  // namespace

int32_t ReadNineGridPieces(const ByteSet& imageBytes, NineGridRects& pieces, bool& plainImage) {
  pieces.assign(kNineGridPieces, RectF(0, 0, 0, 0));
  StreamImage decoded;
  if (decoded.LoadFromBytes(imageBytes) != Ok || !decoded.GetImage()) {
    plainImage = true;
    return 0;
  }
  auto* bitmap = static_cast<GpBitmap*>(decoded.GetImage());
  UINT imageWidth = 0, imageHeight = 0;
  GdipGetImageWidth(bitmap, &imageWidth);
  GdipGetImageHeight(bitmap, &imageHeight);
  const int w = static_cast<int>(imageWidth);
  const int h = static_cast<int>(imageHeight);
  auto isGuideAt = [bitmap](int x, int y) {
    ARGB pixel = 0;
    return GdipBitmapGetPixel(bitmap, x, y, &pixel) == Ok && pixel == kGuideColour;
  };

  int a = w, b = w, c = h, d = h;
  if (h > 1) FindGuides(w, [&](int x) { return isGuideAt(x, 1); }, a, b);
  if (w > 1) FindGuides(h, [&](int y) { return isGuideAt(1, y); }, c, d);
  const bool columns = a < w;
  const bool rows = c < h;
  if (!columns && !rows) {
    plainImage = true;
    return (h << 16) | w;
  }

  const float left = static_cast<float>(columns ? a - 1 : w);
  const float top = static_cast<float>(rows ? c - 1 : h);
  auto piece = [](int x, int y, float width, float height) {
    return RectF(static_cast<float>(x), static_cast<float>(y), width, height);
  };
  const auto fw = [](int value) { return static_cast<float>(value); };
  pieces[0] = piece(0, 0, left, top);
  if (rows) pieces[1] = piece(0, d + 1, left, fw(h - d - 1));
  if (columns) pieces[2] = piece(b + 1, 0, fw(w - b - 1), top);
  if (rows && columns) pieces[3] = piece(b + 1, d + 1, fw(w - b - 1), fw(h - d - 1));
  if (c != d) pieces[4] = piece(0, c + 1, left, fw(d - c - 1));
  if (a != b) pieces[5] = piece(a + 1, 0, fw(b - a - 1), top);
  if (c != d && columns) pieces[6] = piece(b + 1, c + 1, fw(w - b - 1), fw(d - c - 1));
  if (a != b && rows) pieces[7] = piece(a + 1, d + 1, fw(b - a - 1), fw(h - d - 1));
  if (a != b && c != d) pieces[8] = piece(a + 1, c + 1, fw(b - a - 1), fw(d - c - 1));
  plainImage = false;
  return (h << 16) | w;
}
