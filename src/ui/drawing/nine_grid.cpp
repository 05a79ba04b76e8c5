#include "ui/drawing/nine_grid.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/int32_math.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_stream.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The two guides nearest the middle of one line of pixels, probing outwards from it; both
// are `length` (meaning "none") when there is no guide, equal when there is one.
template <class IsGuide>
void FindGuides(int length, IsGuide isGuide, int& first, int& second) {
  const int middle = length / 2;
  const int steps = std::max(middle, length - middle);
  int firstFound = 0, secondFound = 0;
  for (int step = 1; step <= steps && !(firstFound > 0 && secondFound > 0); ++step) {
    const int before = middle - step + 1;
    if (before >= 1 && isGuide(before)) (firstFound == 0 ? firstFound : secondFound) = before;
    const int after = middle + step;
    if (after <= length - 1 && isGuide(after)) (secondFound == 0 ? secondFound : firstFound) = after;
  }
  if (firstFound > 0 && secondFound > 0) {
    first = std::min(firstFound, secondFound), second = std::max(firstFound, secondFound);
  } else if (firstFound > 0 || secondFound > 0) {
    first = second = std::max(firstFound, secondFound);
  } else {
    first = second = length;
  }
}

}  // namespace

NineGridGuides FindNineGridGuides(GpImage* image) {
  auto* bitmap = static_cast<GpBitmap*>(image);
  UINT imageWidth = 0, imageHeight = 0;
  GdipGetImageWidth(bitmap, &imageWidth);
  GdipGetImageHeight(bitmap, &imageHeight);
  const int w = static_cast<int>(imageWidth);
  const int h = static_cast<int>(imageHeight);
  auto isGuideAt = [bitmap](int x, int y) {
    ARGB pixel = 0;
    return GdipBitmapGetPixel(bitmap, x, y, &pixel) == Ok && pixel == kGuideColour;
  };
  NineGridGuides guides{.width = w, .height = h, .left = w, .right = w, .top = h, .bottom = h};
  if (h > 1) FindGuides(w, [&](int x) { return isGuideAt(x, 1); }, guides.left, guides.right);
  if (w > 1) FindGuides(h, [&](int y) { return isGuideAt(1, y); }, guides.top, guides.bottom);
  return guides;
}

int32_t ReadNineGridPieces(const ByteSet& imageBytes, NineGridRects& pieces, bool& plainImage) {
  StreamImage decoded;
  decoded.LoadFromBytes(imageBytes);
  return ReadNineGridPieces(decoded.GetImage(), pieces, plainImage);
}

int32_t ReadNineGridPieces(GpImage* image, NineGridRects& pieces, bool& plainImage) {
  pieces.assign(kNineGridPieces, RectF(0, 0, 0, 0));
  plainImage = true;
  if (!image) return 0;
  auto* bitmap = static_cast<GpBitmap*>(image);
  UINT imageWidth = 0, imageHeight = 0;
  GdipGetImageWidth(bitmap, &imageWidth);
  GdipGetImageHeight(bitmap, &imageHeight);
  if (imageWidth > kNineGridMaxSide || imageHeight > kNineGridMaxSide) return 0;
  const auto packedSize = static_cast<int32_t>(imageHeight << 16 | imageWidth);
  const int w = static_cast<int>(imageWidth);
  const int h = static_cast<int>(imageHeight);
  const NineGridGuides guides = FindNineGridGuides(bitmap);
  const int leftGuide = guides.left, rightGuide = guides.right, topGuide = guides.top, bottomGuide = guides.bottom;
  const bool columns = guides.HasColumns();
  const bool rows = guides.HasRows();
  if (!columns && !rows) return packedSize;

  const float left = static_cast<float>(columns ? leftGuide - 1 : w);
  const float top = static_cast<float>(rows ? topGuide - 1 : h);
  auto piece = [](int x, int y, float width, float height) {
    return RectF(static_cast<float>(x), static_cast<float>(y), width, height);
  };
  const auto fw = [](int value) { return static_cast<float>(value); };
  pieces[0] = piece(0, 0, left, top);
  if (rows) pieces[1] = piece(0, bottomGuide + 1, left, fw(h - bottomGuide - 1));
  if (columns) pieces[2] = piece(rightGuide + 1, 0, fw(w - rightGuide - 1), top);
  if (rows && columns) pieces[3] = piece(rightGuide + 1, bottomGuide + 1, fw(w - rightGuide - 1), fw(h - bottomGuide - 1));
  if (topGuide != bottomGuide) pieces[4] = piece(0, topGuide + 1, left, fw(bottomGuide - topGuide - 1));
  if (leftGuide != rightGuide) pieces[5] = piece(leftGuide + 1, 0, fw(rightGuide - leftGuide - 1), top);
  if (topGuide != bottomGuide && columns) pieces[6] = piece(rightGuide + 1, topGuide + 1, fw(w - rightGuide - 1), fw(bottomGuide - topGuide - 1));
  if (leftGuide != rightGuide && rows) pieces[7] = piece(leftGuide + 1, bottomGuide + 1, fw(rightGuide - leftGuide - 1), fw(h - bottomGuide - 1));
  if (leftGuide != rightGuide && topGuide != bottomGuide) pieces[8] = piece(leftGuide + 1, topGuide + 1, fw(rightGuide - leftGuide - 1), fw(bottomGuide - topGuide - 1));
  plainImage = false;
  return packedSize;
}

