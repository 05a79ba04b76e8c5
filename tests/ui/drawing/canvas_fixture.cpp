#include "ui/drawing/canvas_fixture.h"

#include <algorithm>

#include "ui/core/ui_library.h"

using namespace Gdiplus::DllExports;

namespace test {

UserRoutine HookRecorder::Routine() {
  return [this](const EventArgs& args) -> intptr_t {
    const DrawHookArgs values = DrawHookArgs::FromEventArgs(args);
    calls.push_back(values);
    EXPECT_EQ(args.Count(), 16u);
    if (touch) touch(values);
    return answer;
  };
}

std::vector<int> HookRecorder::Codes() const {
  std::vector<int> codes;
  for (const DrawHookArgs& call : calls) codes.push_back(static_cast<int>(call.code));
  return codes;
}

Pen::Pen(Gdiplus::ARGB color, float width) { GdipCreatePen1(color, width, Gdiplus::UnitPixel, &handle); }

Pen::~Pen() {
  if (handle) GdipDeletePen(handle);
}

Brush::~Brush() {
  if (handle) GdipDeleteBrush(handle);
}

Gdiplus::GpBrush* NewSolidBrush(Gdiplus::ARGB color) {
  Gdiplus::GpSolidFill* fill = nullptr;
  GdipCreateSolidFill(color, &fill);
  return fill;
}

Image::Image(int width, int height, Gdiplus::ARGB color) {
  Gdiplus::GpBitmap* bitmap = nullptr;
  GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
  handle = bitmap;
  Gdiplus::GpGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(handle, &graphics) == Gdiplus::Ok) {
    GdipGraphicsClear(graphics, color);
    GdipDeleteGraphics(graphics);
  }
}

Image::~Image() {
  if (handle) GdipDisposeImage(handle);
}

Font::Font(const wchar_t* family, float size) {
  Gdiplus::GpFontFamily* fontFamily = nullptr;
  if (GdipCreateFontFamilyFromName(family, nullptr, &fontFamily) != Gdiplus::Ok) return;
  GdipCreateFont(fontFamily, size, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, &handle);
  GdipDeleteFontFamily(fontFamily);
}

Font::~Font() {
  if (handle) GdipDeleteFont(handle);
}

PixelBuffer ReadImagePixels(Gdiplus::GpImage* image) {
  PixelBuffer result;
  UINT width = 0, height = 0;
  GdipGetImageWidth(image, &width);
  GdipGetImageHeight(image, &height);
  Gdiplus::Rect area(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  if (GdipBitmapLockBits(static_cast<Gdiplus::GpBitmap*>(image), &area, Gdiplus::ImageLockModeRead,
                         PixelFormat32bppARGB, &data) != Gdiplus::Ok)
    return result;
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  for (UINT y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
    result.pixels.insert(result.pixels.end(), row, row + width);
  }
  GdipBitmapUnlockBits(static_cast<Gdiplus::GpBitmap*>(image), &data);
  return result;
}

RECT BoundsOf(const PixelBuffer& pixels, const std::function<bool(uint32_t)>& painted) {
  RECT box{pixels.width, pixels.height, 0, 0};
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      if (!painted(pixels.At(x, y))) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  if (box.right <= box.left) box = RECT{0, 0, 0, 0};
  return box;
}

void CanvasTest::SetUp() {
  LibraryTest::SetUp();
  ASSERT_TRUE(StartGdiplus());
  DrawFinishedText = "绘画完毕";
  LastGdipStatus = Gdiplus::Ok;
}

void CanvasTest::TearDown() {
  form.Destroy();
  LibraryTest::TearDown();
}

void CanvasTest::MakeForm() {
  ASSERT_TRUE(form.Create(120, 80));
  componentIndex = component.Register(form);
}

void CanvasTest::EnableComponentHook(bool enabled) {
  component.SetDrawHook(hook.Routine(), enabled);
}

void CanvasTest::EnableFormHook(bool enabled) {
  form.SetDrawHook(hook.Routine(), enabled);
}

}  // namespace test
