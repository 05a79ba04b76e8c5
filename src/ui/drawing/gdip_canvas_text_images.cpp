// The text and image operations of the canvas.

#include <cmath>
#include <string>

#include "app/shell/text.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_canvas_internal.h"

using namespace Gdiplus::DllExports;
using canvas_detail::Address;
using canvas_detail::Handle;
using canvas_detail::HookableList;
using canvas_detail::TruncateToInt;

namespace {

// Text reaches GDI+ up to its first zero unit, never past its end.
INT TextLength(std::wstring_view text) {
  const size_t end = text.find(L'\0');
  const size_t length = end == std::wstring_view::npos ? text.size() : end;
  return length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<INT>(length);
}

const WCHAR* TextUnits(std::wstring_view text) { return text.data() ? text.data() : L""; }

intptr_t TextAddress(const std::string& text) { return reinterpret_cast<intptr_t>(text.c_str()); }

struct ImageSize {
  UINT width = 0;
  UINT height = 0;
};

// Read without touching LastGdipStatus; an unreadable image has no size.
ImageSize SizeOf(Gdiplus::GpImage* image) {
  ImageSize size;
  if (GdipGetImageWidth(image, &size.width) != Gdiplus::Ok) size.width = 0;
  if (GdipGetImageHeight(image, &size.height) != Gdiplus::Ok) size.height = 0;
  return size;
}

INT ToInt(UINT value) { return value > static_cast<UINT>(INT_MAX) ? INT_MAX : static_cast<INT>(value); }

// The side a keep-aspect draw computes: the image's `other` side scaled as the given side
// scales the image's `from` side. An image side of 0 or a scale that leaves no finite
// size gives 0.
double KeepAspectSide(double from, double given, double other) {
  if (from == 0) return 0;
  const double k = from / given * 100;
  const double side = other / k * 100;
  return std::isfinite(side) ? side : 0;
}

}  // namespace

Gdiplus::GpStatus SetOpacityMatrix(Gdiplus::GpImageAttributes* attributes, int32_t opacity) {
  Gdiplus::ColorMatrix matrix{};
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
  matrix.m[3][3] = static_cast<Gdiplus::REAL>(static_cast<double>(opacity) / 255.0);
  return GdipSetImageAttributesColorMatrix(attributes, Gdiplus::ColorAdjustTypeBitmap, TRUE, &matrix, nullptr,
                                           Gdiplus::ColorMatrixFlagsDefault);
}

bool GdipCanvas::DrawString(const std::string& text, Gdiplus::GpFont* font, Gdiplus::GpBrush* brush,
                            const Gdiplus::RectF& layout, Gdiplus::GpStringFormat* format) {
  const std::wstring wide = ToWide(text);
  Gdiplus::RectF box = layout;
  return RunDrawing(
      DrawOpCode::DrawString,
      [&] {
        return HookValues{Address(box), TextAddress(text), Handle(brush), Handle(font), Handle(format)};
      },
      [&] { return GdipDrawString(currentGraphics_, wide.c_str(), TextLength(wide), font, &box, format, brush); });
}

bool GdipCanvas::DrawStringW(std::wstring_view text, Gdiplus::GpFont* font, Gdiplus::GpBrush* brush,
                             const Gdiplus::RectF& layout, Gdiplus::GpStringFormat* format) {
  const INT length = TextLength(text);
  std::wstring offered;  // a zero-terminated copy for the hook
  Gdiplus::RectF box = layout;
  return RunDrawing(
      DrawOpCode::DrawStringW,
      [&] {
        offered.assign(text.substr(0, static_cast<size_t>(length)));
        return HookValues{Address(box), reinterpret_cast<intptr_t>(offered.c_str()), Handle(brush), Handle(font),
                          Handle(format)};
      },
      [&] { return GdipDrawString(currentGraphics_, TextUnits(text), length, font, &box, format, brush); });
}

