#include "ui/drawing/state_painter.h"
#include "ui/drawing/rounded_rect_path.h"

#include <cmath>
#include <memory>

#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_stream.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The size packed by ReadNineGrid: width in the low 16 bits, height in the high, each unsigned.
PainterImageSize UnpackSize(int32_t packed) {
  const auto bits = static_cast<uint32_t>(packed);
  return PainterImageSize{static_cast<int>(bits & 0xFFFF), static_cast<int>(bits >> 16)};
}

bool HasSize(const RectF& piece) { return piece.Width > 0.0000001f && piece.Height > 0.0000001f; }

// The record's image, decoded when its bytes changed; null when they do not decode or the
// image is too large for a skin.
GpImage* SkinImage(PainterStateRecord& record) {
  GpImage* image = record.decoded.Decode(record.imageBytes);
  if (!image) return nullptr;
  UINT width = 0, height = 0;
  GdipGetImageWidth(image, &width);
  GdipGetImageHeight(image, &height);
  return width <= kNineGridMaxSide && height <= kNineGridMaxSide ? image : nullptr;
}

}  // namespace

bool StatePainter::SetColorMode(ArgbColor normal, ArgbColor hover, ArgbColor pressed, ArgbColor disabled,
                                int dashStyle, int borderWidth, float cornerRadius, HWND window) {
  if (normal == 0) return false;
  colorMode_ = true;
  setup_.configured = true;
  imageMode_ = false;
  boundWindow_ = window;
  // A colour of 0 cannot be given for the other states: it means "as normal".
  colors_ = PainterStateColors{normal, hover ? hover : normal, pressed ? pressed : normal,
                               disabled ? disabled : normal};
  setup_.cornerRadius = static_cast<int>(cornerRadius);
  setup_.borderWidth = borderWidth < 1 ? 1 : borderWidth;
  dashStyle_ = dashStyle;
  return true;
}

bool StatePainter::SetImageMode(const ByteSet& normal, const ByteSet& hover, const ByteSet& pressed,
                                const ByteSet& disabled, int borderWidth, float cornerRadius,
                                const NineGridMargins& margins, HWND window) {
  if (normal.empty()) return false;
  colorMode_ = false;
  imageMode_ = true;
  setup_.configured = true;
  setup_.cornerRadius = static_cast<int>(cornerRadius);
  setup_.borderWidth = borderWidth < 1 ? 1 : borderWidth;
  imageModeImages_ = {normal, hover.empty() ? normal : hover, pressed.empty() ? normal : pressed,
                      disabled.empty() ? normal : disabled};
  boundWindow_ = window;
  imageMargins_ = margins;
  return true;
}

bool StatePainter::SetNineGridMode(const ByteSet& normal, const std::optional<ByteSet>& hover,
                                   const std::optional<ByteSet>& pressed, const std::optional<ByteSet>& disabled,
                                   std::optional<int> cornerRadius, std::optional<int> borderWidth, bool frame,
                                   const CentreRect& centre, const RectF& frameRect, HWND frameWindow,
                                   int componentIndex) {
  Reset();
  colorMode_ = false;
  for (PainterStateRecord& record : records_) {
    record.frame = frame;
    record.frameWindow = frameWindow;
    record.componentIndex = componentIndex;
    record.centre = centre;
    record.frameRect = frameRect;
  }
  if (normal.empty()) return false;

  setup_.cornerRadius = cornerRadius.value_or(10);
  setup_.borderWidth = borderWidth.value_or(3);
  StoreImageSize(kPaintNormal, ReadNineGrid(normal, records_[kPaintNormal]));
  if (setup_.imageSizes[kPaintNormal].width == 0 || setup_.imageSizes[kPaintNormal].height == 0) return false;

  const std::optional<ByteSet>* others[] = {&hover, &pressed, &disabled};
  for (int state = kPaintHover; state <= kPaintDisabled; ++state) {
    const std::optional<ByteSet>& given = *others[state - 1];
    if (given && *given != normal) {
      StoreImageSize(state, ReadNineGrid(*given, records_[state]));
    } else {
      // The normal image again (a frame given for every state, say): copied, not decoded anew.
      records_[state] = records_[kPaintNormal];
      setup_.imageSizes[state] = setup_.imageSizes[kPaintNormal];
    }
  }
  setup_.configured = true;
  return true;
}