namespace {

OwnedGdipImageAttributes MakeTilingAttributes() {
  GpImageAttributes* attributes = nullptr;
  if (GdipCreateImageAttributes(&attributes) != Ok) return nullptr;
  GdipSetImageAttributesWrapMode(attributes, WrapModeTile, 0, FALSE);
  return OwnedGdipImageAttributes(attributes);
}

void ImageSize(GpImage* image, int32_t& width, int32_t& height) {
  UINT w = 0, h = 0;
  GdipGetImageWidth(image, &w);
  GdipGetImageHeight(image, &h);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
}

}  // namespace

void DrawImageNineSlice(GdipCanvas& canvas, GpImage* image, int32_t x, int32_t y, int32_t w, int32_t h,
                        const NineGridMargins& margins) {
  int32_t imageWidth = 0, imageHeight = 0;
  ImageSize(image, imageWidth, imageHeight);
  const int32_t leftMargin = margins.left, topMargin = margins.top, rightMargin = margins.right, bottomMargin = margins.bottom;
  const int32_t middleWidth = SubtractInt(w, AddInt(leftMargin, rightMargin));
  const int32_t middleHeight = SubtractInt(h, AddInt(topMargin, bottomMargin));
  const int32_t sourceMiddleWidth = SubtractInt(imageWidth, AddInt(leftMargin, rightMargin));
  const int32_t sourceMiddleHeight = SubtractInt(imageHeight, AddInt(topMargin, bottomMargin));
  const int32_t right = SubtractInt(AddInt(x, w), rightMargin), sourceRight = SubtractInt(imageWidth, rightMargin);
  const int32_t bottom = SubtractInt(AddInt(y, h), bottomMargin), sourceBottom = SubtractInt(imageHeight, bottomMargin);
  const int32_t middleX = AddInt(x, leftMargin), middleY = AddInt(y, topMargin);
  auto piece = [&](int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    canvas.DrawImageRectToRectI(image, dx, dy, dw, dh, sx, sy, sw, sh, UnitPixel, nullptr);
  };
  piece(x, y, leftMargin, topMargin, 0, 0, leftMargin, topMargin);
  piece(middleX, y, middleWidth, topMargin, leftMargin, 0, sourceMiddleWidth, topMargin);
  piece(right, y, rightMargin, topMargin, sourceRight, 0, rightMargin, topMargin);
  piece(x, middleY, leftMargin, middleHeight, 0, topMargin, leftMargin, sourceMiddleHeight);
  piece(middleX, middleY, middleWidth, middleHeight, leftMargin, topMargin, sourceMiddleWidth, sourceMiddleHeight);
  piece(right, middleY, rightMargin, middleHeight, sourceRight, topMargin, rightMargin, sourceMiddleHeight);
  piece(x, bottom, leftMargin, bottomMargin, 0, sourceBottom, leftMargin, bottomMargin);
  piece(middleX, bottom, middleWidth, bottomMargin, leftMargin, sourceBottom, sourceMiddleWidth, bottomMargin);
  piece(right, bottom, rightMargin, bottomMargin, sourceRight, sourceBottom, rightMargin, bottomMargin);
}

