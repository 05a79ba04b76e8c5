#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/drawing/canvas_geometry.h"
#include "ui/drawing/component_lookup.h"
#include "ui/drawing/draw_hook_args.h"
#include "ui/drawing/flat_brush.h"
#include "ui/drawing/gdip_status.h"
#include "ui/drawing/memory_dc.h"

// Sets on the attributes, for bitmaps, a colour matrix that scales every pixel's alpha by
// opacity / 255 (not clamped). Answers GDI+'s status.
Gdiplus::GpStatus SetOpacityMatrix(Gdiplus::GpImageAttributes* attributes, int32_t opacity);

// The drawing surface of every paint: one GDI+ graphics bound to a DC, a window, an image or
// a picture's own pixels, and, when bound to a library window, the form or component being drawn, whose user draw
// hook is offered every drawing operation first. A hook that answers non-zero has drawn the
// operation itself and the canvas skips its GDI+ call.
//
// A canvas owns the graphics it made and the window DC it took; they are given back by
// Release or, at the latest, by the destructor. Move-only, so no two canvases release one
// graphics or DC. GDI+ objects handed to operations stay the caller's.
class GdipCanvas {
 public:
  GdipCanvas() = default;
  ~GdipCanvas();
  GdipCanvas(GdipCanvas&& other) noexcept;
  GdipCanvas& operator=(GdipCanvas&& other) noexcept;
  GdipCanvas(const GdipCanvas&) = delete;
  GdipCanvas& operator=(const GdipCanvas&) = delete;

  // ---- Binding ----
  Gdiplus::GpGraphics* GetGraphics() const { return attachedGraphics_; }
  // Makes the graphics the canvas's own (Release deletes it) and clears the target; a
  // graphics it owned before is deleted, without the drawing-finished notice.
  void Attach(Gdiplus::GpGraphics* graphics);
  void SetCurrentGraphics(Gdiplus::GpGraphics* graphics);
  void SetOwnedGraphics(Gdiplus::GpGraphics* graphics);
  static void* Alloc(size_t size);
  static void Free(void* pointer);
  // Stores the target while a graphics is attached, else clears it.
  void SetTarget(HDC dc = nullptr, HWND window = nullptr, int registryIndex = 0, int componentIndex = 0,
                 int hookMode = 0);
  // Hook mode 1: the routine itself is the hook (kept by the canvas); an empty routine is no hook.
  void SetTarget(HDC dc, HWND window, int registryIndex, UserRoutine hook);
  HWND GetSourceWindow() const { return sourceWindow_; }
  HDC GetTargetDc() const { return targetDc_; }
  HWND GetTargetWindow() const { return targetWindow_; }
  int GetRegistryIndex() const { return registryIndex_; }
  // In hook mode 1 the address of the canvas's hook routine.
  intptr_t GetComponentIndex() const { return componentIndex_; }
  int GetHookMode() const { return hookMode_; }
  HDC GetGivenDc() const { return givenDc_; }

  // Releases first, then draws on the window's DC (its whole window with wholeWindow).
  bool FromWindow(HWND window, bool wholeWindow, HANDLE device = nullptr, int componentIndex = 0);
  // Draws on the DC; with a window, for that library window's form (component 0) or component.
  bool FromHdc(HDC dc, HANDLE device = nullptr, int componentIndex = 0, HWND window = nullptr, int hookMode = 0);
  // Hook mode 1: the given routine is the draw hook.
  bool FromHdc(HDC dc, HANDLE device, UserRoutine hook, HWND window);
  // Draws on the image; no hook is ever consulted.
  bool FromImage(Gdiplus::GpImage* image);
  // Draws straight into the picture's pixels (its kept PixelBitmap), the cheap road for
  // painting a whole picture; the picture's DC stays the given and target DC, for hooks that
  // draw with GDI. GDI's queued drawing lands before GDI+ draws and again after each hook.
  // The DC's clip does not apply here: a part of a picture is drawn through FromHdc. A
  // picture without pixels (a bare DC) is drawn through its DC.
  bool FromPicture(MemoryDc& picture, int componentIndex = 0, HWND window = nullptr, int hookMode = 0);
  // Whether the canvas draws into a picture's pixels (FromPicture) rather than through a DC.
  bool DrawsPixels() const { return drawsPixels_; }
  // Sends a component's hook the drawing-finished notice, gives back the window DC, deletes
  // the graphics. False when nothing was bound or the deletion failed.
  bool Release();