void StatePainter::StoreImageSize(int state, int32_t packedSize) { setup_.imageSizes[state] = UnpackSize(packedSize); }

PainterImageSize StatePainter::GetImageSize(int state) const {
  return IsState(state) ? setup_.imageSizes[state] : PainterImageSize{};
}

void StatePainter::SetTargetRect(int x, int y, int width, int height) {
  setup_.targetX = x;
  setup_.targetY = y;
  setup_.targetWidth = width;
  setup_.targetHeight = height;
}

int32_t StatePainter::ReadNineGrid(const ByteSet& imageBytes, PainterStateRecord& record) {
  record.imageBytes = imageBytes;
  // The flag follows the image just read, also when the record held a plain image before.
  return ReadNineGridPieces(record.decoded.Decode(record.imageBytes), record.pieces, record.plainImage);
}

void StatePainter::Reset() {
  setup_ = {};
  for (PainterStateRecord& record : records_) static_cast<PainterStateImage&>(record) = {};
}

void StatePainter::SetMarginsAndFrameRect(const CentreRect& centre, const RectF& frameRect) {
  for (PainterStateRecord& record : records_) {
    record.centre = centre;
    record.frameRect = frameRect;
  }
}

CentreRect StatePainter::StateMargins(int state, const std::optional<CentreRect>& centre) {
  if (centre && IsState(state)) records_[state].centre = *centre;
  return Record(state).centre;
}

RectF StatePainter::StateFrameRect(int state, const std::optional<RectF>& frameRect) {
  if (frameRect && IsState(state)) records_[state].frameRect = *frameRect;
  return Record(state).frameRect;
}

std::string StatePainter::Text(const std::optional<std::string>& text) {
  if (text) text_ = *text;
  return text_;
}

void StatePainter::Update(int borderWidth, int cornerRadius, const ByteSet& normal, const ByteSet& hover,
                          const ByteSet& pressed, const ByteSet& disabled, std::optional<bool> frame,
                          HWND frameWindow, int componentIndex, const CentreRect& centre, const RectF& frameRect) {
  if (borderWidth != 0) setup_.borderWidth = borderWidth;
  if (cornerRadius != 0) setup_.cornerRadius = cornerRadius;
  const ByteSet* images[] = {&normal, &hover, &pressed, &disabled};
  for (int state = kPaintNormal; state <= kPaintDisabled; ++state)
    if (!images[state]->empty()) StoreImageSize(state, ReadNineGrid(*images[state], records_[state]));
  const bool newCentre = centre.width != 0 && centre.height != 0;
  const bool newFrameRect = std::abs(frameRect.Width) > 0.0000001f && std::abs(frameRect.Height) > 0.0000001f;
  for (PainterStateRecord& record : records_) {
    if (frame) record.frame = *frame;
    if (frameWindow) record.frameWindow = frameWindow;
    if (componentIndex != 0) record.componentIndex = componentIndex;
    if (newCentre) record.centre = centre;
    if (newFrameRect) record.frameRect = frameRect;
  }
}

NineGridSettings StatePainter::GetSettings() const {
  const PainterStateRecord& normal = records_[kPaintNormal];
  NineGridSettings settings;
  settings.borderWidth = setup_.borderWidth;
  settings.cornerRadius = setup_.cornerRadius;
  settings.normalImage = normal.imageBytes;
  settings.hoverImage = records_[kPaintHover].imageBytes;
  settings.pressedImage = records_[kPaintPressed].imageBytes;
  settings.disabledImage = records_[kPaintDisabled].imageBytes;
  settings.frame = normal.frame;
  settings.frameWindow = normal.frameWindow;
  settings.componentIndex = normal.componentIndex;
  settings.centre = normal.centre;
  settings.frameRect = normal.frameRect;
  return settings;
}

