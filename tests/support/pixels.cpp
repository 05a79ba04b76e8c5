#include "support/pixels.h"

#include <objbase.h>
#include <gdiplus.h>

#include <memory>

namespace test {

namespace {

PixelBuffer CopyFromDc(HDC source, int x, int y, int width, int height) {
  PixelBuffer result;
  if (width <= 0 || height <= 0) return result;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return result;
  HDC memory = CreateCompatibleDC(source);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
  GdiFlush();
  result.width = width;
  result.height = height;
  const auto* data = static_cast<const uint32_t*>(bits);
  result.pixels.assign(data, data + static_cast<size_t>(width) * height);
  for (uint32_t& pixel : result.pixels) pixel |= 0xFF000000u;
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return result;
}

void EnsureGdiplus() {
  static ULONG_PTR token = 0;
  if (token) return;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
}


std::wstring ScreenshotDirectory() {
  std::wstring directory;
  for (const char* c = TEST_SCREENSHOT_DIR; *c; ++c) directory += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  // Create every missing parent.
  for (size_t at = directory.find(L'\\', 3); at != std::wstring::npos; at = directory.find(L'\\', at + 1))
    CreateDirectoryW(directory.substr(0, at).c_str(), nullptr);
  CreateDirectoryW(directory.c_str(), nullptr);
  return directory;
}

struct StreamRelease {
  void operator()(IStream* stream) const { stream->Release(); }
};

PixelBuffer DecodeImageBytes(const std::vector<uint8_t>& bytes) {
  PixelBuffer result;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!memory) return result;
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  IStream* raw = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &raw))) {
    GlobalFree(memory);
    return result;
  }
  std::unique_ptr<IStream, StreamRelease> stream(raw);
  Gdiplus::Bitmap bitmap(stream.get());
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return result;
  const int width = static_cast<int>(bitmap.GetWidth());
  const int height = static_cast<int>(bitmap.GetHeight());
  Gdiplus::Rect area(0, 0, width, height);
  Gdiplus::BitmapData data{};
  if (bitmap.LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return result;
  result.width = width;
  result.height = height;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
    result.pixels.insert(result.pixels.end(), row, row + width);
  }
  bitmap.UnlockBits(&data);
  return result;
}

}  // namespace

bool PngEncoderClsid(CLSID* clsid) {
  EnsureGdiplus();
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  if (size == 0) return false;
  std::unique_ptr<char[]> buffer(new char[size]);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.get());
  Gdiplus::GetImageEncoders(count, size, encoders);
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(encoders[i].MimeType, L"image/png") == 0) {
      *clsid = encoders[i].Clsid;
      return true;
    }
  }
  return false;
}

PixelBuffer DecodeImage(const std::vector<uint8_t>& bytes) {
  EnsureGdiplus();
  return DecodeImageBytes(bytes);
}

PixelBuffer ReadDibPixels(HBITMAP bitmap) {
  PixelBuffer result;
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || section.dsBm.bmBits == nullptr ||
      section.dsBm.bmBitsPixel != 32)
    return result;
  GdiFlush();
  // GetDIBits hands the rows over top-down whichever way the section stores them (the sign of
  // a section's height is not reported the same way everywhere).
  const int width = section.dsBm.bmWidth;
  const int height = section.dsBm.bmHeight;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  result.pixels.resize(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  const int copied = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), result.pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (copied != height) return PixelBuffer{};
  result.width = width;
  result.height = height;
  return result;
}

PixelBuffer ReadWindowPixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  PixelBuffer result = CopyFromDc(dc, 0, 0, client.right, client.bottom);
  ReleaseDC(window, dc);
  return result;
}

PixelBuffer ReadScreenPixels(const RECT& area) {
  HDC dc = GetDC(nullptr);
  PixelBuffer result = CopyFromDc(dc, area.left, area.top, area.right - area.left, area.bottom - area.top);
  ReleaseDC(nullptr, dc);
  return result;
}

PixelBuffer ReadScreenPixels() {
  return ReadScreenPixels(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

std::wstring SaveScreenshot(const PixelBuffer& pixels, const std::string& name) {
  if (pixels.empty()) return {};
  EnsureGdiplus();
  CLSID png;
  if (!PngEncoderClsid(&png)) return {};
  Gdiplus::Bitmap bitmap(pixels.width, pixels.height, pixels.width * 4, PixelFormat32bppARGB,
                         reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.pixels.data())));
  std::wstring path = ScreenshotDirectory() + L"\\" + std::wstring(name.begin(), name.end()) + L".png";
  return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok ? path : std::wstring();
}

std::wstring SaveWindowScreenshot(HWND window, const std::string& name) {
  return SaveScreenshot(ReadWindowPixels(window), name);
}

std::wstring SaveScreenScreenshot(const std::string& name) { return SaveScreenshot(ReadScreenPixels(), name); }

PixelBuffer PartOf(const PixelBuffer& whole, const RECT& area) {
  PixelBuffer cut;
  cut.width = area.right - area.left;
  cut.height = area.bottom - area.top;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) cut.pixels.push_back(whole.At(x, y));
  return cut;
}

}  // namespace test
