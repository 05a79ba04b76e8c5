#include "ui/drawing/image_strip.h"

#include <algorithm>
#include <climits>

#include "ui/drawing/float_truncation.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/argb_color.h"

namespace {

namespace flat = Gdiplus::DllExports;

struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
};

PixelSize SizeOf(Gdiplus::GpImage* image) {
  UINT width = 0, height = 0;
  if (image) {
    flat::GdipGetImageWidth(image, &width);
    flat::GdipGetImageHeight(image, &height);
  }
  return {static_cast<int32_t>(std::min<UINT>(width, INT_MAX)), static_cast<int32_t>(std::min<UINT>(height, INT_MAX))};
}

// The decoded picture, or nothing; empty bytes are no picture.
bool Decode(const ByteSet& bytes, StreamImage& picture) {
  if (bytes.empty()) return false;
  return picture.LoadFromBytes(bytes) == Gdiplus::Ok && picture.GetImage();
}

PixelSize DecodedSize(const ByteSet& bytes) {
  StreamImage picture;
  return Decode(bytes, picture) ? SizeOf(picture.GetImage()) : PixelSize{};
}

Gdiplus::GpBitmap* AsBitmap(const StreamImage& picture) { return static_cast<Gdiplus::GpBitmap*>(picture.GetImage()); }

// CutImageFrame of a decoded picture.
ByteSet CutFrame(Gdiplus::GpBitmap* picture, int32_t frame, int32_t y, int64_t frameWidth, int64_t frameHeight) {
  const PixelSize size = SizeOf(picture);
  const int64_t x = (static_cast<int64_t>(frame) - 1) * frameWidth;
  if (frameWidth < 1 || frameHeight < 1 || x < 0 || y < 0 || x + frameWidth > size.width ||
      y + frameHeight > size.height)
    return {};
  Gdiplus::GpBitmap* created = nullptr;
  flat::GdipCloneBitmapAreaI(static_cast<INT>(x), y, static_cast<INT>(frameWidth), static_cast<INT>(frameHeight),
                             PixelFormatDontCare, picture, &created);
  const OwnedGdipBitmap clone(created);
  return clone ? EncodeOwnPng(clone.get()) : ByteSet{};
}

// Magenta marks one pixel either side of the frame's middle row and column.
void MarkGuides(Gdiplus::GpBitmap* frame, int32_t width, int32_t height) {
  GdipCanvas canvas;
  if (!canvas.FromImage(frame)) return;
  Gdiplus::GpPen* created = nullptr;
  flat::GdipCreatePen1(ColorToArgb(kStripSeparatorColor, 255), 1.0f, Gdiplus::UnitWorld, &created);
  const OwnedGdipPen pen(created);
  if (!pen) return;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  canvas.DrawLine(pen.get(), 0, h / 2 - 1, w, h / 2 - 1);
  canvas.DrawLine(pen.get(), 0, h / 2 + 1, w, h / 2 + 1);
  canvas.DrawLine(pen.get(), w / 2 - 1, 0, w / 2 - 1, h);
  canvas.DrawLine(pen.get(), w / 2 + 1, 0, w / 2 + 1, h);
  canvas.Release();
}

OwnedGdipBitmap CloneArea(Gdiplus::GpBitmap* source, int32_t x, int32_t y, int32_t width, int32_t height) {
  Gdiplus::GpBitmap* clone = nullptr;
  flat::GdipCloneBitmapArea(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                            static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height),
                            PixelFormat32bppARGB, source, &clone);
  return OwnedGdipBitmap(clone);
}

}  // namespace

// ---- ImageStrip ----

int32_t ImageStrip::LoadStrip(const ByteSet& bytes, COLORREF separator) {
  Clear();
  separatorColor_ = separator;
  return SplitBySeparator(bytes);
}

COLORREF ImageStrip::Reset(COLORREF separator) {
  Clear();
  separatorColor_ = separator;
  return separatorColor_;
}

void ImageStrip::Clear() {
  totalWidth_ = 0;
  height_ = 0;
  items_.clear();
  separatorColor_ = kStripSeparatorColor;
}

int32_t ImageStrip::SplitByWidth(const ByteSet& bytes, int32_t frameWidth, bool markGuides) {
  return Split(bytes, frameWidth, markGuides, true);
}

