#include "image_samples.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <memory>

#include "support/pixels.h"
#include "ui/core/ui_library.h"

namespace test {

void StartGdiplusForTest() { StartGdiplus(); }

namespace {

std::vector<uint8_t> SaveAsPng(Gdiplus::Bitmap& bitmap) {
  std::vector<uint8_t> result;
  CLSID png;
  if (!PngEncoderClsid(&png)) return result;
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return result;
  if (bitmap.Save(stream, &png, nullptr) == Gdiplus::Ok) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL block = nullptr;
    GetHGlobalFromStream(stream, &block);
    if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block))) {
      result.assign(bytes, bytes + stat.cbSize.QuadPart);
      GlobalUnlock(block);
    }
  }
  stream->Release();
  return result;
}

}  // namespace

std::vector<uint8_t> MakePng(int width, int height, const std::function<uint32_t(int x, int y)>& pixel) {
  StartGdiplusForTest();
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(pixel(x, y)));
  return SaveAsPng(bitmap);
}

std::vector<uint8_t> MakeSolidPng(int width, int height, uint32_t colour) {
  StartGdiplusForTest();
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  Gdiplus::Graphics(&bitmap).Clear(Gdiplus::Color(colour));
  return SaveAsPng(bitmap);
}

}  // namespace test