int StatePainter::SetBorder(std::optional<int> borderWidth, std::optional<int> cornerRadius) {
  setup_.configured = true;
  if (borderWidth) setup_.borderWidth = *borderWidth;
  if (cornerRadius) setup_.cornerRadius = *cornerRadius;
  return setup_.cornerRadius;
}

const PainterStateRecord& StatePainter::Record(int state) const {
  return records_[IsState(state) ? state : kPaintNormal];
}

PainterStateRecord& StatePainter::Record(int state) { return records_[IsState(state) ? state : kPaintNormal]; }

const ByteSet& StatePainter::ImageModeImage(int state) const {
  return imageModeImages_[IsState(state) ? state : kPaintNormal];
}

// ---- Painting ----

void StatePainter::Paint(GdipCanvas& canvas, PainterStateRecord& record, int state) {
  if (imageMode_) PaintImageMode(canvas, state);
  if (colorMode_)
    PaintOutline(canvas, state);
  else
    PaintRecord(canvas, record);
}

void StatePainter::PaintImageMode(GdipCanvas& canvas, int state) {
  state = OverriddenPaintState(boundWindow_, state);
  if (!IsState(state)) state = kPaintNormal;
  GpImage* image = imageModeDecoded_[state].Decode(imageModeImages_[state]);
  if (!image) return;
  // Image mode fills the target's size from the canvas origin.
  if (imageMargins_.right > 0 || imageMargins_.bottom > 0)
    DrawImageNineSlice(canvas, image, 0, 0, setup_.targetWidth, setup_.targetHeight, imageMargins_);
  else
    canvas.DrawImageSized(image, 0.0f, 0.0f, static_cast<float>(setup_.targetWidth),
                          static_cast<float>(setup_.targetHeight), UnitPixel);
}

void StatePainter::PaintOutline(GdipCanvas& canvas, int state) {
  state = OverriddenPaintState(boundWindow_, state);
  GpPath* madePath = nullptr;
  if (GdipCreatePath(FillModeAlternate, &madePath) != Ok) return;
  const OwnedGdipPath path(madePath);
  // One pixel in from the right and bottom, so that a thin outline stays inside the target.
  AddRoundedRectPathI(path.get(), static_cast<float>(setup_.targetX), static_cast<float>(setup_.targetY),
                      static_cast<float>(setup_.targetWidth - 1.0), static_cast<float>(setup_.targetHeight - 1.0),
                      setup_.cornerRadius);
  const ArgbColor colours[] = {colors_.normal, colors_.hover, colors_.pressed, colors_.disabled};
  const ArgbColor colour = colours[IsState(state) ? state : kPaintNormal];
  GpPen* madePen = nullptr;
  if (GdipCreatePen1(colour, static_cast<float>(setup_.borderWidth), UnitPixel, &madePen) != Ok) return;
  const OwnedGdipPen pen(madePen);
  GdipSetPenDashStyle(pen.get(), static_cast<GpDashStyle>(dashStyle_));
  canvas.DrawPath(pen.get(), path.get());
}

void StatePainter::PaintRecord(GdipCanvas& canvas, PainterStateRecord& record) {
  if (record.imageBytes.empty()) return;
  GdipSetSmoothingMode(canvas.GetGraphics(), SmoothingModeNone);
  GpImage* image = SkinImage(record);
  if (record.frame)
    PaintFrame(canvas, record, image);
  else if (!image)
    return;
  else if (record.plainImage)
    PaintPlain(canvas, record, image);
  else
    PaintPieces(canvas, record, image);
}

