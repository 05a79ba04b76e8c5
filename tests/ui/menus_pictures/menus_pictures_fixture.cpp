#include "menus_pictures_fixture.h"

#include <objidl.h>
#include <gdiplus.h>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"

namespace test {

void MenusPicturesTest::SetUp() {
  ControlTest::SetUp();
  ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
  MenuCheckImage = LoadBuiltinResource(IDR_MENU_CHECK_IMAGE);
  MenuRadioImage = LoadBuiltinResource(IDR_MENU_RADIO_IMAGE);
  ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
}

PixelBuffer SurfaceOf(const UiControl& control) {
  HDC surface = control.SurfaceDc();
  if (!surface) return {};
  GdiFlush();
  return ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(surface, OBJ_BITMAP)));
}

ByteSet HalvesPng(int width, int height, uint32_t left, uint32_t right) {
  const OwnedGdipBitmap bitmap = NewArgbBitmap(width, height);
  if (!bitmap) return {};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      Gdiplus::DllExports::GdipBitmapSetPixel(bitmap.get(), x, y, x < width / 2 ? left : right);
  return EncodeImage(bitmap.get());
}

ByteSet SolidPng(int width, int height, uint32_t argb) { return HalvesPng(width, height, argb, argb); }

}  // namespace test
