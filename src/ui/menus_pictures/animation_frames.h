#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/text.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_stream.h"

// A frame's delay, in hundredths of a second, for a frame whose image says none, and for
// one that says 0.
inline constexpr int kMissingFrameDelay = 10;
inline constexpr int kZeroFrameDelay = 7;

// The kind of image bytes by their first byte: "GIF", "PNG", "JPG", "BMP", "ICO", or the
// byte's two hexadecimal digits; "00" names an icon, and empty bytes count as that.
std::string ImageTypeOfBytes(const ByteSet& bytes);

// The delays of frameCount frames from the value of a GIF's frame-delay property (32-bit
// hundredths, one per frame, each from a 16-bit field): a delay of 0 becomes kZeroFrameDelay,
// a frame past the property's end or with a value no such field holds gets kMissingFrameDelay.
// Wine's GDI+ extends the sign of a field of 0x8000 or more; such a value reads as the field.
std::vector<int> FrameDelays(const uint8_t* value, std::size_t length, int frameCount);

// The delays of a GIF's frames read from its own blocks, for images whose decoder gives no
// frame-delay property (one-frame GIFs): each image takes the delay of the graphic control
// block before it, 0 becoming kZeroFrameDelay, none kMissingFrameDelay. Stops at the first
// block that does not fit in the bytes.
std::vector<int> GifBlockDelays(const ByteSet& bytes);

// The frames of an animated GIF, each decoded once: while they fit in the budget every
// frame is kept ready as a premultiplied bitmap, and drawing one costs a blit; a GIF too
// large for that keeps its decoded image and selects a frame when it is drawn.
class AnimationFrames {
 public:
  // Ready frames take at most this many pixels together.
  static constexpr std::size_t kReadyPixelBudget = 16u << 20;

  // Splits a GIF; any other image gives no frames. The frame count.
  int Load(const ByteSet& bytes);
  void Clear();

  int Count() const { return count_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Frame n (1-based) in hundredths of a second; 0 outside the frames.
  int Delay(int n) const;
  const std::vector<int>& Delays() const { return delays_; }
  bool AllReady() const { return count_ > 0 && ready_.size() == static_cast<std::size_t>(count_); }
  // Frame n ready to draw, valid until the next call; null outside the frames.
  Gdiplus::GpImage* Frame(int n);

 private:
  int count_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<int> delays_;
  std::vector<OwnedGdipBitmap> ready_;
  StreamImage source_;  // kept only when the frames are not all ready
  GUID dimension_{};
};
