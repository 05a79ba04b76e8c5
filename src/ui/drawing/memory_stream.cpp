#include "ui/drawing/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "ui/drawing/gdip_status.h"
#include "ui/drawing/image_header.h"

namespace {

uint32_t ClampToUint32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

void ReleaseComObject(IUnknown* object) {
  if (object) object->Release();
}

// MemoryStream

MemoryStream::MemoryStream(MemoryStream&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      stream_(std::exchange(other.stream_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      retired_(std::move(other.retired_)) {
  other.retired_.clear();
}

MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept {
  if (this != &other) {
    ReleaseAll();
    block_ = std::exchange(other.block_, nullptr);
    stream_ = std::exchange(other.stream_, nullptr);
    size_ = std::exchange(other.size_, 0);
    retired_ = std::move(other.retired_);
    other.retired_.clear();
  }
  return *this;
}

IStream* MemoryStream::LoadBytes(const ByteSet& bytes, std::optional<uint32_t> length) {
  Release(false);
  RetireBlock();
  const uint32_t blockLength = length.value_or(ClampToUint32(bytes.size()));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockLength);
  if (!block) return nullptr;
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream)) || !stream) {
    GlobalFree(block);
    return nullptr;
  }
  // The system may round the block up, and a new stream takes the block's whole size.
  ULARGE_INTEGER streamSize;
  streamSize.QuadPart = blockLength;
  stream->SetSize(streamSize);
  block_ = block;
  stream_ = stream;
  size_ = blockLength;

  const size_t count = std::min<size_t>(blockLength, bytes.size());
  if (count > 0) {
    HGLOBAL current = GetHGlobal();
    if (void* address = GlobalLock(current)) {
      std::memcpy(address, bytes.data(), count);
      GlobalUnlock(current);
    }
  }
  return stream_;
}

void MemoryStream::Release(bool freeMemory) {
  if (stream_) {
    block_ = GetHGlobal();
    size_ = StreamSize();
    stream_->Release();
    stream_ = nullptr;
  }
  if (!freeMemory) return;
  if (block_) GlobalFree(block_);
  block_ = nullptr;
  size_ = 0;
  for (HGLOBAL block : retired_) GlobalFree(block);
  retired_.clear();
}

uint32_t MemoryStream::GetSize() const {
  HGLOBAL block = GetHGlobal();
  if (!block) return 0;
  const uint32_t logical = stream_ ? StreamSize() : size_;
  return std::min(logical, ClampToUint32(GlobalSize(block)));
}

HGLOBAL MemoryStream::GetHGlobal() const {
  HGLOBAL block = nullptr;
  if (stream_ && SUCCEEDED(GetHGlobalFromStream(stream_, &block)) && block) return block;
  return block_;
}

bool MemoryStream::AttachStream(IStream* stream) {
  Release(false);
  RetireBlock();
  stream_ = stream;
  HGLOBAL block = nullptr;
  if (!stream || FAILED(GetHGlobalFromStream(stream, &block)) || !block) return false;
  // A stream over a block this object kept from an earlier load owns that block now.
  retired_.erase(std::remove(retired_.begin(), retired_.end(), block), retired_.end());
  block_ = block;
  size_ = StreamSize();
  return true;
}

ByteSet MemoryStream::ReadAll() const {
  ByteSet bytes;
  const uint32_t size = GetSize();
  if (size == 0) return bytes;
  HGLOBAL block = GetHGlobal();
  const void* address = GlobalLock(block);
  if (!address) return bytes;
  bytes.assign(static_cast<const uint8_t*>(address), static_cast<const uint8_t*>(address) + size);
  GlobalUnlock(block);
  return bytes;
}

uint32_t MemoryStream::StreamSize() const {
  STATSTG stat{};
  if (stream_ && SUCCEEDED(stream_->Stat(&stat, STATFLAG_NONAME))) return ClampToUint32(stat.cbSize.QuadPart);
  return size_;
}

void MemoryStream::RetireBlock() {
  if (block_) retired_.push_back(block_);
  block_ = nullptr;
  size_ = 0;
}

// StreamImage

StreamImage::StreamImage(StreamImage&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)), stream_(std::move(other.stream_)) {}

