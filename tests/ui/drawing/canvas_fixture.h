#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/pixels.h"
#include "ui/core/library_fixture.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/memory_dc.h"

namespace test {

// A memory DC with a 32-bit DIB section selected, all pixels 0 at first.
class DibSurface {
 public:
  DibSurface(int width, int height) : picture_(CreateMemoryDc(RECT{0, 0, width, height})) {}

  HDC dc() const { return picture_.Dc(); }
  PixelBuffer Pixels() const { return ReadDibPixels(picture_.Bitmap()); }

 private:
  MemoryDc picture_;
};

// Records every draw-hook call and answers with `answer`; `touch` may change the geometry
// it is handed before the canvas draws.
struct HookRecorder {
  std::vector<DrawHookArgs> calls;
  intptr_t answer = 1;
  std::function<void(const DrawHookArgs&)> touch;

  UserRoutine Routine();
  std::vector<int> Codes() const;
};

// Small owners of the GDI+ objects tests hand to the canvas.
struct Pen {
  Pen(Gdiplus::ARGB color, float width);
  ~Pen();
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;
  Gdiplus::GpPen* get() const { return handle; }
  Gdiplus::GpPen* handle = nullptr;
};

struct Brush {
  explicit Brush(Gdiplus::GpBrush* brush) : handle(brush) {}
  ~Brush();
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  Gdiplus::GpBrush* get() const { return handle; }
  Gdiplus::GpBrush* handle = nullptr;
};
Gdiplus::GpBrush* NewSolidBrush(Gdiplus::ARGB color);

struct Image {
  // A 32-bit ARGB bitmap of one colour.
  Image(int width, int height, Gdiplus::ARGB color);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  Gdiplus::GpImage* get() const { return handle; }
  Gdiplus::GpBitmap* bitmap() const { return static_cast<Gdiplus::GpBitmap*>(handle); }
  Gdiplus::GpImage* handle = nullptr;
};

struct Font {
  Font(const wchar_t* family, float size);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  Gdiplus::GpFont* get() const { return handle; }
  Gdiplus::GpFont* handle = nullptr;
};

// The pixels of an image (32-bit ARGB).
PixelBuffer ReadImagePixels(Gdiplus::GpImage* image);

// The smallest box holding every pixel whose colour bits pass the test; empty when none does.
RECT BoundsOf(const PixelBuffer& pixels, const std::function<bool(uint32_t)>& painted);

// The library globals with a form and GDI+ running; LastGdipStatus starts Ok.
class CanvasTest : public LibraryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A hidden library form with one component; the component's and the form's hooks both
  // record into `hook` once enabled.
  void MakeForm();
  void EnableComponentHook(bool enabled = true);
  void EnableFormHook(bool enabled = true);

  TestForm form;
  TestComponent component;
  int componentIndex = 0;
  HookRecorder hook;
};

}  // namespace test