int32_t ImageStrip::SplitByHeight(const ByteSet& bytes, int32_t frameHeight, bool markGuides) {
  return Split(bytes, frameHeight, markGuides, false);
}

int32_t ImageStrip::Split(const ByteSet& bytes, int32_t frameSize, bool markGuides, bool across) {
  items_.clear();
  StreamImage picture;
  if (!Decode(bytes, picture)) {
    totalWidth_ = 0;
    height_ = 0;
    return 0;
  }
  const PixelSize size = SizeOf(picture.GetImage());
  totalWidth_ = size.width;
  height_ = size.height;
  if (frameSize < 1) return 0;  // would never advance

  const int64_t extent = across ? size.width : size.height;
  for (int64_t offset = 0; offset < extent; offset += frameSize) {
    const auto length = static_cast<int32_t>(std::min<int64_t>(frameSize, extent - offset));
    const auto at = static_cast<int32_t>(offset);
    const int32_t x = across ? at : 0, y = across ? 0 : at;
    const int32_t width = across ? length : size.width, height = across ? size.height : length;
    OwnedGdipBitmap frame = CloneArea(AsBitmap(picture), x, y, width, height);
    if (frame && markGuides) MarkGuides(frame.get(), width, height);
    items_.push_back({EncodeOwnPng(frame.get()), width, height});
  }
  return GetCount();
}

int32_t ImageStrip::LoadFrames(const ByteSet& bytes, int32_t count, int32_t frameWidth, int32_t frameHeight) {
  Clear();
  StreamImage picture;
  if (!Decode(bytes, picture)) return 0;
  for (int32_t frame = 1; frame <= count; ++frame) {
    ByteSet piece = CutFrame(AsBitmap(picture), frame, 0, frameWidth, frameHeight);
    // Frames lie left to right: once one is outside the picture, so is every later one.
    if (piece.empty()) break;
    if (height_ <= 0) height_ = frameHeight;
    items_.push_back({std::move(piece), frameWidth, frameHeight});
    totalWidth_ += frameWidth;
  }
  return GetCount();
}

int32_t ImageStrip::AddImage(const ByteSet& bytes) {
  if (bytes.empty()) return 0;
  const PixelSize size = DecodedSize(bytes);
  if (height_ <= 0) height_ = size.height;
  items_.push_back({bytes, size.width, size.height});
  totalWidth_ += size.width;
  return GetCount();
}

bool ImageStrip::RemoveImage(int32_t index) {
  if (!Item(index)) return false;
  const auto at = items_.begin() + (index - 1);
  totalWidth_ -= at->Width;
  items_.erase(at);
  height_ = 0;
  for (const ImageStripItem& item : items_) height_ = std::max(height_, item.Height);
  return true;
}

bool ImageStrip::ReplaceImage(int32_t index, const ByteSet& bytes) {
  if (!Item(index)) return false;
  ImageStripItem& item = items_[static_cast<size_t>(index - 1)];
  const PixelSize size = DecodedSize(bytes);
  totalWidth_ -= item.Width;
  item = {bytes, size.width, size.height};
  totalWidth_ += item.Width;
  return true;
}

int32_t ImageStrip::SplitBySeparator(const ByteSet& bytes) {
  if (bytes.empty()) return 0;
  StreamImage picture;
  if (!Decode(bytes, picture)) return GetCount();
  Gdiplus::GpBitmap* bitmap = AsBitmap(picture);
  const PixelSize size = SizeOf(bitmap);
  totalWidth_ = size.width;
  height_ = size.height;
  // Every item is a 32-bit ARGB copy of its columns of the one decoded picture, whatever
  // the picture's own format; two adjacent separators give an empty one.
  auto cut = [&](int32_t start, int32_t width) {
    const OwnedGdipBitmap part = width > 0 ? CloneArea(bitmap, start, 0, width, size.height) : nullptr;
    items_.push_back({part ? EncodeOwnPng(part.get()) : ByteSet{}, width, size.height});
  };

  const Gdiplus::ARGB separator = ColorToArgb(separatorColor_, 255);
  constexpr int kScanRow = 2;
  int32_t start = 0;
  if (size.height > kScanRow) {
    for (int32_t x = 1; x < size.width; ++x) {
      Gdiplus::ARGB pixel = 0;
      if (flat::GdipBitmapGetPixel(bitmap, x, kScanRow, &pixel) != Gdiplus::Ok || pixel != separator) continue;
      cut(start, x - start);
      start = x + 1;
    }
  }
  if (start < size.width) cut(start, size.width - start);
  return GetCount();
}