  // ---- Draw hook ----
  // Whether the registry (or, in hook mode 1, the canvas) has an enabled hook for the target;
  // its routine is copied out when asked for.
  bool HasDrawHook(int registryIndex, intptr_t componentIndex, UserRoutine* routine = nullptr,
                   DrawHookInfo* info = nullptr) const;
  // Offers an operation to the hook; true when the hook drew it. No call without a DC.
  bool CallDrawHook(HWND window, int registryIndex, intptr_t componentIndex, HDC dc, intptr_t value5, intptr_t value6,
                    intptr_t value7, intptr_t value8, intptr_t value9, DrawOpCode code) const;
  // The component's visual state, 0 for the form itself or an index that names nothing.
  static int GetComponentVisualState(HWND window, intptr_t componentIndex);

  // ---- Outlines ----
  bool DrawLine(Gdiplus::GpPen* pen, float x1, float y1, float x2, float y2);
  bool DrawLineI(Gdiplus::GpPen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool DrawLines(Gdiplus::GpPen* pen, const PointList& points);
  bool DrawLinesI(Gdiplus::GpPen* pen, const PointListI& points);
  bool DrawArc(Gdiplus::GpPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle);
  bool DrawArcI(Gdiplus::GpPen* pen, int32_t x, int32_t y, int32_t width, int32_t height, float startAngle,
                float sweepAngle);
  bool DrawBezier(Gdiplus::GpPen* pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
  bool DrawBezierI(Gdiplus::GpPen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                   int32_t x4, int32_t y4);
  bool DrawBeziers(Gdiplus::GpPen* pen, const PointList& points);
  bool DrawBeziersI(Gdiplus::GpPen* pen, const PointListI& points);
  bool DrawRectangle(Gdiplus::GpPen* pen, float x, float y, float width, float height);
  bool DrawRectangleI(Gdiplus::GpPen* pen, int32_t x, int32_t y, int32_t width, int32_t height);
  bool DrawRectangles(Gdiplus::GpPen* pen, const RectList& rects);
  bool DrawRectanglesI(Gdiplus::GpPen* pen, const RectListI& rects);
  // The circle's bounding square starts at (x, y).
  bool DrawCircle(Gdiplus::GpPen* pen, float x, float y, float diameter);
  bool DrawCircleI(Gdiplus::GpPen* pen, int32_t x, int32_t y, float diameter);
  bool DrawEllipse(Gdiplus::GpPen* pen, float x, float y, float width, float height);
  bool DrawEllipseI(Gdiplus::GpPen* pen, int32_t x, int32_t y, int32_t width, int32_t height);
  bool DrawPie(Gdiplus::GpPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle);
  bool DrawPieI(Gdiplus::GpPen* pen, int32_t x, int32_t y, int32_t width, int32_t height, float startAngle,
                float sweepAngle);
  bool DrawPolygon(Gdiplus::GpPen* pen, const PointList& points);
  bool DrawPolygonI(Gdiplus::GpPen* pen, const PointListI& points);
  bool DrawPath(Gdiplus::GpPen* pen, Gdiplus::GpPath* path);
  bool DrawCurve(Gdiplus::GpPen* pen, const PointList& points);
  bool DrawCurveI(Gdiplus::GpPen* pen, const PointListI& points);
  bool DrawCurve2(Gdiplus::GpPen* pen, const PointList& points, float tension);
  bool DrawCurve2I(Gdiplus::GpPen* pen, const PointListI& points, float tension);
  bool DrawCurve3(Gdiplus::GpPen* pen, const PointList& points, int32_t offset, int32_t segments, float tension);
  bool DrawCurve3I(Gdiplus::GpPen* pen, const PointListI& points, int32_t offset, int32_t segments, float tension);
  bool DrawClosedCurve(Gdiplus::GpPen* pen, const PointList& points);
  bool DrawClosedCurveI(Gdiplus::GpPen* pen, const PointListI& points);
  bool DrawClosedCurve2(Gdiplus::GpPen* pen, const PointList& points, float tension);
  bool DrawClosedCurve2I(Gdiplus::GpPen* pen, const PointListI& points, float tension);
  // A dot in the pen's colour whose bounding square starts at (x, y): diameter pen width +
  // 0.4 (DrawPoint) or the whole pen width (DrawPointI). False when the hook drew it.
  bool DrawPoint(Gdiplus::GpPen* pen, float x, float y);
  bool DrawPointI(Gdiplus::GpPen* pen, int32_t x, int32_t y);
  // A line with an outlined (DrawArrow) or filled (FillArrow) triangular head at the end.
  void DrawArrow(Gdiplus::GpPen* pen, const Gdiplus::PointF& start, const Gdiplus::PointF& end, float headLength = 10);
  void FillArrow(Gdiplus::GpBrush* brush, Gdiplus::GpPen* pen, const Gdiplus::PointF& start, const Gdiplus::PointF& end,
                 float headLength = 10);
  // A shaft and a dart-shaped head outline, with a pen of the colour and width of its own.
  void DrawDartArrow(const Gdiplus::PointF& start, const Gdiplus::PointF& end, double halfAngle, double wingLength,
                     double notchDistance, Gdiplus::ARGB color, int32_t width);

  // ---- Fills ----
  // By the brush flatten mode of the target window: 0 keeps every brush, 1 drops every
  // non-solid one, others replace hatches and gradients by a solid brush of one of their
  // colours and drop textures. Solid brushes and canvases without a live target are kept.
  FlatBrush FlattenBrush(Gdiplus::GpBrush* brush) const;
  bool FillRectangle(Gdiplus::GpBrush* brush, float x, float y, float width, float height);
  bool FillRectangleI(Gdiplus::GpBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height);
  bool FillRectangles(Gdiplus::GpBrush* brush, const RectList& rects);
  bool FillRectanglesI(Gdiplus::GpBrush* brush, const RectListI& rects);
  bool FillPolygon(Gdiplus::GpBrush* brush, const PointList& points,
                   Gdiplus::FillMode fillMode = Gdiplus::FillModeAlternate);
  bool FillPolygonI(Gdiplus::GpBrush* brush, const PointListI& points,
                    Gdiplus::FillMode fillMode = Gdiplus::FillModeAlternate);
  bool FillCircle(Gdiplus::GpBrush* brush, float x, float y, float diameter);
  bool FillCircleI(Gdiplus::GpBrush* brush, int32_t x, int32_t y, float diameter);
  bool FillEllipse(Gdiplus::GpBrush* brush, float x, float y, float width, float height);
  bool FillEllipseI(Gdiplus::GpBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height);
  bool FillPie(Gdiplus::GpBrush* brush, float x, float y, float width, float height, float startAngle,
               float sweepAngle);
  bool FillPieI(Gdiplus::GpBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height, float startAngle,
                float sweepAngle);
  bool FillPath(Gdiplus::GpBrush* brush, Gdiplus::GpPath* path);
  bool FillClosedCurve(Gdiplus::GpBrush* brush, const PointList& points);
  bool FillClosedCurve2(Gdiplus::GpBrush* brush, const PointList& points, float tension,
                        Gdiplus::FillMode fillMode = Gdiplus::FillModeAlternate);
  bool FillClosedCurveI(Gdiplus::GpBrush* brush, const PointListI& points);
  bool FillClosedCurve2I(Gdiplus::GpBrush* brush, const PointListI& points, float tension,
                         Gdiplus::FillMode fillMode = Gdiplus::FillModeAlternate);
  bool FillRegion(Gdiplus::GpBrush* brush, Gdiplus::GpRegion* region);

  // ---- Text ----
  // Program text (code page 936) or UTF-16; either runs to its first zero unit.
  bool DrawString(const std::string& text, Gdiplus::GpFont* font, Gdiplus::GpBrush* brush, const Gdiplus::RectF& layout,
                  Gdiplus::GpStringFormat* format = nullptr);
  bool DrawStringW(std::wstring_view text, Gdiplus::GpFont* font, Gdiplus::GpBrush* brush, const Gdiplus::RectF& layout,
                   Gdiplus::GpStringFormat* format = nullptr);
  // No hook; format may be nullptr.
  bool MeasureString(const std::string& text, Gdiplus::GpFont* font, const Gdiplus::RectF& layout,
                     Gdiplus::GpStringFormat* format, Gdiplus::RectF& bounds);
  bool MeasureStringW(std::wstring_view text, Gdiplus::GpFont* font, const Gdiplus::RectF& layout,
                      Gdiplus::GpStringFormat* format, Gdiplus::RectF& bounds);
  // Fills `regions` with `count` new regions (the caller's to delete) measuring the format's
  // character ranges. A count below 1 is InvalidParameter and leaves the list alone.
  bool MeasureCharacterRanges(const std::string& text, Gdiplus::GpFont* font, const Gdiplus::RectF& layout,
                              Gdiplus::GpStringFormat* format, int32_t count, std::vector<Gdiplus::GpRegion*>& regions);
  bool MeasureCharacterRangesW(std::wstring_view text, Gdiplus::GpFont* font, const Gdiplus::RectF& layout,
                               Gdiplus::GpStringFormat* format, int32_t count,
                               std::vector<Gdiplus::GpRegion*>& regions);
  // One position per UTF-16 unit (at least one with DriverStringOptionsRealizedAdvance);
  // fewer positions than that is InvalidParameter.
  bool DrawDriverString(const std::string& text, Gdiplus::GpFont* font, Gdiplus::GpBrush* brush,
                        const PointList& positions, int32_t flags = Gdiplus::DriverStringOptionsCmapLookup,
                        Gdiplus::GpMatrix* matrix = nullptr);
  bool DrawDriverStringW(std::wstring_view text, Gdiplus::GpFont* font, Gdiplus::GpBrush* brush,
                         const PointList& positions, int32_t flags = Gdiplus::DriverStringOptionsCmapLookup,
                         Gdiplus::GpMatrix* matrix = nullptr);

  // ---- Images ----
  // The whole image at its own size.
  bool DrawImageAt(Gdiplus::GpImage* image, float x = 0, float y = 0, Gdiplus::Unit unit = Gdiplus::UnitPixel,
                   Gdiplus::GpImageAttributes* attributes = nullptr);
  bool DrawImageAtI(Gdiplus::GpImage* image, int32_t x = 0, int32_t y = 0, Gdiplus::Unit unit = Gdiplus::UnitPixel,
                    Gdiplus::GpImageAttributes* attributes = nullptr);
  // The image by GDI+'s own sizing.
  bool DrawImage(Gdiplus::GpImage* image, float x = 0, float y = 0);
  bool DrawImageI(Gdiplus::GpImage* image, int32_t x = 0, int32_t y = 0);
  bool DrawCachedBitmap(Gdiplus::GpCachedBitmap* bitmap, float x = 0, float y = 0);
  // The whole image into (x, y, width, height); a missing side is the image's own.
  bool DrawImageSized(Gdiplus::GpImage* image, float x, float y, std::optional<float> width = {},
                      std::optional<float> height = {}, Gdiplus::Unit unit = Gdiplus::UnitPixel,
                      Gdiplus::GpImageAttributes* attributes = nullptr);
  bool DrawImageSizedI(Gdiplus::GpImage* image, int32_t x, int32_t y, std::optional<int32_t> width = {},
                       std::optional<int32_t> height = {}, Gdiplus::Unit unit = Gdiplus::UnitPixel,
                       Gdiplus::GpImageAttributes* attributes = nullptr);
  // As DrawImageSized, a missing side following the image's aspect ratio.
  bool DrawImageKeepAspect(Gdiplus::GpImage* image, float x, float y, std::optional<float> width = {},
                           std::optional<float> height = {}, Gdiplus::Unit unit = Gdiplus::UnitPixel,
                           Gdiplus::GpImageAttributes* attributes = nullptr);
  bool DrawImageKeepAspectI(Gdiplus::GpImage* image, int32_t x, int32_t y, std::optional<int32_t> width = {},
                            std::optional<int32_t> height = {}, Gdiplus::Unit unit = Gdiplus::UnitPixel,
                            Gdiplus::GpImageAttributes* attributes = nullptr);
  // The whole image onto the parallelogram of its upper-left, upper-right and lower-left corners.
  bool DrawImagePoints(Gdiplus::GpImage* image, float x1, float y1, float x2, float y2, float x3, float y3,
                       Gdiplus::Unit unit = Gdiplus::UnitPixel, Gdiplus::GpImageAttributes* attributes = nullptr);
  bool DrawImagePointsI(Gdiplus::GpImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                        Gdiplus::Unit unit = Gdiplus::UnitPixel, Gdiplus::GpImageAttributes* attributes = nullptr);
  // The source rectangle at its own size at (x, y).
  bool DrawImagePart(Gdiplus::GpImage* image, float x, float y, float sourceX, float sourceY, float sourceWidth,
                     float sourceHeight, Gdiplus::Unit unit = Gdiplus::UnitPixel);
  bool DrawImagePartI(Gdiplus::GpImage* image, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                      int32_t sourceWidth, int32_t sourceHeight, Gdiplus::Unit unit = Gdiplus::UnitPixel);
  // The same through the rectangle routine, with attributes.
  bool DrawImagePartAt(Gdiplus::GpImage* image, float x, float y, float sourceX, float sourceY, float sourceWidth,
                       float sourceHeight, Gdiplus::Unit unit = Gdiplus::UnitPixel,
                       Gdiplus::GpImageAttributes* attributes = nullptr);
  bool DrawImagePartAtI(Gdiplus::GpImage* image, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                        int32_t sourceWidth, int32_t sourceHeight, Gdiplus::Unit unit = Gdiplus::UnitPixel,
                        Gdiplus::GpImageAttributes* attributes = nullptr);
  bool DrawImageRectToRect(Gdiplus::GpImage* image, float x, float y, float width, float height, float sourceX,
                           float sourceY, float sourceWidth, float sourceHeight,
                           Gdiplus::Unit unit = Gdiplus::UnitPixel, Gdiplus::GpImageAttributes* attributes = nullptr);
  bool DrawImageRectToRectI(Gdiplus::GpImage* image, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                            Gdiplus::Unit unit = Gdiplus::UnitPixel, Gdiplus::GpImageAttributes* attributes = nullptr);
  bool DrawImagePointsPart(Gdiplus::GpImage* image, float x1, float y1, float x2, float y2, float x3, float y3,
                           float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                           Gdiplus::Unit unit = Gdiplus::UnitPixel, Gdiplus::GpImageAttributes* attributes = nullptr);
  bool DrawImagePointsPartI(Gdiplus::GpImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                            int32_t y3, int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                            Gdiplus::Unit unit = Gdiplus::UnitPixel, Gdiplus::GpImageAttributes* attributes = nullptr);
  // The source rectangle into the destination with every alpha scaled by opacity / 255
  // (truncated, not clamped). Leaves LastGdipStatus as it was.
  void DrawImageWithOpacity(Gdiplus::GpImage* image, float x, float y, float width, float height, float sourceX,
                            float sourceY, float sourceWidth, float sourceHeight, float opacity);

 private:
  using HookValues = std::array<intptr_t, 5>;

  // The drawing protocol: offer the operation to the hook (values made only when there is
  // one), draw unless the hook did, answer whether LastGdipStatus is Ok.
  template <class Values, class Draw>
  bool RunDrawing(DrawOpCode code, Values&& values, Draw&& draw);
  // The same after flattening the brush; values and draw get the flattened brush (and kind).
  template <class Values, class Draw>
  bool RunFill(Gdiplus::GpBrush* brush, DrawOpCode code, Values&& values, Draw&& draw);
  bool DrawDot(Gdiplus::GpPen* pen, double x, double y, bool integer);
  // Calls a hook; on a picture's pixels GDI finishes what the hook drew on the DC before
  // GDI+ draws on.
  intptr_t CallHook(const UserRoutine& hook, const DrawHookArgs& args) const;
  void TakeFrom(GdipCanvas& other) noexcept;
  void ReleaseQuietly() noexcept;

  Gdiplus::GpGraphics* attachedGraphics_ = nullptr;
  HDC targetDc_ = nullptr;
  HWND targetWindow_ = nullptr;
  int registryIndex_ = 0;
  intptr_t componentIndex_ = 0;
  int hookMode_ = 0;
  Gdiplus::GpGraphics* currentGraphics_ = nullptr;
  Gdiplus::GpGraphics* ownedGraphics_ = nullptr;
  HDC givenDc_ = nullptr;
  HWND sourceWindow_ = nullptr;
  HDC windowDc_ = nullptr;
  bool drawsPixels_ = false;
  // Hook mode 1: the routine, kept at a stable address that componentIndex_ names.
  std::unique_ptr<UserRoutine> hookRoutine_;
};