bool GdipCanvas::MeasureString(const std::string& text, Gdiplus::GpFont* font, const Gdiplus::RectF& layout,
                               Gdiplus::GpStringFormat* format, Gdiplus::RectF& bounds) {
  return MeasureStringW(ToWide(text), font, layout, format, bounds);
}

bool GdipCanvas::MeasureStringW(std::wstring_view text, Gdiplus::GpFont* font, const Gdiplus::RectF& layout,
                                Gdiplus::GpStringFormat* format, Gdiplus::RectF& bounds) {
  return RecordGdipStatus(GdipMeasureString(currentGraphics_, TextUnits(text), TextLength(text), font, &layout, format,
                                            &bounds, nullptr, nullptr));
}

bool GdipCanvas::MeasureCharacterRanges(const std::string& text, Gdiplus::GpFont* font, const Gdiplus::RectF& layout,
                                        Gdiplus::GpStringFormat* format, int32_t count,
                                        std::vector<Gdiplus::GpRegion*>& regions) {
  if (count < 1) return RecordGdipStatus(Gdiplus::InvalidParameter);
  return MeasureCharacterRangesW(ToWide(text), font, layout, format, count, regions);
}

bool GdipCanvas::MeasureCharacterRangesW(std::wstring_view text, Gdiplus::GpFont* font, const Gdiplus::RectF& layout,
                                         Gdiplus::GpStringFormat* format, int32_t count,
                                         std::vector<Gdiplus::GpRegion*>& regions) {
  if (count < 1) return RecordGdipStatus(Gdiplus::InvalidParameter);
  regions.assign(static_cast<size_t>(count), nullptr);
  for (Gdiplus::GpRegion*& region : regions)
    if (!RecordGdipStatus(GdipCreateRegion(&region))) return false;
  return RecordGdipStatus(GdipMeasureCharacterRanges(currentGraphics_, TextUnits(text), TextLength(text), font, layout,
                                                     format, count, regions.data()));
}

namespace {

// GDI+ reads one position per unit (one in all with realized advance); fewer would be read
// past the end of the list.
bool EnoughPositions(INT length, INT positions, int32_t flags) {
  if (length == 0) return true;
  const INT needed = (flags & Gdiplus::DriverStringOptionsRealizedAdvance) ? 1 : length;
  return positions >= needed;
}

}  // namespace

bool GdipCanvas::DrawDriverString(const std::string& text, Gdiplus::GpFont* font, Gdiplus::GpBrush* brush,
                                  const PointList& positions, int32_t flags, Gdiplus::GpMatrix* matrix) {
  const std::wstring wide = ToWide(text);
  const INT length = TextLength(wide);
  HookableList list(positions);
  return RunDrawing(
      DrawOpCode::DrawDriverString,
      [&] {
        return HookValues{list.OfferToHook(), TextAddress(text), Handle(brush), Handle(font), Handle(matrix)};
      },
      [&] {
        if (!EnoughPositions(length, list.count(), flags)) return Gdiplus::InvalidParameter;
        return GdipDrawDriverString(currentGraphics_, reinterpret_cast<const UINT16*>(wide.c_str()), length, font,
                                    brush, list.items(), flags, matrix);
      });
}

bool GdipCanvas::DrawDriverStringW(std::wstring_view text, Gdiplus::GpFont* font, Gdiplus::GpBrush* brush,
                                   const PointList& positions, int32_t flags, Gdiplus::GpMatrix* matrix) {
  const INT length = TextLength(text);
  std::wstring offered;
  HookableList list(positions);
  return RunDrawing(
      DrawOpCode::DrawDriverStringW,
      [&] {
        offered.assign(text.substr(0, static_cast<size_t>(length)));
        return HookValues{list.OfferToHook(), reinterpret_cast<intptr_t>(offered.c_str()), Handle(brush), Handle(font),
                          Handle(matrix)};
      },
      [&] {
        if (!EnoughPositions(length, list.count(), flags)) return Gdiplus::InvalidParameter;
        return GdipDrawDriverString(currentGraphics_, reinterpret_cast<const UINT16*>(TextUnits(text)), length, font,
                                    brush, list.items(), flags, matrix);
      });
}