void DrawImageNineSliceSmooth(GpGraphics* graphics, GpImage* image, float x, float y, float w, float h,
                              const CentreRect& centre, Unit unit, GpImageAttributes* attributes) {
  OwnedGdipImageAttributes own;
  if (!attributes) {
    own = MakeTilingAttributes();
    attributes = own.get();
  }
  GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
  GdipSetCompositingQuality(graphics, CompositingQualityAssumeLinear);

  int32_t imageWidth = 0, imageHeight = 0;
  ImageSize(image, imageWidth, imageHeight);
  const double cx = centre.x, cy = centre.y, cw = centre.width, ch = centre.height;
  const double rightWidth = imageWidth - cx - cw;
  const double bottomHeight = imageHeight - cy - ch;
  const int32_t ix = TruncateToInt(x), iy = TruncateToInt(y);
  const double dx = x, dy = y, dw = w, dh = h;
  const int32_t middleWidth = TruncateToInt(dw - cx - rightWidth);
  const int32_t middleHeight = TruncateToInt(dh - cy - bottomHeight);
  const int32_t rightX = TruncateToInt(dx + dw - rightWidth), bottomY = TruncateToInt(dy + dh - bottomHeight);
  const int32_t middleX = TruncateToInt(dx + cx), middleY = TruncateToInt(dy + cy);
  const int32_t sourceRightX = TruncateToInt(cx + cw), sourceBottomY = TruncateToInt(cy + ch);
  const int32_t icx = TruncateToInt(cx), icy = TruncateToInt(cy), ich = TruncateToInt(ch);
  const int32_t irw = TruncateToInt(rightWidth), ibh = TruncateToInt(bottomHeight);

  auto stretch = [&](int32_t px, int32_t py, int32_t pw, int32_t ph, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    GdipDrawImageRectRectI(graphics, image, px, py, pw, ph, sx, sy, sw, sh, unit, attributes, nullptr, nullptr);
  };
  auto copy = [&](int32_t px, int32_t py, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    GdipDrawImagePointRectI(graphics, image, px, py, sx, sy, sw, sh, unit);
  };
  stretch(ix, iy, icx, icy, 0, 0, icx, icy);
  copy(middleX, iy, icx, 0, middleWidth, icy);
  stretch(rightX, iy, irw, icy, sourceRightX, 0, irw, icy);
  stretch(ix, middleY, icx, middleHeight, 0, icy, icx, ich);
  copy(middleX, middleY, icx, icy, middleWidth, middleHeight);
  stretch(rightX, middleY, irw, middleHeight, sourceRightX, icy, irw, ich);
  stretch(ix, bottomY, icx, ibh, 0, sourceBottomY, icx, ibh);
  copy(middleX, bottomY, icx, sourceBottomY, middleWidth, ibh);
  stretch(rightX, bottomY, irw, ibh, sourceRightX, sourceBottomY, irw, ibh);
}

namespace {

// The pieces of an image of the size sliced at n from each edge.
NineGridRects BorderPieces(float w, float h, float n) {
  return {RectF(0, 0, n, n),         RectF(0, h - n, n, n),         RectF(w - n, 0, n, n),
          RectF(w - n, h - n, n, n), RectF(0, n, n, h - 2 * n),     RectF(n, 0, w - 2 * n, n),
          RectF(w - n, n, n, h - 2 * n), RectF(n, h - n, w - 2 * n, n), RectF(n, n, w - 2 * n, h - 2 * n)};
}

}  // namespace

bool DrawNineGridTiled(GdipCanvas& canvas, const ByteSet& imageBytes, NineGridRects& pieces, int32_t n, float width,
                       float height) {
  if (pieces.size() < kNineGridPieces && n <= 0) return false;
  StreamImage decoded;
  decoded.LoadFromBytes(imageBytes);
  return DrawNineGridTiled(canvas, decoded.GetImage(), pieces, n, width, height);
}

