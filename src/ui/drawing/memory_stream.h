#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <utility>

#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/shell/text.h"
#include "ui/drawing/gdip_owners.h"

// A movable global memory block with a COM stream over it, for encoders to write into (images
// are decoded through CreateByteStream). The stream never frees the block (it is made with
// delete-on-release off): the object owns one stream reference and the block, and its
// destruction releases both. User-interface thread only.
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
  IStream* GetStream() const { return stream_.Get(); }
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
  Microsoft::WRL::ComPtr<IStream> stream_;
  uint32_t size_ = 0;                // logical size while no stream is held
  std::vector<HGLOBAL> retired_;     // blocks of earlier loads, freed with the memory
};

// A read-only COM stream over bytes it shares with its clones, with one reference for the
// caller (null when out of memory). Every decoder reads images through one: a read at or past
// the end gives no bytes, however far a seek went. (The system's stream on a global block
// copies from beyond its block when read after a seek past the end, and decoders follow a
// hostile offset there. The shell's memory stream copies the bytes, takes writes and size
// changes, keeps 32-bit positions and, under Wine, cannot be cloned.) Writes and size changes
// are refused.
IStream* CreateByteStream(std::shared_ptr<const ByteSet> bytes);

// How many images this process has decoded from bytes; lets a caller see that work is done
// once.
uint32_t ImageDecodeCount();

// A GDI+ bitmap decoded from bytes through a read-only stream of its own. GDI+ may read a
// stream-backed bitmap from its stream for as long as the image lives; the stream holds the
// bytes, so they live as long as it. The object owns the image: Dispose and the destructor
// dispose it, and a handle taken with GetImage is not used after that. Detach gives it away.
class StreamImage {
 public:
  StreamImage() = default;
  ~StreamImage() { Dispose(); }
  StreamImage(StreamImage&& other) noexcept;
  StreamImage& operator=(StreamImage&& other) noexcept;
  StreamImage(const StreamImage&) = delete;
  StreamImage& operator=(const StreamImage&) = delete;

  // Disposes the image, then releases the stream and the bytes.
  void Dispose();

  // Decodes the bytes (with colour management when asked for); the GDI+ status, also kept
  // in LastGdipStatus. An image held before is disposed first.
  Gdiplus::GpStatus LoadFromBytes(const ByteSet& bytes, bool useColorManagement = false);
  // The same for bytes the caller shares with the stream instead of copying them.
  Gdiplus::GpStatus LoadFromBytes(std::shared_ptr<const ByteSet> bytes, bool useColorManagement = false);

  Gdiplus::GpImage* GetImage() const { return image_; }

  // A holder of its own copy of the image, reading the same bytes; empty when there is no
  // image or GDI+ cannot copy it.
  StreamImage Clone() const;

  // Gives the image to the caller, who disposes it; this object is empty afterwards. GDI+
  // keeps its own reference to the stream, and with it the bytes, while the image needs it.
  OwnedGdipImage Detach();

 private:
  friend class HGlobalImage;
  // LoadFromBytes without storing the status.
  Gdiplus::GpStatus Load(std::shared_ptr<const ByteSet> bytes, bool useColorManagement);

  Gdiplus::GpImage* image_ = nullptr;
  Microsoft::WRL::ComPtr<IStream> stream_;
};

// The image of some bytes, optionally turned, decoded and turned again only when the bytes or
// the turn change: Decode compares them with those of the image held, remembering also bytes
// that did not decode. A copy holds its own copy of the image, so copies share no GDI+ object.
// User-interface thread only.
class DecodedImage {
 public:
  DecodedImage() = default;
  DecodedImage(const DecodedImage& other);
  DecodedImage& operator=(const DecodedImage& other);
  DecodedImage(DecodedImage&&) noexcept = default;
  DecodedImage& operator=(DecodedImage&&) noexcept = default;

  // The image of the bytes, turned; null for empty bytes, bytes that do not decode or an
  // image that does not turn.
  Gdiplus::GpImage* Decode(const ByteSet& bytes, Gdiplus::RotateFlipType turn = Gdiplus::RotateNoneFlipNone);
  // Forgets the image and its bytes.
  void Clear();

 private:
  std::shared_ptr<const ByteSet> source_;  // the bytes last given; null: none yet
  Gdiplus::RotateFlipType turn_ = Gdiplus::RotateNoneFlipNone;
  StreamImage image_;
};

// An image decoded from bytes that keeps its stream and image together, with its size read
// on first demand. For images that live as long as the program.
class HGlobalImage {
 public:
  HGlobalImage() = default;
  ~HGlobalImage() { Dispose(); }
  HGlobalImage(HGlobalImage&& other) noexcept;
  HGlobalImage& operator=(HGlobalImage&& other) noexcept;
  HGlobalImage(const HGlobalImage&) = delete;
  HGlobalImage& operator=(const HGlobalImage&) = delete;

  // Disposes the image, releases the stream and the bytes, forgets the size.
  void Dispose();
  // True when an image was decoded; 4 bytes or fewer are no image. Stores no GDI+ status.
  bool LoadFromBytes(const ByteSet& bytes);

  uint32_t GetWidth();
  uint32_t GetHeight();
  // Reads the size once; an image with a side of 0 is disposed. Gives the width and height
  // held afterwards.
  void LoadSize(uint32_t& width, uint32_t& height);

  Gdiplus::GpImage* GetImage() const { return image_.GetImage(); }

 private:
  StreamImage image_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};
