#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/text.h"
#include "ui/drawing/gdip_owners.h"

// Image formats and encoders are named by GUID texts in registry form: 38 characters,
// upper-case hexadecimal digits in braces.
inline constexpr std::string_view kPngFormatText = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr std::string_view kBmpFormatText = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";

// One installed GDI+ image encoder, its GUIDs and strings as program text.
struct EncoderRecord {
  std::string Clsid;
  std::string FormatID;
  std::string CodecName;
  std::string DllName;
  std::string FormatDescription;
  std::string FilenameExtension;
  std::string MimeType;
  uint32_t Flags = 0;
  uint32_t Version = 0;
  uint32_t SigCount = 0;
  uint32_t SigSize = 0;
  ByteSet SigPattern;  // SigCount x SigSize bytes
  ByteSet SigMask;     // SigCount x SigSize bytes
};

// One encoder parameter: GDI+'s EncoderParameter with its values held as bytes.
struct EncoderParamItem {
  std::string Guid;
  uint32_t NumberOfValues = 0;
  uint32_t Type = 0;  // an EncoderParameterValueType
  ByteSet Value;
};

struct EncoderParamSet {
  uint32_t Count = 0;  // how many items GDI+ is told of
  std::vector<EncoderParamItem> Items;
};

// The image saved into memory by the installed encoder of the format (empty text: PNG).
// Empty bytes when no encoder has that format text (letter case counts), when GDI+ refuses
// the image, or when a parameter holds fewer value bytes than it declares; the GDI+ status
// is left in LastGdipStatus.
ByteSet EncodeImage(Gdiplus::GpImage* image, std::string_view format = {},
                    const EncoderParamSet* parameters = nullptr);

// The bitmap as a PNG written by the library's own writer (png_codec.h), for the pictures it
// makes and keeps itself (frames cut from a strip, tinted marks); empty when GDI+ cannot give
// its pixels.
ByteSet EncodeOwnPng(Gdiplus::GpBitmap* bitmap);

// A 32-bit ARGB bitmap holding a copy of the pixels (rows top-down, stride in pixels).
std::unique_ptr<Gdiplus::GpBitmap, GdipImageDisposer> BitmapOfPixels(int width, int height, const uint32_t* argb,
                                                                     int stride);

// The class id text of the first installed encoder whose format text equals the given text
// exactly; empty when none does. The encoders are read from GDI+ once per process.
std::string FindEncoderClsid(std::string_view format);

// Every installed encoder, in GDI+'s order; the count. 0 when GDI+ cannot tell, the list
// then left as it was. Read from GDI+ once per process.
int ListImageEncoders(std::vector<EncoderRecord>& encoders);

// A GUID in registry form, and back. Only that form is read, hexadecimal digits in either
// case; any other text (a program name, a GUID without braces) gives the all-zero GUID.
std::string GuidToText(const GUID& guid);
GUID TextToGuid(std::string_view text);

// A zero-terminated UTF-16 string as program text; empty for null.
std::string WideStringToOemText(const wchar_t* text);
inline std::string EncoderStringToText(const wchar_t* text) { return WideStringToOemText(text); }

// Program text as UTF-16LE bytes with one terminating zero character.
ByteSet AnsiToWideString(std::string_view text);