StreamImage& StreamImage::operator=(StreamImage&& other) noexcept {
  if (this != &other) {
    Dispose();
    image_ = std::exchange(other.image_, nullptr);
    stream_ = std::move(other.stream_);
  }
  return *this;
}

void StreamImage::Dispose() {
  if (image_) Gdiplus::DllExports::GdipDisposeImage(image_);
  image_ = nullptr;
  stream_.ReleaseAll();
}

Gdiplus::GpStatus StreamImage::LoadFromBytes(const ByteSet& bytes, bool useColorManagement) {
  Dispose();
  if (ClaimsTooManyPixels(bytes)) {
    RecordGdipStatus(Gdiplus::OutOfMemory);
    return Gdiplus::OutOfMemory;
  }
  IStream* stream = stream_.LoadBytes(bytes);
  if (!stream) {
    RecordGdipStatus(Gdiplus::OutOfMemory);
    return Gdiplus::OutOfMemory;
  }
  Gdiplus::GpBitmap* bitmap = nullptr;
  const Gdiplus::GpStatus status = useColorManagement
                                       ? Gdiplus::DllExports::GdipCreateBitmapFromStreamICM(stream, &bitmap)
                                       : Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &bitmap);
  RecordGdipStatus(status);
  image_ = bitmap;
  return status;
}

// HGlobalImage

HGlobalImage::HGlobalImage(HGlobalImage&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      stream_(std::exchange(other.stream_, nullptr)),
      image_(std::exchange(other.image_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

HGlobalImage& HGlobalImage::operator=(HGlobalImage&& other) noexcept {
  if (this != &other) {
    Dispose();
    block_ = std::exchange(other.block_, nullptr);
    stream_ = std::exchange(other.stream_, nullptr);
    image_ = std::exchange(other.image_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void HGlobalImage::Dispose() {
  if (image_) Gdiplus::DllExports::GdipDisposeImage(image_);
  image_ = nullptr;
  if (stream_) {
    // The stream may have moved the block.
    HGLOBAL block = nullptr;
    if (SUCCEEDED(GetHGlobalFromStream(stream_, &block)) && block) block_ = block;
    stream_->Release();
  }
  stream_ = nullptr;
  if (block_) GlobalFree(block_);
  block_ = nullptr;
  width_ = 0;
  height_ = 0;
}

bool HGlobalImage::LoadFromBytes(const ByteSet& bytes) {
  Dispose();
  const size_t count = bytes.size();
  if (count < 5 || ClaimsTooManyPixels(bytes)) return false;
  block_ = GlobalAlloc(GMEM_MOVEABLE, count);
  if (!block_) return false;
  if (FAILED(CreateStreamOnHGlobal(block_, FALSE, &stream_)) || !stream_) {
    stream_ = nullptr;
    return false;
  }
  void* address = GlobalLock(block_);
  if (!address) return false;
  std::memcpy(address, bytes.data(), count);
  GlobalUnlock(block_);
  // The stream took the block's size, which the system may have rounded up.
  ULARGE_INTEGER streamSize;
  streamSize.QuadPart = count;
  stream_->SetSize(streamSize);
  Gdiplus::GpBitmap* bitmap = nullptr;
  Gdiplus::DllExports::GdipCreateBitmapFromStream(stream_, &bitmap);
  image_ = bitmap;
  return image_ != nullptr;
}

uint32_t HGlobalImage::GetWidth() {
  if (image_ && width_ == 0) {
    uint32_t width = 0, height = 0;
    LoadSize(width, height);
  }
  return width_;
}

uint32_t HGlobalImage::GetHeight() {
  if (image_ && height_ == 0) {
    uint32_t width = 0, height = 0;
    LoadSize(width, height);
  }
  return height_;
}

void HGlobalImage::LoadSize(uint32_t& width, uint32_t& height) {
  if (image_ && width_ == 0) {
    UINT readWidth = 0, readHeight = 0;
    Gdiplus::DllExports::GdipGetImageWidth(image_, &readWidth);
    Gdiplus::DllExports::GdipGetImageHeight(image_, &readHeight);
    width_ = readWidth;
    height_ = readHeight;
    if (width_ == 0 || height_ == 0) Dispose();
  }
  width = width_;
  height = height_;
}
