#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/shell/text.h"

// Releases one reference of a COM object; nothing for null.
void ReleaseComObject(IUnknown* object);

// A movable global memory block with a COM stream over it. The stream never frees the block
// (it is made with delete-on-release off): the object owns one stream reference and the
// block, and its destruction releases both. User-interface thread only.
class MemoryStream {
 public:
  MemoryStream() = default;
  ~MemoryStream() { ReleaseAll(); }
  MemoryStream(MemoryStream&& other) noexcept;
  MemoryStream& operator=(MemoryStream&& other) noexcept;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  // A new zero-filled block of the length (default: the number of bytes) holding the bytes,
  // at most length of them, and a stream over it positioned at 0; the stream, or null when
  // no block could be made. A block held before is kept until the object frees its memory,
  // because an image made from the old stream may still read it.
  IStream* LoadBytes(const ByteSet& bytes, std::optional<uint32_t> length = std::nullopt);

  // Releases the stream; with freeMemory also frees the block (and every block kept from
  // earlier loads). Without it the block and what was written stay readable.
  void Release(bool freeMemory = false);
  void ReleaseAll() { Release(true); }

  // The logical size: what the stream holds (what was loaded or written), never the slack
  // of the block beyond it. 0 without a block.
  uint32_t GetSize() const;

  // The stream, without adding a reference; null when none is held.
  IStream* GetStream() const { return stream_; }
  // The block, as the stream holds it now (growing the stream may move it).
  HGLOBAL GetHGlobal() const;

  // Takes over the caller's reference to a stream on a global memory block, and that block:
  // both are this object's now. The stream must have been made with delete-on-release off,
  // or the block would be freed twice. True when its block was found.
  bool AttachStream(IStream* stream);

  // Copies of the logical bytes of the block; empty without a block.
  ByteSet ReadAll() const;

 private:
  uint32_t StreamSize() const;
  void RetireBlock();

  HGLOBAL block_ = nullptr;
  IStream* stream_ = nullptr;
  uint32_t size_ = 0;                // logical size while no stream is held
  std::vector<HGLOBAL> retired_;     // blocks of earlier loads, freed with the memory
};

// A GDI+ bitmap decoded from bytes through an owned memory stream. GDI+ reads a stream-backed
// bitmap from its stream for as long as the image lives, so the block is freed only after the
// image has been disposed. The object owns the image: Dispose and the destructor dispose it,
// and a handle taken with GetImage is not used after that.
class StreamImage {
 public:
  StreamImage() = default;
  ~StreamImage() { Dispose(); }
  StreamImage(StreamImage&& other) noexcept;
  StreamImage& operator=(StreamImage&& other) noexcept;
  StreamImage(const StreamImage&) = delete;
  StreamImage& operator=(const StreamImage&) = delete;

  // Disposes the image, then releases the stream and frees its memory.
  void Dispose();

  // Decodes the bytes (with colour management when asked for); the GDI+ status, also kept
  // in LastGdipStatus. An image held before is disposed first.
  Gdiplus::GpStatus LoadFromBytes(const ByteSet& bytes, bool useColorManagement = false);

  Gdiplus::GpImage* GetImage() const { return image_; }
  // Takes ownership of the handle; the previous image is not disposed and becomes the
  // caller's (taken with GetImage before).
  void SetImage(Gdiplus::GpImage* image) { image_ = image; }

 private:
  Gdiplus::GpImage* image_ = nullptr;
  MemoryStream stream_;
};

// An image decoded from bytes that keeps its own block, stream and image together, with its
// size read on first demand. For images that live as long as the program.
class HGlobalImage {
 public:
  HGlobalImage() = default;
  ~HGlobalImage() { Dispose(); }
  HGlobalImage(HGlobalImage&& other) noexcept;
  HGlobalImage& operator=(HGlobalImage&& other) noexcept;
  HGlobalImage(const HGlobalImage&) = delete;
  HGlobalImage& operator=(const HGlobalImage&) = delete;

  // Disposes the image, releases the stream, frees the block, forgets the size.
  void Dispose();
  // True when an image was decoded; 4 bytes or fewer are no image. Stores no GDI+ status.
  bool LoadFromBytes(const ByteSet& bytes);

  uint32_t GetWidth();
  uint32_t GetHeight();
  // Reads the size once; an image with a side of 0 is disposed. Gives the width and height
  // held afterwards.
  void LoadSize(uint32_t& width, uint32_t& height);

  Gdiplus::GpImage* GetImage() const { return image_; }

 private:
  HGLOBAL block_ = nullptr;
  IStream* stream_ = nullptr;
  Gdiplus::GpImage* image_ = nullptr;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};
