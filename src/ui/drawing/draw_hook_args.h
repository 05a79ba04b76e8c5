#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/shell/event_args.h"

// Names the drawing-finished notice to a draw hook; set at library start-up.
extern std::string DrawFinishedText;

// The number of a canvas drawing operation as a draw hook sees it; each twin has its own.
// Finished is the drawing-finished notice (and a form's call of a component's hook after
// painting it).
enum class DrawOpCode : int {
  Finished = 0,
  DrawBezier = 1,
  DrawBezierI = 2,
  DrawBeziers = 3,
  DrawBeziersI = 4,
  DrawClosedCurve = 5,
  DrawClosedCurve2 = 6,
  DrawClosedCurve2I = 7,
  DrawClosedCurveI = 8,
  DrawPie = 9,
  DrawPieI = 10,
  DrawPoint = 11,
  DrawPointI = 12,
  DrawPolygon = 13,
  DrawPolygonI = 14,
  DrawCachedBitmap = 15,
  DrawArrow = 16,
  FillArrow = 17,
  DrawRectangle = 18,
  DrawRectangleI = 19,
  DrawRectangles = 20,
  DrawRectanglesI = 21,
  DrawDriverString = 22,
  DrawDriverStringW = 23,
  DrawPath = 24,
  DrawCurve = 25,
  DrawCurveI = 26,
  DrawCurve2 = 27,
  DrawCurve2I = 28,
  DrawCurve3 = 29,
  DrawCurve3I = 30,
  DrawImageWithOpacity = 31,
  DrawImageAt = 32,
  DrawImageAtI = 33,
  DrawImagePoints = 34,
  DrawImagePointsI = 35,
  DrawImagePointsPart = 36,
  DrawImagePointsPartI = 37,
  DrawImagePartAt = 38,
  DrawImagePartAtI = 39,
  DrawImagePart = 40,
  DrawImagePartI = 41,
  DrawImageSized = 42,
  DrawImageSizedI = 43,
  DrawImageKeepAspect = 44,
  DrawImageKeepAspectI = 45,
  DrawImageRectToRect = 46,
  DrawImageRectToRectI = 47,
  DrawImage = 48,
  DrawImageI = 49,
  DrawEllipse = 50,
  DrawEllipseI = 51,
  DrawString = 52,
  DrawStringW = 53,
  DrawArc = 54,
  DrawArcI = 55,
  DrawLine = 56,
  DrawLineI = 57,
  DrawLines = 58,
  DrawLinesI = 59,
  FillClosedCurve = 60,
  FillClosedCurveI = 61,
  FillClosedCurve2 = 62,
  FillClosedCurve2I = 63,
  FillPie = 64,
  FillPieI = 65,
  FillPolygon = 66,
  FillPolygonI = 67,
  FillRectangle = 68,
  FillRectangleI = 69,
  FillRectangles = 70,
  FillRectanglesI = 71,
  FillPath = 72,
  FillRegion = 73,
  FillEllipse = 74,
  FillEllipseI = 75,
};

// The sixteen values a draw hook receives, in their order. The five operation values depend
// on the operation; geometry among them is the address of a record or list the hook may
// change before the canvas draws (a Gdiplus::RectF / Rect record, or a PointList-like
// vector). Floats (widths, angles, tensions, opacities) arrive truncated toward zero.
struct DrawHookArgs {
  intptr_t window = 0;
  intptr_t component = 0;  // component index; in hook mode 1 the address of the canvas's hook routine
  intptr_t graphics = 0;   // GpGraphics*
  intptr_t dc = 0;
  using Values = std::array<intptr_t, 5>;
  Values operation{};              // values 5 to 9
  std::array<intptr_t, 4> user{};  // the target's DrawHookInfo values
  intptr_t names = 0;              // address of the zero-terminated names, 0 when empty
  intptr_t code = 0;               // DrawOpCode
  intptr_t visualState = 0;

  EventArgs ToEventArgs() const;
  static DrawHookArgs FromEventArgs(const EventArgs& args);
};