bool GdipCanvas::DrawImageAt(Gdiplus::GpImage* image, float x, float y, Gdiplus::Unit unit,
                             Gdiplus::GpImageAttributes* attributes) {
  const ImageSize size = SizeOf(image);
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  Gdiplus::RectF box = MakeRect(x, y, w, h);
  return RunDrawing(
      DrawOpCode::DrawImageAt,
      [&] {
        return HookValues{Address(box), Handle(image), unit, Handle(attributes), 0};
      },
      [&] {
        return GdipDrawImageRectRect(currentGraphics_, image, box.X, box.Y, box.Width, box.Height, 0, 0, w, h, unit,
                                     attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImageAtI(Gdiplus::GpImage* image, int32_t x, int32_t y, Gdiplus::Unit unit,
                              Gdiplus::GpImageAttributes* attributes) {
  const ImageSize size = SizeOf(image);
  const INT w = ToInt(size.width), h = ToInt(size.height);
  Gdiplus::Rect box = MakeRectI(x, y, w, h);
  return RunDrawing(
      DrawOpCode::DrawImageAtI,
      [&] {
        return HookValues{Address(box), Handle(image), unit, Handle(attributes), 0};
      },
      [&] {
        return GdipDrawImageRectRectI(currentGraphics_, image, box.X, box.Y, box.Width, box.Height, 0, 0, w, h, unit,
                                      attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImage(Gdiplus::GpImage* image, float x, float y) {
  return RunDrawing(
      DrawOpCode::DrawImage,
      [&] {
        return HookValues{TruncateToInt(x), TruncateToInt(y), Handle(image), 0, 0};
      },
      [&] { return GdipDrawImage(currentGraphics_, image, x, y); });
}

bool GdipCanvas::DrawImageI(Gdiplus::GpImage* image, int32_t x, int32_t y) {
  return RunDrawing(
      DrawOpCode::DrawImageI,
      [&] {
        return HookValues{x, y, Handle(image), 0, 0};
      },
      [&] { return GdipDrawImageI(currentGraphics_, image, x, y); });
}

bool GdipCanvas::DrawCachedBitmap(Gdiplus::GpCachedBitmap* bitmap, float x, float y) {
  const INT left = TruncateToInt(x), top = TruncateToInt(y);
  return RunDrawing(
      DrawOpCode::DrawCachedBitmap,
      [&] {
        return HookValues{left, top, Handle(bitmap), 0, 0};
      },
      [&] { return GdipDrawCachedBitmap(currentGraphics_, bitmap, left, top); });
}

bool GdipCanvas::DrawImageSized(Gdiplus::GpImage* image, float x, float y, std::optional<float> width,
                                std::optional<float> height, Gdiplus::Unit unit,
                                Gdiplus::GpImageAttributes* attributes) {
  const ImageSize size = SizeOf(image);
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  Gdiplus::RectF box = MakeRect(x, y, width.value_or(w), height.value_or(h));
  return RunDrawing(
      DrawOpCode::DrawImageSized,
      [&] {
        return HookValues{Address(box), Handle(image), unit, Handle(attributes), 0};
      },
      [&] {
        return GdipDrawImageRectRect(currentGraphics_, image, box.X, box.Y, box.Width, box.Height, 0, 0, w, h, unit,
                                     attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImageSizedI(Gdiplus::GpImage* image, int32_t x, int32_t y, std::optional<int32_t> width,
                                 std::optional<int32_t> height, Gdiplus::Unit unit,
                                 Gdiplus::GpImageAttributes* attributes) {
  const ImageSize size = SizeOf(image);
  const INT w = ToInt(size.width), h = ToInt(size.height);
  Gdiplus::Rect box = MakeRectI(x, y, width.value_or(w), height.value_or(h));
  return RunDrawing(
      DrawOpCode::DrawImageSizedI,
      [&] {
        return HookValues{Address(box), Handle(image), unit, Handle(attributes), 0};
      },
      [&] {
        return GdipDrawImageRectRectI(currentGraphics_, image, box.X, box.Y, box.Width, box.Height, 0, 0, w, h, unit,
                                      attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImageKeepAspect(Gdiplus::GpImage* image, float x, float y, std::optional<float> width,
                                     std::optional<float> height, Gdiplus::Unit unit,
                                     Gdiplus::GpImageAttributes* attributes) {
  const ImageSize size = SizeOf(image);
  const double imageW = size.width, imageH = size.height;
  float w = static_cast<float>(imageW), h = static_cast<float>(imageH);
  if (width && height) {
    w = *width;
    h = *height;
  } else if (height) {
    h = *height;
    w = static_cast<float>(KeepAspectSide(imageH, *height, imageW));
  } else if (width) {
    w = *width;
    h = static_cast<float>(KeepAspectSide(imageW, *width, imageH));
  }
  // The hook sees the image's own size; it may move the destination's corner.
  Gdiplus::RectF box = MakeRect(x, y, static_cast<float>(imageW), static_cast<float>(imageH));
  return RunDrawing(
      DrawOpCode::DrawImageKeepAspect,
      [&] {
        return HookValues{Address(box), Handle(image), unit, Handle(attributes), 0};
      },
      [&] {
        return GdipDrawImageRectRect(currentGraphics_, image, box.X, box.Y, w, h, 0, 0, static_cast<float>(imageW),
                                     static_cast<float>(imageH), unit, attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImageKeepAspectI(Gdiplus::GpImage* image, int32_t x, int32_t y, std::optional<int32_t> width,
                                      std::optional<int32_t> height, Gdiplus::Unit unit,
                                      Gdiplus::GpImageAttributes* attributes) {
  const ImageSize size = SizeOf(image);
  const INT imageW = ToInt(size.width), imageH = ToInt(size.height);
  INT w = imageW, h = imageH;
  if (width && height) {
    w = *width;
    h = *height;
  } else if (height) {
    h = *height;
    w = TruncateToInt(KeepAspectSide(imageH, *height, imageW));
  } else if (width) {
    w = *width;
    h = TruncateToInt(KeepAspectSide(imageW, *width, imageH));
  }
  Gdiplus::Rect box = MakeRectI(x, y, imageW, imageH);
  return RunDrawing(
      DrawOpCode::DrawImageKeepAspectI,
      [&] {
        return HookValues{Address(box), Handle(image), unit, Handle(attributes), 0};
      },
      [&] {
        return GdipDrawImageRectRectI(currentGraphics_, image, box.X, box.Y, w, h, 0, 0, imageW, imageH, unit,
                                      attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImagePoints(Gdiplus::GpImage* image, float x1, float y1, float x2, float y2, float x3, float y3,
                                 Gdiplus::Unit unit, Gdiplus::GpImageAttributes* attributes) {
  const ImageSize size = SizeOf(image);
  PointList corners{{x1, y1}, {x2, y2}, {x3, y3}};
  return RunDrawing(
      DrawOpCode::DrawImagePoints,
      [&] {
        return HookValues{Address(corners), Handle(image), unit, Handle(attributes), 0};
      },
      [&] {
        return GdipDrawImagePointsRect(currentGraphics_, image, corners.data(), canvas_detail::ElementCount(corners), 0,
                                       0, static_cast<float>(size.width), static_cast<float>(size.height), unit,
                                       attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImagePointsI(Gdiplus::GpImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                  int32_t y3, Gdiplus::Unit unit, Gdiplus::GpImageAttributes* attributes) {
  const ImageSize size = SizeOf(image);
  PointListI corners{{x1, y1}, {x2, y2}, {x3, y3}};
  return RunDrawing(
      DrawOpCode::DrawImagePointsI,
      [&] {
        return HookValues{Address(corners), Handle(image), unit, Handle(attributes), 0};
      },
      [&] {
        return GdipDrawImagePointsRectI(currentGraphics_, image, corners.data(), canvas_detail::ElementCount(corners),
                                        0, 0, ToInt(size.width), ToInt(size.height), unit, attributes, nullptr,
                                        nullptr);
      });
}

bool GdipCanvas::DrawImagePart(Gdiplus::GpImage* image, float x, float y, float sourceX, float sourceY,
                               float sourceWidth, float sourceHeight, Gdiplus::Unit unit) {
  Gdiplus::RectF source = MakeRect(sourceX, sourceY, sourceWidth, sourceHeight);
  return RunDrawing(
      DrawOpCode::DrawImagePart,
      [&] {
        return HookValues{Address(source), Handle(image), unit, TruncateToInt(x), TruncateToInt(y)};
      },
      [&] {
        return GdipDrawImagePointRect(currentGraphics_, image, x, y, source.X, source.Y, source.Width, source.Height,
                                      unit);
      });
}

bool GdipCanvas::DrawImagePartI(Gdiplus::GpImage* image, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                                int32_t sourceWidth, int32_t sourceHeight, Gdiplus::Unit unit) {
  Gdiplus::Rect source = MakeRectI(sourceX, sourceY, sourceWidth, sourceHeight);
  return RunDrawing(
      DrawOpCode::DrawImagePartI,
      [&] {
        return HookValues{Address(source), Handle(image), unit, x, y};
      },
      [&] {
        return GdipDrawImagePointRectI(currentGraphics_, image, x, y, source.X, source.Y, source.Width, source.Height,
                                       unit);
      });
}

bool GdipCanvas::DrawImagePartAt(Gdiplus::GpImage* image, float x, float y, float sourceX, float sourceY,
                                 float sourceWidth, float sourceHeight, Gdiplus::Unit unit,
                                 Gdiplus::GpImageAttributes* attributes) {
  Gdiplus::RectF source = MakeRect(sourceX, sourceY, sourceWidth, sourceHeight);
  return RunDrawing(
      DrawOpCode::DrawImagePartAt,
      [&] {
        return HookValues{Address(source), Handle(image), unit, Handle(attributes),
                          PackPoint16(TruncateToInt(x), TruncateToInt(y))};
      },
      [&] {
        return GdipDrawImageRectRect(currentGraphics_, image, x, y, source.Width, source.Height, source.X, source.Y,
                                     source.Width, source.Height, unit, attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImagePartAtI(Gdiplus::GpImage* image, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                                  int32_t sourceWidth, int32_t sourceHeight, Gdiplus::Unit unit,
                                  Gdiplus::GpImageAttributes* attributes) {
  Gdiplus::Rect source = MakeRectI(sourceX, sourceY, sourceWidth, sourceHeight);
  return RunDrawing(
      DrawOpCode::DrawImagePartAtI,
      [&] {
        return HookValues{Address(source), Handle(image), unit, Handle(attributes), PackPoint16(x, y)};
      },
      [&] {
        return GdipDrawImageRectRectI(currentGraphics_, image, x, y, source.Width, source.Height, source.X, source.Y,
                                      source.Width, source.Height, unit, attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImageRectToRect(Gdiplus::GpImage* image, float x, float y, float width, float height,
                                     float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                                     Gdiplus::Unit unit, Gdiplus::GpImageAttributes* attributes) {
  Gdiplus::RectF destination = MakeRect(x, y, width, height);
  Gdiplus::RectF source = MakeRect(sourceX, sourceY, sourceWidth, sourceHeight);
  return RunDrawing(
      DrawOpCode::DrawImageRectToRect,
      [&] {
        return HookValues{Address(destination), Address(source), Handle(image), unit, Handle(attributes)};
      },
      [&] {
        return GdipDrawImageRectRect(currentGraphics_, image, destination.X, destination.Y, destination.Width,
                                     destination.Height, source.X, source.Y, source.Width, source.Height, unit,
                                     attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImageRectToRectI(Gdiplus::GpImage* image, int32_t x, int32_t y, int32_t width, int32_t height,
                                      int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                                      Gdiplus::Unit unit, Gdiplus::GpImageAttributes* attributes) {
  Gdiplus::Rect destination = MakeRectI(x, y, width, height);
  Gdiplus::Rect source = MakeRectI(sourceX, sourceY, sourceWidth, sourceHeight);
  return RunDrawing(
      DrawOpCode::DrawImageRectToRectI,
      [&] {
        return HookValues{Address(destination), Address(source), Handle(image), unit, Handle(attributes)};
      },
      [&] {
        return GdipDrawImageRectRectI(currentGraphics_, image, destination.X, destination.Y, destination.Width,
                                      destination.Height, source.X, source.Y, source.Width, source.Height, unit,
                                      attributes, nullptr, nullptr);
      });
}

bool GdipCanvas::DrawImagePointsPart(Gdiplus::GpImage* image, float x1, float y1, float x2, float y2, float x3,
                                     float y3, float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                                     Gdiplus::Unit unit, Gdiplus::GpImageAttributes* attributes) {
  PointList corners{{x1, y1}, {x2, y2}, {x3, y3}};
  Gdiplus::RectF source = MakeRect(sourceX, sourceY, sourceWidth, sourceHeight);
  return RunDrawing(
      DrawOpCode::DrawImagePointsPart,
      [&] {
        return HookValues{Address(corners), Address(source), Handle(image), unit, Handle(attributes)};
      },
      [&] {
        return GdipDrawImagePointsRect(currentGraphics_, image, corners.data(), canvas_detail::ElementCount(corners),
                                       source.X, source.Y, source.Width, source.Height, unit, attributes, nullptr,
                                       nullptr);
      });
}

bool GdipCanvas::DrawImagePointsPartI(Gdiplus::GpImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                      int32_t x3, int32_t y3, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                                      int32_t sourceHeight, Gdiplus::Unit unit,
                                      Gdiplus::GpImageAttributes* attributes) {
  PointListI corners{{x1, y1}, {x2, y2}, {x3, y3}};
  Gdiplus::Rect source = MakeRectI(sourceX, sourceY, sourceWidth, sourceHeight);
  return RunDrawing(
      DrawOpCode::DrawImagePointsPartI,
      [&] {
        return HookValues{Address(corners), Address(source), Handle(image), unit, Handle(attributes)};
      },
      [&] {
        return GdipDrawImagePointsRectI(currentGraphics_, image, corners.data(), canvas_detail::ElementCount(corners),
                                        source.X, source.Y, source.Width, source.Height, unit, attributes, nullptr,
                                        nullptr);
      });
}

void GdipCanvas::DrawImageWithOpacity(Gdiplus::GpImage* image, float x, float y, float width, float height,
                                      float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                                      float opacity) {
  const int32_t alpha = TruncateToInt(opacity);
  Gdiplus::RectF destination = MakeRect(x, y, width, height);
  Gdiplus::RectF source = MakeRect(sourceX, sourceY, sourceWidth, sourceHeight);
  if (HasDrawHook(registryIndex_, componentIndex_) &&
      CallDrawHook(targetWindow_, registryIndex_, componentIndex_, targetDc_, Address(destination), Address(source),
                   Handle(image), alpha, 0, DrawOpCode::DrawImageWithOpacity))
    return;
  Gdiplus::GpImageAttributes* made = nullptr;
  GdipCreateImageAttributes(&made);
  const OwnedGdipImageAttributes attributes(made);
  SetOpacityMatrix(attributes.get(), alpha);
  GdipDrawImageRectRect(currentGraphics_, image, destination.X, destination.Y, destination.Width, destination.Height,
                        source.X, source.Y, source.Width, source.Height, Gdiplus::UnitPixel, attributes.get(), nullptr,
                        nullptr);
}
