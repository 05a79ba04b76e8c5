// The pen operations of the canvas: outlines, curves, dots, circles and arrows.

#include <cmath>

#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_canvas_internal.h"

using namespace Gdiplus::DllExports;
using canvas_detail::Address;
using canvas_detail::Handle;
using canvas_detail::HookableList;
using canvas_detail::OutlineValues;
using canvas_detail::PenColorValue;
using canvas_detail::PenWidthValue;
using canvas_detail::TruncateToInt;

bool GdipCanvas::DrawLine(Gdiplus::GpPen* pen, float x1, float y1, float x2, float y2) {
  Gdiplus::RectF line = MakeRect(x1, y1, x2, y2);
  return RunDrawing(
      DrawOpCode::DrawLine, [&] { return OutlineValues(Address(line), pen, 0); },
      [&] { return GdipDrawLine(currentGraphics_, pen, line.X, line.Y, line.Width, line.Height); });
}

bool GdipCanvas::DrawLineI(Gdiplus::GpPen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Gdiplus::Rect line = MakeRectI(x1, y1, x2, y2);
  return RunDrawing(
      DrawOpCode::DrawLineI, [&] { return OutlineValues(Address(line), pen, 0); },
      [&] { return GdipDrawLineI(currentGraphics_, pen, line.X, line.Y, line.Width, line.Height); });
}

