#include "ui/drawing/memory_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "ui/drawing/gdip_status.h"
#include "ui/drawing/image_header.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/png_codec.h"

namespace {

uint32_t ClampToUint32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

// MemoryStream

MemoryStream::MemoryStream(MemoryStream&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      stream_(std::move(other.stream_)),
      size_(std::exchange(other.size_, 0)),
      retired_(std::move(other.retired_)) {
  other.retired_.clear();
}

MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept {
  if (this != &other) {
    ReleaseAll();
    block_ = std::exchange(other.block_, nullptr);
    stream_ = std::move(other.stream_);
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
  Microsoft::WRL::ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(block, FALSE, stream.GetAddressOf())) || !stream) {
    GlobalFree(block);
    return nullptr;
  }
  // The system may round the block up, and a new stream takes the block's whole size.
  ULARGE_INTEGER streamSize;
  streamSize.QuadPart = blockLength;
  stream->SetSize(streamSize);
  block_ = block;
  stream_ = std::move(stream);
  size_ = blockLength;

  const size_t count = std::min<size_t>(blockLength, bytes.size());
  if (count > 0) {
    HGLOBAL current = GetHGlobal();
    if (void* address = GlobalLock(current)) {
      std::memcpy(address, bytes.data(), count);
      GlobalUnlock(current);
    }
  }
  return stream_.Get();
}

void MemoryStream::Release(bool freeMemory) {
  if (stream_) {
    block_ = GetHGlobal();
    size_ = StreamSize();
    stream_.Reset();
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
  if (stream_ && SUCCEEDED(GetHGlobalFromStream(stream_.Get(), &block)) && block) return block;
  return block_;
}

bool MemoryStream::AttachStream(IStream* stream) {
  Release(false);
  RetireBlock();
  stream_.Attach(stream);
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

// The read-only byte stream

namespace {

std::atomic<uint32_t> decodeCount{0};

// The interface is a private base: a stream is handed out only by New and Clone and deleted
// only by its own Release, so nothing reaches the interface's non-virtual destructor.
class ByteStream final : private IStream {
 public:
  static IStream* New(std::shared_ptr<const ByteSet> bytes, uint64_t position) {
    return new (std::nothrow) ByteStream(std::move(bytes), position);
  }
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISequentialStream) || IsEqualIID(id, IID_IStream)) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // A short read answers S_OK with the count, as the system's memory stream does.
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && count > 0) return STG_E_INVALIDPOINTER;
    const ULONG copied = static_cast<ULONG>(std::min<uint64_t>(count, Remaining()));
    if (copied > 0) std::memcpy(buffer, bytes_->data() + position_, copied);
    position_ += copied;
    if (read) *read = copied;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override {
    if (written) *written = 0;
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
      case STREAM_SEEK_END: base = static_cast<int64_t>(bytes_->size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    const int64_t offset = move.QuadPart;
    // Before the start, or beyond what a position can hold: refused, the position kept.
    if (offset < 0 ? base + offset < 0 : base > std::numeric_limits<int64_t>::max() - offset)
      return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(base + offset);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    if (read) read->QuadPart = 0;
    if (written) written->QuadPart = 0;
    if (!target) return STG_E_INVALIDPOINTER;
    uint64_t left = std::min<uint64_t>(count.QuadPart, Remaining());
    while (left > 0) {
      const ULONG chunk = static_cast<ULONG>(std::min<uint64_t>(left, 1u << 20));
      ULONG done = 0;
      const HRESULT result = target->Write(bytes_->data() + position_, chunk, &done);
      done = std::min(done, chunk);
      position_ += chunk;
      left -= chunk;
      if (read) read->QuadPart += chunk;
      if (written) written->QuadPart += done;
      if (FAILED(result)) return result;
    }
    return S_OK;
  }
  // Nothing is ever changed, so there is nothing to commit or revert.
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  // The stream has no name, whatever the flag asks.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = bytes_->size();
    stat->grfMode = STGM_READ | STGM_SHARE_DENY_WRITE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
    if (!clone) return STG_E_INVALIDPOINTER;
    *clone = New(bytes_, position_);
    return *clone ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ByteStream(std::shared_ptr<const ByteSet> bytes, uint64_t position) : bytes_(std::move(bytes)), position_(position) {}
  ~ByteStream() = default;

  uint64_t Remaining() const { return position_ < bytes_->size() ? bytes_->size() - position_ : 0; }

  LONG references_ = 1;
  const std::shared_ptr<const ByteSet> bytes_;
  uint64_t position_;
};

}  // namespace

IStream* CreateByteStream(std::shared_ptr<const ByteSet> bytes) {
  if (!bytes) return nullptr;
  return ByteStream::New(std::move(bytes), 0);
}

uint32_t ImageDecodeCount() { return decodeCount.load(); }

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
  stream_.Reset();
}

Gdiplus::GpStatus StreamImage::LoadFromBytes(const ByteSet& bytes, bool useColorManagement) {
  return LoadFromBytes(std::make_shared<const ByteSet>(bytes), useColorManagement);
}

Gdiplus::GpStatus StreamImage::LoadFromBytes(std::shared_ptr<const ByteSet> bytes, bool useColorManagement) {
  const Gdiplus::GpStatus status = Load(std::move(bytes), useColorManagement);
  RecordGdipStatus(status);
  return status;
}

