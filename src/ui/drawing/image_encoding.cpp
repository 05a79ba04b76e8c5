#include "ui/drawing/image_encoding.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "ui/drawing/gdip_status.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/png_codec.h"

namespace {

// Bytes of one value of an EncoderParameterValueType; 0 for types whose size is not fixed.
size_t ValueSize(uint32_t type) {
  switch (type) {
    case Gdiplus::EncoderParameterValueTypeByte:
    case Gdiplus::EncoderParameterValueTypeASCII:
    case Gdiplus::EncoderParameterValueTypeUndefined:
      return 1;
    case Gdiplus::EncoderParameterValueTypeShort:
      return 2;
    case Gdiplus::EncoderParameterValueTypeLong:
      return 4;
    case Gdiplus::EncoderParameterValueTypeRational:
    case Gdiplus::EncoderParameterValueTypeLongRange:
      return 8;
    case Gdiplus::EncoderParameterValueTypeRationalRange:
      return 16;
    default:
      return 0;
  }
}

// GDI+'s EncoderParameters block for the set, in memory of the caller's. The values are not
// copied: the block points into the set, which outlives the save. GDI+ is told of no more
// items than the set holds. Empty when an item's bytes cannot hold its declared values.
bool BuildEncoderParameters(const EncoderParamSet& set, std::vector<std::byte>& block) {
  const size_t count = std::min<size_t>(set.Count, set.Items.size());
  block.assign(offsetof(Gdiplus::EncoderParameters, Parameter) + std::max<size_t>(count, 1) *
                                                                     sizeof(Gdiplus::EncoderParameter),
               std::byte{0});
  auto* parameters = reinterpret_cast<Gdiplus::EncoderParameters*>(block.data());
  parameters->Count = static_cast<UINT>(count);
  for (size_t i = 0; i < count; ++i) {
    const EncoderParamItem& item = set.Items[i];
    const size_t valueSize = ValueSize(item.Type);
    if (item.NumberOfValues > 0 && (valueSize == 0 || item.Value.size() / valueSize < item.NumberOfValues))
      return false;
    Gdiplus::EncoderParameter& parameter = parameters->Parameter[i];
    parameter.Guid = TextToGuid(item.Guid);
    parameter.NumberOfValues = item.NumberOfValues;
    parameter.Type = item.Type;
    parameter.Value = item.Value.empty() ? nullptr : const_cast<uint8_t*>(item.Value.data());
  }
  return true;
}

}  // namespace

ByteSet EncodeImage(Gdiplus::GpImage* image, std::string_view format, const EncoderParamSet* parameters) {
  if (format.empty()) format = kPngFormatText;
  const CLSID encoder = TextToGuid(FindEncoderClsid(format));

  std::vector<std::byte> parameterBlock;
  if (parameters && !BuildEncoderParameters(*parameters, parameterBlock)) {
    RecordGdipStatus(Gdiplus::InvalidParameter);
    return {};
  }

  MemoryStream target;
  IStream* stream = target.LoadBytes({});
  if (!stream) {
    RecordGdipStatus(Gdiplus::OutOfMemory);
    return {};
  }
  RecordGdipStatus(Gdiplus::DllExports::GdipSaveImageToStream(
      image, stream, &encoder,
      parameters ? reinterpret_cast<const Gdiplus::EncoderParameters*>(parameterBlock.data()) : nullptr));
  ByteSet bytes = target.ReadAll();
  target.Release(false);
  return bytes;
}

ByteSet EncodeOwnPng(Gdiplus::GpBitmap* bitmap) {
  UINT width = 0, height = 0;
  if (!bitmap || Gdiplus::DllExports::GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok ||
      Gdiplus::DllExports::GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok || width < 1 || height < 1 ||
      width > INT_MAX || height > INT_MAX)
    return {};
  const Gdiplus::GpRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  Gdiplus::BitmapData data{};
  if (Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
      Gdiplus::Ok)
    return {};
  ByteSet bytes;
  if (data.Stride > 0)
    bytes = EncodePng(static_cast<int>(width), static_cast<int>(height), static_cast<const uint32_t*>(data.Scan0),
                      data.Stride / 4);
  Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap, &data);
  return bytes;
}

OwnedGdipBitmap BitmapOfPixels(int width, int height, const uint32_t* argb, int stride) {
  OwnedGdipBitmap bitmap = NewArgbBitmap(width, height);
  if (!bitmap || !argb || stride < width) return nullptr;
  const Gdiplus::GpRect all{0, 0, width, height};
  Gdiplus::BitmapData data{};
  if (Gdiplus::DllExports::GdipBitmapLockBits(bitmap.get(), &all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB,
                                              &data) != Gdiplus::Ok)
    return nullptr;
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                argb + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 4);
  Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap.get(), &data);
  return bitmap;
}