const ImageStripItem* ImageStrip::Item(int32_t index) const {
  if (index < 1 || index > GetCount()) return nullptr;
  return &items_[static_cast<size_t>(index - 1)];
}

ByteSet ImageStrip::GetImage(int32_t index) const {
  const ImageStripItem* item = Item(index);
  return item ? item->Image : ByteSet{};
}

int32_t ImageStrip::GetImageWidth(int32_t index) const {
  const ImageStripItem* item = Item(index);
  return item ? item->Width : 0;
}

int32_t ImageStrip::GetImageHeight(int32_t index) const {
  const ImageStripItem* item = Item(index);
  return item ? item->Height : 0;
}

ByteSet ImageStrip::ExportStrip(std::optional<COLORREF> separator) const {
  std::vector<ByteSet> images;
  images.reserve(items_.size());
  for (const ImageStripItem& item : items_) images.push_back(item.Image);
  return JoinImagesToStrip(images, separator.value_or(separatorColor_));
}

COLORREF ImageStrip::SeparatorColor(std::optional<COLORREF> color) {
  if (color) separatorColor_ = *color;
  return separatorColor_;
}

// ---- Cutting and joining ----

ByteSet CutImageFrame(int32_t frame, const ByteSet& bytes, int32_t y, std::optional<int32_t> width,
                      std::optional<int32_t> height) {
  StreamImage picture;
  if (!Decode(bytes, picture)) return {};
  const PixelSize size = SizeOf(picture.GetImage());
  return CutFrame(AsBitmap(picture), frame, y, width.value_or(size.width), height.value_or(size.height));
}

ByteSet CropImageToPng(const ByteSet& bytes, const Gdiplus::RectF& rect) {
  const OwnedGdipBitmap target = NewArgbBitmap(TruncateSide(rect.Width), TruncateSide(rect.Height));
  if (!target) return {};
  StreamImage picture;
  if (!Decode(bytes, picture)) return {};
  GdipCanvas canvas;
  if (!canvas.FromImage(target.get())) return {};
  canvas.DrawImageRectToRect(picture.GetImage(), 0, 0, rect.Width, rect.Height, rect.X, rect.Y, rect.Width,
                             rect.Height, Gdiplus::UnitPixel);
  canvas.Release();
  return EncodeOwnPng(target.get());
}

ByteSet JoinImagesToStrip(const std::vector<ByteSet>& images, COLORREF separator) {
  std::vector<StreamImage> decoded(images.size());
  std::vector<PixelSize> sizes(images.size());
  int64_t width = static_cast<int64_t>(images.size());
  int32_t height = 0;
  for (size_t i = 0; i < images.size(); ++i) {
    if (Decode(images[i], decoded[i])) sizes[i] = SizeOf(decoded[i].GetImage());
    width += sizes[i].width;
    height = std::max(height, sizes[i].height);
  }
  if (width > INT_MAX) return {};
  const OwnedGdipBitmap strip = NewArgbBitmap(static_cast<int>(width), height);
  if (!strip) return {};

  GdipCanvas canvas;
  if (!canvas.FromImage(strip.get())) return {};
  Gdiplus::GpPen* created = nullptr;
  flat::GdipCreatePen1(ColorToArgb(separator, 255), 1.0f, Gdiplus::UnitPixel, &created);
  const OwnedGdipPen pen(created);
  int64_t x = 0;
  const float bottom = static_cast<float>(height) + 1;
  for (size_t i = 0; i < images.size(); ++i) {
    if (Gdiplus::GpImage* image = decoded[i].GetImage())
      canvas.DrawImageAt(image, static_cast<float>(x), 0, Gdiplus::UnitPixel);
    x += sizes[i].width + 1;
    const float column = static_cast<float>(x - 1);
    if (pen) canvas.DrawLine(pen.get(), column, 0, column, bottom);
    decoded[i].Dispose();
  }
  canvas.Release();
  return EncodeOwnPng(strip.get());
}