Gdiplus::GpStatus StreamImage::Load(std::shared_ptr<const ByteSet> bytes, bool useColorManagement) {
  Dispose();
  // Decoders fill the whole picture a header states before reading a pixel of it, work
  // through every value a TIFF directory states, and Wine's reads a GIF's missing colours
  // through a null pointer.
  if (bytes && ClaimsTooManyPixels(*bytes)) return Gdiplus::OutOfMemory;
  if (bytes && (StatesValuesPastItsEnd(*bytes) || HasImageWithoutColours(*bytes))) return Gdiplus::InvalidParameter;
  // The PNGs the library keeps are read here, without the system's imaging codecs.
  if (bytes && !useColorManagement) {
    if (std::optional<PngPixels> pixels = DecodePng(*bytes, kMaxDecodedPixels)) {
      ++decodeCount;
      OwnedGdipBitmap bitmap = BitmapOfPixels(pixels->width, pixels->height, pixels->argb.data(), pixels->width);
      if (!bitmap) return Gdiplus::OutOfMemory;
      image_ = bitmap.release();
      return Gdiplus::Ok;
    }
  }
  Microsoft::WRL::ComPtr<IStream> stream;
  stream.Attach(CreateByteStream(bytes ? std::move(bytes) : std::make_shared<const ByteSet>()));
  if (!stream) return Gdiplus::OutOfMemory;
  ++decodeCount;
  Gdiplus::GpBitmap* bitmap = nullptr;
  const Gdiplus::GpStatus status = useColorManagement
                                       ? Gdiplus::DllExports::GdipCreateBitmapFromStreamICM(stream.Get(), &bitmap)
                                       : Gdiplus::DllExports::GdipCreateBitmapFromStream(stream.Get(), &bitmap);
  if (status == Gdiplus::Ok && bitmap) {
    image_ = bitmap;
    stream_ = std::move(stream);
  } else if (bitmap) {
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
  }
  return status;
}

StreamImage StreamImage::Clone() const {
  StreamImage copy;
  Gdiplus::GpImage* cloned = nullptr;
  if (!image_ || Gdiplus::DllExports::GdipCloneImage(image_, &cloned) != Gdiplus::Ok || !cloned) return copy;
  copy.image_ = cloned;
  copy.stream_ = stream_;
  return copy;
}

OwnedGdipImage StreamImage::Detach() {
  OwnedGdipImage image(std::exchange(image_, nullptr));
  stream_.Reset();
  return image;
}

// DecodedImage

DecodedImage::DecodedImage(const DecodedImage& other)
    : source_(other.source_), turn_(other.turn_), image_(other.image_.Clone()) {
  // An image that could not be copied is decoded again when asked for.
  if (other.image_.GetImage() && !image_.GetImage()) source_.reset();
}

DecodedImage& DecodedImage::operator=(const DecodedImage& other) {
  if (this != &other) *this = DecodedImage(other);
  return *this;
}

Gdiplus::GpImage* DecodedImage::Decode(const ByteSet& bytes, Gdiplus::RotateFlipType turn) {
  if (source_ && *source_ == bytes && turn_ == turn) return image_.GetImage();
  source_ = std::make_shared<const ByteSet>(bytes);
  turn_ = turn;
  if (bytes.empty() || image_.LoadFromBytes(source_) != Gdiplus::Ok || !image_.GetImage()) {
    image_.Dispose();
    return nullptr;
  }
  if (turn != Gdiplus::RotateNoneFlipNone && Gdiplus::DllExports::GdipImageRotateFlip(image_.GetImage(), turn) != Gdiplus::Ok)
    image_.Dispose();
  return image_.GetImage();
}

void DecodedImage::Clear() {
  image_.Dispose();
  source_.reset();
}

// HGlobalImage

HGlobalImage::HGlobalImage(HGlobalImage&& other) noexcept
    : image_(std::move(other.image_)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

HGlobalImage& HGlobalImage::operator=(HGlobalImage&& other) noexcept {
  if (this != &other) {
    image_ = std::move(other.image_);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void HGlobalImage::Dispose() {
  image_.Dispose();
  width_ = 0;
  height_ = 0;
}

bool HGlobalImage::LoadFromBytes(const ByteSet& bytes) {
  Dispose();
  if (bytes.size() < 5) return false;
  image_.Load(std::make_shared<const ByteSet>(bytes), false);
  return image_.GetImage() != nullptr;
}

uint32_t HGlobalImage::GetWidth() {
  if (image_.GetImage() && width_ == 0) {
    uint32_t width = 0, height = 0;
    LoadSize(width, height);
  }
  return width_;
}

uint32_t HGlobalImage::GetHeight() {
  if (image_.GetImage() && height_ == 0) {
    uint32_t width = 0, height = 0;
    LoadSize(width, height);
  }
  return height_;
}

void HGlobalImage::LoadSize(uint32_t& width, uint32_t& height) {
  if (image_.GetImage() && width_ == 0) {
    UINT readWidth = 0, readHeight = 0;
    Gdiplus::DllExports::GdipGetImageWidth(image_.GetImage(), &readWidth);
    Gdiplus::DllExports::GdipGetImageHeight(image_.GetImage(), &readHeight);
    width_ = readWidth;
    height_ = readHeight;
    if (width_ == 0 || height_ == 0) Dispose();
  }
  width = width_;
  height = height_;
}