bool DrawNineGridTiled(GdipCanvas& canvas, GpImage* image, NineGridRects& pieces, int32_t n, float width,
                       float height) {
  if (pieces.size() < kNineGridPieces && n <= 0) return false;
  if (n > 0 && pieces.size() < kNineGridPieces) {
    int32_t imageWidth = 0, imageHeight = 0;
    if (image) ImageSize(image, imageWidth, imageHeight);
    pieces = BorderPieces(static_cast<float>(imageWidth), static_cast<float>(imageHeight), static_cast<float>(n));
  }

  OwnedGdipImageAttributes attributes;
  {
    GpImageAttributes* made = nullptr;
    if (GdipCreateImageAttributes(&made) == Ok) attributes.reset(made);
  }
  if (!image) return true;  // nothing to draw; the pieces are still made

  const int32_t w = TruncateToInt(width), h = TruncateToInt(height);
  auto corner = [&](const RectF& source, int32_t dx, int32_t dy) {
    canvas.DrawImagePartAtI(image, dx, dy, TruncateToInt(source.X), TruncateToInt(source.Y), TruncateToInt(source.Width),
                            TruncateToInt(source.Height), UnitPixel);
  };
  corner(pieces[0], 0, 0);
  corner(pieces[2], SubtractInt(w, n), 0);
  corner(pieces[1], 0, SubtractInt(h, n));
  corner(pieces[3], SubtractInt(w, n), SubtractInt(h, n));

  if (attributes) GdipSetImageAttributesWrapMode(attributes.get(), WrapModeTile, 0, FALSE);
  auto tiled = [&](const RectF& source, int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
    canvas.DrawImageRectToRectI(image, dx, dy, dw, dh, TruncateToInt(source.X), TruncateToInt(source.Y), TruncateToInt(source.Width),
                                TruncateToInt(source.Height), UnitPixel, attributes.get());
  };
  const int32_t innerWidth = SubtractInt(w, AddInt(n, n)), innerHeight = SubtractInt(h, AddInt(n, n));
  tiled(pieces[4], 0, n, n, innerHeight);
  tiled(pieces[5], n, 0, innerWidth, n);
  tiled(pieces[6], SubtractInt(w, n), n, n, innerHeight);
  tiled(pieces[7], n, SubtractInt(h, n), innerWidth, n);
  tiled(pieces[8], n, n, innerWidth, innerHeight);
  return true;
}

ByteSet MakeBorderNineGrid(const ByteSet& imageBytes, float n, NineGridRects& pieces, ArgbColor guideColour) {
  StreamImage decoded;
  decoded.LoadFromBytes(imageBytes);
  int32_t imageWidth = 0, imageHeight = 0;
  if (decoded.GetImage()) ImageSize(decoded.GetImage(), imageWidth, imageHeight);
  const float w = static_cast<float>(imageWidth), h = static_cast<float>(imageHeight);
  pieces = BorderPieces(w, h, n);
  if (guideColour == 0 || !decoded.GetImage()) return {};
  // No skin reads a picture that large, and PNG decoders refuse some of them.
  if (static_cast<uint32_t>(imageWidth) > kNineGridMaxSide || static_cast<uint32_t>(imageHeight) > kNineGridMaxSide)
    return {};

  // The guides go on a 32-bit copy: drawn into a palette picture they would take the
  // nearest palette colour, and its pixels may index past its palette.
  GpBitmap* copied = nullptr;
  if (GdipCloneBitmapAreaI(0, 0, imageWidth, imageHeight, PixelFormat32bppARGB,
                           static_cast<GpBitmap*>(decoded.GetImage()), &copied) != Ok)
    return {};
  const OwnedGdipBitmap copy(copied);
  GdipCanvas canvas;
  if (!canvas.FromImage(copy.get())) return {};
  GpPen* made = nullptr;
  if (GdipCreatePen1(guideColour, 1.0f, UnitPixel, &made) != Ok) return {};
  const OwnedGdipPen pen(made);
  canvas.DrawLine(pen.get(), 0, n, w, n);
  canvas.DrawLine(pen.get(), 0, h - n, w, h - n);
  canvas.DrawLine(pen.get(), n, 0, n, h);
  canvas.DrawLine(pen.get(), w - n, 0, w - n, h);
  canvas.Release();  // the drawing is flushed into the copy before it is encoded
  return EncodeOwnPng(copy.get());
}