bool GdipCanvas::DrawLines(Gdiplus::GpPen* pen, const PointList& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawLines, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawLines(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawLinesI(Gdiplus::GpPen* pen, const PointListI& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawLinesI, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawLinesI(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawArc(Gdiplus::GpPen* pen, float x, float y, float width, float height, float startAngle,
                         float sweepAngle) {
  Gdiplus::RectF box = MakeRect(x, y, width, height);
  return RunDrawing(
      DrawOpCode::DrawArc,
      [&] {
        return HookValues{Address(box), TruncateToInt(startAngle), TruncateToInt(sweepAngle), Handle(pen),
                          PenColorValue(pen)};
      },
      [&] { return GdipDrawArc(currentGraphics_, pen, box.X, box.Y, box.Width, box.Height, startAngle, sweepAngle); });
}

bool GdipCanvas::DrawArcI(Gdiplus::GpPen* pen, int32_t x, int32_t y, int32_t width, int32_t height, float startAngle,
                          float sweepAngle) {
  Gdiplus::Rect box = MakeRectI(x, y, width, height);
  return RunDrawing(
      DrawOpCode::DrawArcI,
      [&] {
        return HookValues{Address(box), TruncateToInt(startAngle), TruncateToInt(sweepAngle), Handle(pen),
                          PenColorValue(pen)};
      },
      [&] { return GdipDrawArcI(currentGraphics_, pen, box.X, box.Y, box.Width, box.Height, startAngle, sweepAngle); });
}

bool GdipCanvas::DrawBezier(Gdiplus::GpPen* pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                            float y4) {
  Gdiplus::RectF first = MakeRect(x1, y1, x2, y2);
  Gdiplus::RectF second = MakeRect(x3, y3, x4, y4);
  return RunDrawing(
      DrawOpCode::DrawBezier,
      [&] {
        return HookValues{Address(first), Address(second), Handle(pen), PenWidthValue(pen), PenColorValue(pen)};
      },
      [&] {
        return GdipDrawBezier(currentGraphics_, pen, first.X, first.Y, first.Width, first.Height, second.X, second.Y,
                              second.Width, second.Height);
      });
}

bool GdipCanvas::DrawBezierI(Gdiplus::GpPen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                             int32_t y3, int32_t x4, int32_t y4) {
  Gdiplus::Rect first = MakeRectI(x1, y1, x2, y2);
  Gdiplus::Rect second = MakeRectI(x3, y3, x4, y4);
  return RunDrawing(
      DrawOpCode::DrawBezierI,
      [&] {
        return HookValues{Address(first), Address(second), Handle(pen), PenWidthValue(pen), PenColorValue(pen)};
      },
      [&] {
        return GdipDrawBezierI(currentGraphics_, pen, first.X, first.Y, first.Width, first.Height, second.X, second.Y,
                               second.Width, second.Height);
      });
}

bool GdipCanvas::DrawBeziers(Gdiplus::GpPen* pen, const PointList& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawBeziers, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawBeziers(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawBeziersI(Gdiplus::GpPen* pen, const PointListI& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawBeziersI, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawBeziersI(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawRectangle(Gdiplus::GpPen* pen, float x, float y, float width, float height) {
  Gdiplus::RectF box = MakeRect(x, y, width, height);
  return RunDrawing(
      DrawOpCode::DrawRectangle, [&] { return OutlineValues(Address(box), pen, 0); },
      [&] { return GdipDrawRectangle(currentGraphics_, pen, box.X, box.Y, box.Width, box.Height); });
}

bool GdipCanvas::DrawRectangleI(Gdiplus::GpPen* pen, int32_t x, int32_t y, int32_t width, int32_t height) {
  Gdiplus::Rect box = MakeRectI(x, y, width, height);
  return RunDrawing(
      DrawOpCode::DrawRectangleI, [&] { return OutlineValues(Address(box), pen, 0); },
      [&] { return GdipDrawRectangleI(currentGraphics_, pen, box.X, box.Y, box.Width, box.Height); });
}

bool GdipCanvas::DrawRectangles(Gdiplus::GpPen* pen, const RectList& rects) {
  HookableList list(rects);
  return RunDrawing(
      DrawOpCode::DrawRectangles, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawRectangles(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawRectanglesI(Gdiplus::GpPen* pen, const RectListI& rects) {
  HookableList list(rects);
  return RunDrawing(
      DrawOpCode::DrawRectanglesI, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawRectanglesI(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawCircle(Gdiplus::GpPen* pen, float x, float y, float diameter) {
  return DrawEllipse(pen, x, y, diameter, diameter);
}

bool GdipCanvas::DrawCircleI(Gdiplus::GpPen* pen, int32_t x, int32_t y, float diameter) {
  const int32_t d = TruncateToInt(diameter);
  return DrawEllipseI(pen, x, y, d, d);
}

bool GdipCanvas::DrawEllipse(Gdiplus::GpPen* pen, float x, float y, float width, float height) {
  Gdiplus::RectF box = MakeRect(x, y, width, height);
  return RunDrawing(
      DrawOpCode::DrawEllipse, [&] { return OutlineValues(Address(box), pen, 0); },
      [&] { return GdipDrawEllipse(currentGraphics_, pen, box.X, box.Y, box.Width, box.Height); });
}

bool GdipCanvas::DrawEllipseI(Gdiplus::GpPen* pen, int32_t x, int32_t y, int32_t width, int32_t height) {
  Gdiplus::Rect box = MakeRectI(x, y, width, height);
  return RunDrawing(
      DrawOpCode::DrawEllipseI, [&] { return OutlineValues(Address(box), pen, 0); },
      [&] { return GdipDrawEllipseI(currentGraphics_, pen, box.X, box.Y, box.Width, box.Height); });
}

bool GdipCanvas::DrawPie(Gdiplus::GpPen* pen, float x, float y, float width, float height, float startAngle,
                         float sweepAngle) {
  Gdiplus::RectF box = MakeRect(x, y, width, height);
  return RunDrawing(
      DrawOpCode::DrawPie,
      [&] {
        return HookValues{Address(box), TruncateToInt(startAngle), TruncateToInt(sweepAngle), Handle(pen),
                          PenColorValue(pen)};
      },
      [&] { return GdipDrawPie(currentGraphics_, pen, box.X, box.Y, box.Width, box.Height, startAngle, sweepAngle); });
}

bool GdipCanvas::DrawPieI(Gdiplus::GpPen* pen, int32_t x, int32_t y, int32_t width, int32_t height, float startAngle,
                          float sweepAngle) {
  Gdiplus::Rect box = MakeRectI(x, y, width, height);
  return RunDrawing(
      DrawOpCode::DrawPieI,
      [&] {
        return HookValues{Address(box), TruncateToInt(startAngle), TruncateToInt(sweepAngle), Handle(pen),
                          PenColorValue(pen)};
      },
      [&] { return GdipDrawPieI(currentGraphics_, pen, box.X, box.Y, box.Width, box.Height, startAngle, sweepAngle); });
}

bool GdipCanvas::DrawPolygon(Gdiplus::GpPen* pen, const PointList& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawPolygon, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawPolygon(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawPolygonI(Gdiplus::GpPen* pen, const PointListI& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawPolygonI, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawPolygonI(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawPath(Gdiplus::GpPen* pen, Gdiplus::GpPath* path) {
  return RunDrawing(
      DrawOpCode::DrawPath, [&] { return OutlineValues(Handle(path), pen, 0); },
      [&] { return GdipDrawPath(currentGraphics_, pen, path); });
}

bool GdipCanvas::DrawCurve(Gdiplus::GpPen* pen, const PointList& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawCurve, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawCurve(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawCurveI(Gdiplus::GpPen* pen, const PointListI& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawCurveI, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawCurveI(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawCurve2(Gdiplus::GpPen* pen, const PointList& points, float tension) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawCurve2, [&] { return OutlineValues(list.OfferToHook(), pen, TruncateToInt(tension)); },
      [&] { return GdipDrawCurve2(currentGraphics_, pen, list.items(), list.count(), tension); });
}

bool GdipCanvas::DrawCurve2I(Gdiplus::GpPen* pen, const PointListI& points, float tension) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawCurve2I, [&] { return OutlineValues(list.OfferToHook(), pen, TruncateToInt(tension)); },
      [&] { return GdipDrawCurve2I(currentGraphics_, pen, list.items(), list.count(), tension); });
}

bool GdipCanvas::DrawCurve3(Gdiplus::GpPen* pen, const PointList& points, int32_t offset, int32_t segments,
                            float tension) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawCurve3,
      [&] {
        return HookValues{list.OfferToHook(), segments, TruncateToInt(tension), Handle(pen), PenColorValue(pen)};
      },
      [&] { return GdipDrawCurve3(currentGraphics_, pen, list.items(), list.count(), offset, segments, tension); });
}

bool GdipCanvas::DrawCurve3I(Gdiplus::GpPen* pen, const PointListI& points, int32_t offset, int32_t segments,
                             float tension) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawCurve3I,
      [&] {
        return HookValues{list.OfferToHook(), segments, TruncateToInt(tension), Handle(pen), PenColorValue(pen)};
      },
      [&] { return GdipDrawCurve3I(currentGraphics_, pen, list.items(), list.count(), offset, segments, tension); });
}

bool GdipCanvas::DrawClosedCurve(Gdiplus::GpPen* pen, const PointList& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawClosedCurve, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawClosedCurve(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawClosedCurveI(Gdiplus::GpPen* pen, const PointListI& points) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawClosedCurveI, [&] { return OutlineValues(list.OfferToHook(), pen, list.count()); },
      [&] { return GdipDrawClosedCurveI(currentGraphics_, pen, list.items(), list.count()); });
}

bool GdipCanvas::DrawClosedCurve2(Gdiplus::GpPen* pen, const PointList& points, float tension) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawClosedCurve2, [&] { return OutlineValues(list.OfferToHook(), pen, TruncateToInt(tension)); },
      [&] { return GdipDrawClosedCurve2(currentGraphics_, pen, list.items(), list.count(), tension); });
}

bool GdipCanvas::DrawClosedCurve2I(Gdiplus::GpPen* pen, const PointListI& points, float tension) {
  HookableList list(points);
  return RunDrawing(
      DrawOpCode::DrawClosedCurve2I, [&] { return OutlineValues(list.OfferToHook(), pen, TruncateToInt(tension)); },
      [&] { return GdipDrawClosedCurve2I(currentGraphics_, pen, list.items(), list.count(), tension); });
}

bool GdipCanvas::DrawPoint(Gdiplus::GpPen* pen, float x, float y) { return DrawDot(pen, x, y, false); }

bool GdipCanvas::DrawPointI(Gdiplus::GpPen* pen, int32_t x, int32_t y) { return DrawDot(pen, x, y, true); }

bool GdipCanvas::DrawDot(Gdiplus::GpPen* pen, double x, double y, bool integer) {
  const bool found = HasDrawHook(registryIndex_, componentIndex_);
  const int32_t width = static_cast<int32_t>(PenWidthValue(pen));
  Gdiplus::ARGB color = 0;
  GdipGetPenColor(pen, &color);
  Gdiplus::GpSolidFill* fill = nullptr;
  GdipCreateSolidFill(color, &fill);
  const OwnedGdipBrush brush(fill);

  // The float dot is a little wider than its pen so that thin pens still leave a mark.
  Gdiplus::RectF dotF = MakeRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width) + 0.4f,
                                 static_cast<float>(width) + 0.4f);
  Gdiplus::Rect dotI = MakeRectI(TruncateToInt(x), TruncateToInt(y), width, width);
  if (found) {
    const intptr_t geometry = integer ? Address(dotI) : Address(dotF);
    if (CallDrawHook(targetWindow_, registryIndex_, componentIndex_, targetDc_, geometry, Handle(brush.get()), width,
                     canvas_detail::ColorValue(color), 0, integer ? DrawOpCode::DrawPointI : DrawOpCode::DrawPoint))
      return false;
  }
  if (integer)
    return FillEllipse(brush.get(), static_cast<float>(dotI.X), static_cast<float>(dotI.Y),
                       static_cast<float>(dotI.Width), static_cast<float>(dotI.Height));
  return FillEllipse(brush.get(), dotF.X, dotF.Y, dotF.Width, dotF.Height);
}

namespace {

constexpr double kArrowEpsilon = 1e-7;

double Round(double value) { return std::floor(value + 0.5); }

}  // namespace

double ArcSine(double x) {
  if (std::fabs(x + 1) <= kArrowEpsilon) return -1.57079632675;
  if (std::fabs(x - 1) <= kArrowEpsilon) return 1.57079632675;
  return std::atan(x / std::sqrt(1 - x * x));
}

double ArcCosine(double x) {
  if (std::fabs(x + 1) <= kArrowEpsilon) return 3.1415926535;
  if (std::fabs(x - 1) <= kArrowEpsilon) return 0;
  return std::atan(-x / std::sqrt(1 - x * x)) + 2 * std::atan(1.0);
}

PointList ComputeArrowHead(int32_t x, int32_t y, int32_t dx, int32_t dy, float length) {
  const double tipX = static_cast<double>(x) + dx;
  const double tipY = static_cast<double>(y) + dy;
  const double shaftLength = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  double cosine = 0;
  double sine = 0;
  if (shaftLength > kArrowEpsilon) {
    // The unit vector from the tip back along the shaft; kept within [-1, 1] against rounding.
    cosine = std::fmax(-1.0, std::fmin(1.0, -dx / shaftLength));
    sine = std::fmax(-1.0, std::fmin(1.0, -dy / shaftLength));
  }
  const double wingAngle = static_cast<double>(0.5235988f);  // 30 degrees
  double sy1, sy2, cx1, cx2;
  if (cosine >= -kArrowEpsilon) {
    sy1 = std::sin(ArcSine(sine) - wingAngle);
    sy2 = std::sin(ArcSine(sine) + wingAngle);
  } else {
    sy1 = std::sin(ArcSine(sine) + wingAngle);
    sy2 = std::sin(ArcSine(sine) - wingAngle);
  }
  if (sine >= -kArrowEpsilon) {
    cx1 = std::cos(ArcCosine(cosine) - wingAngle);
    cx2 = std::cos(ArcCosine(cosine) + wingAngle);
  } else {
    cx1 = std::cos(ArcCosine(cosine) + wingAngle);
    cx2 = std::cos(ArcCosine(cosine) - wingAngle);
  }
  const double wingLength = length;
  return {
      Gdiplus::PointF(static_cast<float>(tipX), static_cast<float>(tipY)),
      Gdiplus::PointF(static_cast<float>(tipX + Round(wingLength * cx1)), static_cast<float>(tipY + Round(wingLength * sy1))),
      Gdiplus::PointF(static_cast<float>(tipX + Round(wingLength * cx2)), static_cast<float>(tipY + Round(wingLength * sy2))),
  };
}

void GdipCanvas::DrawArrow(Gdiplus::GpPen* pen, const Gdiplus::PointF& start, const Gdiplus::PointF& end,
                           float headLength) {
  Gdiplus::PointF from = start;
  Gdiplus::PointF to = end;
  if (HasDrawHook(registryIndex_, componentIndex_) &&
      CallDrawHook(targetWindow_, registryIndex_, componentIndex_, targetDc_, Address(from), Address(to), Handle(pen),
                   PenWidthValue(pen), PenColorValue(pen), DrawOpCode::DrawArrow))
    return;
  DrawLine(pen, from.X, from.Y, to.X, to.Y);
  const PointList head = ComputeArrowHead(TruncateToInt(from.X), TruncateToInt(from.Y), TruncateToInt(to.X - from.X),
                                          TruncateToInt(to.Y - from.Y), headLength);
  DrawPolygon(pen, head);
}

void GdipCanvas::FillArrow(Gdiplus::GpBrush* brush, Gdiplus::GpPen* pen, const Gdiplus::PointF& start,
                           const Gdiplus::PointF& end, float headLength) {
  Gdiplus::PointF from = start;
  Gdiplus::PointF to = end;
  if (HasDrawHook(registryIndex_, componentIndex_) &&
      CallDrawHook(targetWindow_, registryIndex_, componentIndex_, targetDc_, Address(from), Address(to), Handle(brush),
                   Handle(pen), 0, DrawOpCode::FillArrow))
    return;
  DrawLine(pen, from.X, from.Y, to.X, to.Y);
  const PointList head = ComputeArrowHead(TruncateToInt(from.X), TruncateToInt(from.Y), TruncateToInt(to.X - from.X),
                                          TruncateToInt(to.Y - from.Y), headLength);
  FillPolygon(brush, head);
}

std::array<Gdiplus::PointF, 3> ComputeDartArrowPoints(const Gdiplus::PointF& start, const Gdiplus::PointF& end,
                                                      double halfAngle, double wingLength, double notchDistance) {
  constexpr double kPi = 3.1415926535;
  double phi;  // degrees, the direction from the end back to the start
  if (start.X != end.X && start.Y != end.Y) {
    const double degrees =
        std::atan((static_cast<double>(start.Y) - end.Y) / (static_cast<double>(start.X) - end.X)) * 180 / kPi;
    phi = start.X > end.X ? degrees : degrees + 180;
  } else if (start.X != end.X) {
    phi = start.X > end.X ? 0 : 180;
  } else {
    phi = start.Y >= end.Y ? 90 : -90;
  }
  const double toRadians = kPi / 180;
  const double direction = phi * toRadians;
  const double spread = halfAngle * toRadians;
  auto at = [&](double distance, double angle) {
    return Gdiplus::PointF(static_cast<float>(end.X + distance * std::cos(angle)),
                           static_cast<float>(end.Y + distance * std::sin(angle)));
  };
  return {at(wingLength, direction + spread), at(notchDistance, direction), at(wingLength, direction - spread)};
}

void GdipCanvas::DrawDartArrow(const Gdiplus::PointF& start, const Gdiplus::PointF& end, double halfAngle,
                               double wingLength, double notchDistance, Gdiplus::ARGB color, int32_t width) {
  const auto [wing1, notch, wing2] = ComputeDartArrowPoints(start, end, halfAngle, wingLength, notchDistance);
  Gdiplus::GpPen* made = nullptr;
  GdipCreatePen1(color, static_cast<Gdiplus::REAL>(width), Gdiplus::UnitPixel, &made);
  const OwnedGdipPen pen(made);
  DrawLine(pen.get(), start.X, start.Y, notch.X, notch.Y);
  DrawLine(pen.get(), wing1.X, wing1.Y, end.X, end.Y);
  DrawLine(pen.get(), end.X, end.Y, wing2.X, wing2.Y);
  DrawLine(pen.get(), wing2.X, wing2.Y, notch.X, notch.Y);
  DrawLine(pen.get(), notch.X, notch.Y, wing1.X, wing1.Y);
}
