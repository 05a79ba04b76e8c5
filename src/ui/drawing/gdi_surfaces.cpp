#include "ui/drawing/gdi_surfaces.h"

#include <map>
#include <mutex>

namespace {

struct OwnedBitmaps {
  std::mutex lock;
  std::map<HDC, HBITMAP> byDc;
};

OwnedBitmaps& Owned() {
  static OwnedBitmaps owned;
  return owned;
}

}  // namespace

HBITMAP CreateDib32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

void GiveBitmapToDc(HDC dc, HBITMAP bitmap) {
  if (!dc || !bitmap) return;
  SelectObject(dc, bitmap);
  std::lock_guard<std::mutex> guard(Owned().lock);
  HBITMAP& slot = Owned().byDc[dc];
  if (slot && slot != bitmap) DeleteObject(slot);  // the earlier one is no longer selected
  slot = bitmap;
}

HDC CreateMemoryDc(const RECT& rect) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  HBITMAP bitmap = CreateDib32(rect.right - rect.left, rect.bottom - rect.top);
  if (!bitmap) {
    DeleteDC(dc);
    return nullptr;
  }
  GiveBitmapToDc(dc, bitmap);
  return dc;
}

bool DeleteDcIfAny(HDC dc) {
  if (!dc) return false;
  HBITMAP owned = nullptr;
  {
    std::lock_guard<std::mutex> guard(Owned().lock);
    auto found = Owned().byDc.find(dc);
    if (found != Owned().byDc.end()) {
      owned = found->second;
      Owned().byDc.erase(found);
    }
  }
  DeleteDC(dc);
  if (owned) DeleteObject(owned);
  return true;
}