namespace {

// Every installed encoder as GDI+ lists it; false when GDI+ cannot tell.
bool ReadImageEncoders(std::vector<EncoderRecord>& encoders) {
  UINT count = 0, size = 0;
  if (!RecordGdipStatus(Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &size))) return false;
  // ImageCodecInfo records first, their strings and signatures after them.
  std::vector<Gdiplus::ImageCodecInfo> buffer((size + sizeof(Gdiplus::ImageCodecInfo) - 1) /
                                              sizeof(Gdiplus::ImageCodecInfo));
  if (count == 0 || static_cast<size_t>(count) * sizeof(Gdiplus::ImageCodecInfo) > size) return false;
  if (!RecordGdipStatus(Gdiplus::DllExports::GdipGetImageEncoders(count, size, buffer.data()))) return false;
  encoders.assign(count, EncoderRecord{});
  for (UINT i = 0; i < count; ++i) {
    const Gdiplus::ImageCodecInfo& info = buffer[i];
    EncoderRecord& record = encoders[i];
    record.Clsid = GuidToText(info.Clsid);
    record.FormatID = GuidToText(info.FormatID);
    record.CodecName = EncoderStringToText(info.CodecName);
    record.DllName = EncoderStringToText(info.DllName);
    record.FormatDescription = EncoderStringToText(info.FormatDescription);
    record.FilenameExtension = EncoderStringToText(info.FilenameExtension);
    record.MimeType = EncoderStringToText(info.MimeType);
    record.Flags = info.Flags;
    record.Version = info.Version;
    record.SigCount = info.SigCount;
    record.SigSize = info.SigSize;
    const size_t signatureBytes = static_cast<size_t>(info.SigCount) * info.SigSize;
    if (info.SigPattern) record.SigPattern.assign(info.SigPattern, info.SigPattern + signatureBytes);
    if (info.SigMask) record.SigMask.assign(info.SigMask, info.SigMask + signatureBytes);
  }
  return true;
}

// The installed encoders, read from GDI+ once per process: the set does not change while the
// program runs. Empty until GDI+ could tell (before it is started, for one).
const std::vector<EncoderRecord>& InstalledEncoders() {
  static std::mutex guard;
  static std::vector<EncoderRecord> encoders;
  static bool read = false;
  const std::lock_guard<std::mutex> lock(guard);
  if (!read) read = ReadImageEncoders(encoders);
  return encoders;
}

}  // namespace

int ListImageEncoders(std::vector<EncoderRecord>& encoders) {
  const std::vector<EncoderRecord>& installed = InstalledEncoders();
  if (installed.empty()) return 0;
  encoders = installed;
  return static_cast<int>(encoders.size());
}

std::string FindEncoderClsid(std::string_view format) {
  for (const EncoderRecord& encoder : InstalledEncoders())
    if (encoder.FormatID == format) return encoder.Clsid;
  return {};
}

std::string GuidToText(const GUID& guid) {
  wchar_t text[39] = {};
  StringFromGUID2(guid, text, 39);
  return WideStringToOemText(text);
}

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of `digits` hexadecimal digits at the position; false for anything else there.
bool ReadHex(std::string_view text, size_t at, size_t digits, uint32_t& value) {
  value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int digit = HexDigitValue(text[at + i]);
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return true;
}

}  // namespace

// Parsed here rather than by the system, which also answers program names with their class
// ids.
GUID TextToGuid(std::string_view text) {
  // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}
  if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-' || text[37] != '}')
    return GUID{};
  GUID guid{};
  uint32_t value = 0;
  if (!ReadHex(text, 1, 8, value)) return GUID{};
  guid.Data1 = value;
  if (!ReadHex(text, 10, 4, value)) return GUID{};
  guid.Data2 = static_cast<uint16_t>(value);
  if (!ReadHex(text, 15, 4, value)) return GUID{};
  guid.Data3 = static_cast<uint16_t>(value);
  // Data4: two bytes before the last dash, six after it.
  static constexpr size_t kData4At[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (size_t i = 0; i < 8; ++i) {
    if (!ReadHex(text, kData4At[i], 2, value)) return GUID{};
    guid.Data4[i] = static_cast<uint8_t>(value);
  }
  return guid;
}

std::string WideStringToOemText(const wchar_t* text) { return text ? FromWide(text) : std::string(); }

ByteSet AnsiToWideString(std::string_view text) {
  const ByteSet wide = AnsiToUtf16Bytes(text.substr(0, text.find('\0')));
  return wide.empty() ? ByteSet(2, 0) : wide;
}
