#include "ui/menus_pictures/animation_frames.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ui/drawing/image_header.h"

namespace flat = Gdiplus::DllExports;

namespace {

constexpr PROPID kFrameDelayProperty = 0x5100;
// The time dimension of an animated image's frames.
constexpr GUID kFrameDimensionTime = {0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};

// The frame of the image now selected, copied into a premultiplied bitmap of its size.
OwnedGdipBitmap CopyFrame(Gdiplus::GpImage* image, int width, int height) {
  Gdiplus::GpBitmap* made = nullptr;
  if (flat::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &made) != Gdiplus::Ok)
    return nullptr;
  OwnedGdipBitmap bitmap(made);
  Gdiplus::GpGraphics* graphics = nullptr;
  if (flat::GdipGetImageGraphicsContext(bitmap.get(), &graphics) != Gdiplus::Ok) return nullptr;
  const OwnedGdipGraphics owned(graphics);
  flat::GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceCopy);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (flat::GdipDrawImageRectRect(graphics, image, 0, 0, w, h, 0, 0, w, h, Gdiplus::UnitPixel, nullptr, nullptr,
                                  nullptr) != Gdiplus::Ok)
    return nullptr;
  return bitmap;
}

}  // namespace

std::string ImageTypeOfBytes(const ByteSet& bytes) {
  const uint8_t first = bytes.empty() ? 0 : bytes[0];
  switch (first) {
    case 0xFF: return "JPG";
    case 0x89: return "PNG";
    case 0x47: return "GIF";
    case 0x00: return "ICO";
    case 0x42: return "BMP";
    default: {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      return std::string{kDigits[first >> 4], kDigits[first & 0xF]};
    }
  }
}

std::vector<int> FrameDelays(const uint8_t* value, std::size_t length, int frameCount) {
  std::vector<int> delays(static_cast<std::size_t>(frameCount > 0 ? frameCount : 0), kMissingFrameDelay);
  const std::size_t given = value ? length / 4 : 0;
  for (std::size_t i = 0; i < delays.size() && i < given; ++i) {
    int32_t delay = 0;
    std::memcpy(&delay, value + 4 * i, 4);
    if (delay < 0 && delay >= -0x8000) delay += 0x10000;
    delays[i] = delay == 0 ? kZeroFrameDelay : delay < 0 || delay > 0xFFFF ? kMissingFrameDelay : delay;
  }
  return delays;
}

std::vector<int> GifBlockDelays(const ByteSet& bytes) {
  std::vector<int> delays;
  const auto at = [&](std::size_t i) { return i < bytes.size() ? bytes[i] : 0; };
  int pending = -1;  // the delay of the last control block not yet taken by an image
  for (const GifBlock& block : GifBlocks(bytes)) {
    if (block.image) {
      delays.push_back(pending < 0 ? kMissingFrameDelay : pending == 0 ? kZeroFrameDelay : pending);
      pending = -1;
    } else if (at(block.at + 1) == 0xF9 && at(block.at + 2) >= 4 && block.at + 6 < bytes.size()) {
      pending = at(block.at + 4) | at(block.at + 5) << 8;
    }
  }
  return delays;
}

void AnimationFrames::Clear() {
  count_ = 0;
  width_ = height_ = 0;
  delays_.clear();
  ready_.clear();
  source_.Dispose();
}

int AnimationFrames::Load(const ByteSet& bytes) {
  Clear();
  if (ImageTypeOfBytes(bytes) != "GIF") return 0;
  StreamImage image;
  if (image.LoadFromBytes(bytes) != Gdiplus::Ok || !image.GetImage()) return 0;
  Gdiplus::GpImage* gif = image.GetImage();
  dimension_ = kFrameDimensionTime;
  UINT frames = 0;
  if (flat::GdipImageGetFrameCount(gif, &dimension_, &frames) != Gdiplus::Ok || frames == 0) return 0;
  UINT w = 0, h = 0;
  flat::GdipGetImageWidth(gif, &w);
  flat::GdipGetImageHeight(gif, &h);
  if (w == 0 || h == 0) return 0;

  UINT size = 0;
  std::unique_ptr<uint8_t[]> property;
  const Gdiplus::PropertyItem* item = nullptr;
  if (flat::GdipGetPropertyItemSize(gif, kFrameDelayProperty, &size) == Gdiplus::Ok &&
      size >= sizeof(Gdiplus::PropertyItem)) {
    property = std::make_unique<uint8_t[]>(size);
    auto* read = reinterpret_cast<Gdiplus::PropertyItem*>(property.get());
    if (flat::GdipGetPropertyItem(gif, kFrameDelayProperty, size, read) == Gdiplus::Ok) item = read;
  }
  // The value lies inside the buffer GDI+ filled, after the item itself.
  std::size_t valueLength = 0;
  if (item && item->value) {
    const auto* start = static_cast<const uint8_t*>(item->value);
    const uint8_t* end = property.get() + size;
    if (start >= property.get() && start <= end)
      valueLength = std::min<std::size_t>(item->length, static_cast<std::size_t>(end - start));
  }
  count_ = static_cast<int>(frames);
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  if (item) {
    delays_ = FrameDelays(valueLength > 0 ? static_cast<const uint8_t*>(item->value) : nullptr, valueLength, count_);
  } else {
    delays_ = GifBlockDelays(bytes);
    delays_.resize(static_cast<std::size_t>(count_), kMissingFrameDelay);
  }

  const std::size_t pixels = static_cast<std::size_t>(w) * h * frames;
  if (pixels <= kReadyPixelBudget) {
    ready_.reserve(frames);
    for (UINT j = 0; j < frames; ++j) {
      OwnedGdipBitmap frame;
      if (flat::GdipImageSelectActiveFrame(gif, &dimension_, j) == Gdiplus::Ok) frame = CopyFrame(gif, width_, height_);
      if (!frame) break;
      ready_.push_back(std::move(frame));
    }
  }
  // Frames that could not all be made ready are selected from the image when drawn.
  if (!AllReady()) {
    ready_.clear();
    source_ = std::move(image);
  }
  return count_;
}

int AnimationFrames::Delay(int n) const {
  return n >= 1 && n <= count_ ? delays_[static_cast<std::size_t>(n - 1)] : 0;
}

Gdiplus::GpImage* AnimationFrames::Frame(int n) {
  if (n < 1 || n > count_) return nullptr;
  if (AllReady()) return ready_[static_cast<std::size_t>(n - 1)].get();
  Gdiplus::GpImage* gif = source_.GetImage();
  if (!gif || flat::GdipImageSelectActiveFrame(gif, &dimension_, static_cast<UINT>(n - 1)) != Gdiplus::Ok)
    return nullptr;
  return gif;
}
