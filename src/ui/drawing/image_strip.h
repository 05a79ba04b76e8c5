#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/shell/text.h"

inline constexpr COLORREF kStripSeparatorColor = 0xFF00FF;  // magenta

// One image of a strip: encoded bytes (PNG for every piece the strip cuts itself) and size.
struct ImageStripItem {
  ByteSet Image;
  int32_t Width = 0;
  int32_t Height = 0;
};

// The small images a control cuts out of one picture, in which they stand side by side
// separated by one-pixel columns of a separator colour, or as frames of equal size. Items
// are handed out by 1-based index, always as copies. A value: copies are deep.
//
// A new strip has separator colour 0 (black) until Clear, Reset, LoadStrip or
// SeparatorColor sets one. User-interface thread only.
class ImageStrip {
 public:
  // Clears, sets the colour, then cuts the picture at its separator columns; the count.
  int32_t LoadStrip(const ByteSet& bytes, COLORREF separator = kStripSeparatorColor);
  // Clears and sets the colour; the colour.
  COLORREF Reset(COLORREF separator = kStripSeparatorColor);
  // Replaces the items by frames of the given width cut side by side (height: top to
  // bottom). With guides, each frame gets magenta lines one pixel either side of its middle
  // row and column, as nine-grid skins carry them. A last, partial frame keeps only what is
  // left of the picture. A frame size below 1 cuts nothing. The count.
  int32_t SplitByWidth(const ByteSet& bytes, int32_t frameWidth, bool markGuides = false);
  int32_t SplitByHeight(const ByteSet& bytes, int32_t frameHeight, bool markGuides = false);
  // Clears, then adds frames 1 to count of the given size from the top row of the picture;
  // frames not wholly inside it are left out. The count.
  int32_t LoadFrames(const ByteSet& bytes, int32_t count, int32_t frameWidth, int32_t frameHeight);
  // Appends the bytes unchanged, sized by decoding them (0 x 0 when they do not decode); the
  // new count, 0 for empty bytes.
  int32_t AddImage(const ByteSet& bytes);
  // False for an index out of range. The height becomes the tallest remaining image's.
  bool RemoveImage(int32_t index);
  // Appends the pieces between the separator columns (tested in the third pixel row only,
  // from column 1 on, against the colour made opaque); the count, 0 for empty bytes. A
  // separator in the last column ends the picture; two adjacent ones give an empty item.
  int32_t SplitBySeparator(const ByteSet& bytes);
  // A copy of the item's bytes; empty out of range.
  ByteSet GetImage(int32_t index) const;
  int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }
  int32_t GetTotalWidth() const { return totalWidth_; }
  int32_t GetHeight() const { return height_; }
  // 0 out of range.
  int32_t GetImageWidth(int32_t index) const;
  int32_t GetImageHeight(int32_t index) const;
  // No items, sizes 0, separator magenta.
  void Clear();
  // Every image joined into one strip (JoinImagesToStrip), separated by the given colour or
  // the strip's own; PNG bytes, empty for an empty strip.
  ByteSet ExportStrip(std::optional<COLORREF> separator = std::nullopt) const;
  // Stores the colour when given; the colour.
  COLORREF SeparatorColor(std::optional<COLORREF> color = std::nullopt);
  bool IsValid() const { return !items_.empty() && totalWidth_ > 0; }
  // Replaces one item's bytes (kept unchanged) and size; false out of range. The total width
  // follows, the height stays.
  bool ReplaceImage(int32_t index, const ByteSet& bytes);

 private:
  int32_t Split(const ByteSet& bytes, int32_t frameSize, bool markGuides, bool across);
  const ImageStripItem* Item(int32_t index) const;

  int32_t totalWidth_ = 0;
  int32_t height_ = 0;
  std::vector<ImageStripItem> items_;
  COLORREF separatorColor_ = 0;
};

// PNG bytes of frame n (from 1) of the picture: the area ((n - 1) x width, y, width, height),
// a missing width or height being the picture's own, in the picture's own pixel format.
// Empty when that area does not lie wholly inside the picture.
ByteSet CutImageFrame(int32_t frame, const ByteSet& bytes, int32_t y = 0, std::optional<int32_t> width = std::nullopt,
                      std::optional<int32_t> height = std::nullopt);

// PNG bytes of a new 32-bit ARGB bitmap of the rectangle's (whole-pixel) size holding that
// rectangle of the picture; empty when a side is below 1 or the bytes do not decode.
ByteSet CropImageToPng(const ByteSet& bytes, const Gdiplus::RectF& rect);

// One strip of the images: each followed by a one-pixel separator column (the last one too),
// as high as the tallest, lower ones leaving transparent rows below them. An image that does
// not decode counts as 0 x 0 and leaves only its separator. PNG bytes; empty for no images.
ByteSet JoinImagesToStrip(const std::vector<ByteSet>& images, COLORREF separator = kStripSeparatorColor);