void StatePainter::PaintFrame(GdipCanvas& canvas, PainterStateRecord& record, GpImage* image) {
  if (record.frameWindow) {
    RECT size{};
    bool known = true;
    if (record.componentIndex == 0)
      known = GetWindowRect(record.frameWindow, &size) != FALSE;
    else
      size = QueryComponentRect(record.frameWindow, record.componentIndex);
    if (known)
      record.frameRect = RectF(0.0f, 0.0f, static_cast<float>(size.right - size.left),
                               static_cast<float>(size.bottom - size.top));
  }
  NineGridRects pieces;  // made from the border width
  DrawNineGridTiled(canvas, image, pieces, setup_.borderWidth, record.frameRect.Width, record.frameRect.Height);
}

void StatePainter::PaintPlain(GdipCanvas& canvas, const PainterStateRecord& record, GpImage* image) {
  UINT imageWidth = 0, imageHeight = 0;
  GdipGetImageWidth(image, &imageWidth);
  GdipGetImageHeight(image, &imageHeight);
  const float width = static_cast<float>(setup_.targetWidth != 0 ? setup_.targetWidth : static_cast<int>(imageWidth));
  const float height =
      static_cast<float>(setup_.targetHeight != 0 ? setup_.targetHeight : static_cast<int>(imageHeight));
  const float x = static_cast<float>(setup_.targetX), y = static_cast<float>(setup_.targetY);
  if (record.centre.x != 0 || record.centre.y != 0)
    DrawImageNineSliceSmooth(canvas.GetGraphics(), image, x, y, width, height, record.centre);
  else
    canvas.DrawImageSized(image, x, y, width, height, UnitPixel);
}

void StatePainter::PaintPieces(GdipCanvas& canvas, const PainterStateRecord& record, GpImage* image) {
  if (record.pieces.size() < kNineGridPieces) return;
  const NineGridRects& p = record.pieces;
  const double x = setup_.targetX, y = setup_.targetY, w = setup_.targetWidth, h = setup_.targetHeight;
  auto corner = [&](const RectF& source, double dx, double dy) {
    if (!HasSize(source)) return;
    canvas.DrawImageRectToRect(image, static_cast<float>(dx), static_cast<float>(dy), source.Width,
                               source.Height, source.X, source.Y, source.Width, source.Height, UnitPixel, nullptr);
  };
  // Edges and the centre repeat their piece from the destination's top-left corner on.
  auto tiled = [&](const RectF& source, double dx, double dy, double dw, double dh) {
    if (!HasSize(source)) return;
    GpTexture* made = nullptr;
    if (GdipCreateTexture2(image, WrapModeTile, source.X, source.Y, source.Width, source.Height, &made) !=
        Ok)
      return;
    const OwnedGdipBrush brush(made);
    GdipTranslateTextureTransform(made, static_cast<float>(dx), static_cast<float>(dy), MatrixOrderPrepend);
    canvas.FillRectangle(brush.get(), static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dw),
                         static_cast<float>(dh));
  };
  corner(p[0], x, y);
  corner(p[1], x, y + h - p[1].Height);
  corner(p[2], x + w - p[2].Width, y);
  corner(p[3], x + w - p[3].Width, y + h - p[3].Height);
  tiled(p[4], x, y + p[0].Height, p[4].Width, h - p[0].Height - p[1].Height);
  tiled(p[5], x + p[0].Width, y, w - p[0].Width - p[2].Width, p[5].Height);
  tiled(p[6], x + w - p[6].Width, y + p[2].Height, p[6].Width, h - p[2].Height - p[3].Height);
  tiled(p[7], x + p[0].Width, y + h - p[7].Height, w - p[1].Width - p[3].Width, p[7].Height);
  tiled(p[8], x + p[0].Width, y + p[0].Height, w - p[0].Width - p[2].Width, h - p[0].Height - p[1].Height);
}
