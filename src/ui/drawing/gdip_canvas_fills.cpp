// The brush operations of the canvas and the flattening of brushes by the target's mode.

#include <vector>

#include "app/shell/threads.h"
#include "ui/drawing/component_lookup.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_canvas_internal.h"

using namespace Gdiplus::DllExports;
using canvas_detail::Address;
using canvas_detail::Handle;
using canvas_detail::HookableList;
using canvas_detail::TruncateToInt;

namespace {

enum BrushKind : int { kSolid = 0, kHatch = 1, kTexture = 2, kPathGradient = 3, kLinearGradient = 4 };

// The colour a flattened brush takes; nullopt when the brush kind cannot be flattened.
std::optional<Gdiplus::ARGB> FlatColor(Gdiplus::GpBrush* brush, int kind) {
  Gdiplus::ARGB color = 0;
  switch (kind) {
    case kPathGradient: {
      auto* gradient = static_cast<Gdiplus::GpPathGradient*>(brush);
      GdipGetPathGradientCenterColor(gradient, &color);
      if (color != 0) return color;
      INT count = 0;
      GdipGetPathGradientSurroundColorCount(gradient, &count);
      if (count <= 0) return Gdiplus::ARGB{0};
      std::vector<Gdiplus::ARGB> colors(static_cast<size_t>(count), 0);
      INT read = count;
      GdipGetPathGradientSurroundColorsWithCount(gradient, colors.data(), &read);
      for (Gdiplus::ARGB surround : colors)
        if (surround != 0) return surround;
      return Gdiplus::ARGB{0};
    }
    case kLinearGradient: {
      Gdiplus::ARGB colors[2] = {0, 0};
      GdipGetLineColors(static_cast<Gdiplus::GpLineGradient*>(brush), colors);
      return colors[0] != 0 ? colors[0] : colors[1];
    }
    case kHatch:
      GdipGetHatchForegroundColor(static_cast<Gdiplus::GpHatch*>(brush), &color);
      return color;
    default:
      return std::nullopt;
  }
}

}  // namespace

FlatBrush GdipCanvas::FlattenBrush(Gdiplus::GpBrush* brush) const {
  Gdiplus::BrushType type = Gdiplus::BrushTypeSolidColor;
  if (GdipGetBrushType(brush, &type) != Gdiplus::Ok) type = Gdiplus::BrushTypeSolidColor;
  const int kind = static_cast<int>(type);
  if (kind == kSolid || !IsWindowAlive(targetWindow_)) return FlatBrush(brush, false, kind);
  const int mode = LookupBrushFlattenMode(registryIndex_);
  if (mode == 0) return FlatBrush(brush, false, kind);
  if (mode == 1) return FlatBrush(nullptr, false, kind);

  const std::optional<Gdiplus::ARGB> color = FlatColor(brush, kind);
  if (!color) return FlatBrush(nullptr, false, kind);
  Gdiplus::GpSolidFill* solid = nullptr;
  if (GdipCreateSolidFill(*color, &solid) != Gdiplus::Ok) solid = nullptr;
  return FlatBrush(solid, solid != nullptr, kind);
}

template <class Values, class Draw>
bool GdipCanvas::RunFill(Gdiplus::GpBrush* brush, DrawOpCode code, Values&& values, Draw&& draw) {
  const FlatBrush flat = FlattenBrush(brush);
  if (!flat.brush()) return false;
  return RunDrawing(
      code, [&] { return values(flat.brush(), static_cast<intptr_t>(flat.kind())); },
      [&] { return draw(flat.brush()); });
}

bool GdipCanvas::FillRectangle(Gdiplus::GpBrush* brush, float x, float y, float width, float height) {
  Gdiplus::RectF box = MakeRect(x, y, width, height);
  return RunFill(
      brush, DrawOpCode::FillRectangle,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{Address(box), Handle(used), kind, 0, 0};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillRectangle(currentGraphics_, used, box.X, box.Y, box.Width, box.Height);
      });
}

bool GdipCanvas::FillRectangleI(Gdiplus::GpBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height) {
  Gdiplus::Rect box = MakeRectI(x, y, width, height);
  return RunFill(
      brush, DrawOpCode::FillRectangleI,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{Address(box), Handle(used), kind, 0, 0};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillRectangleI(currentGraphics_, used, box.X, box.Y, box.Width, box.Height);
      });
}

bool GdipCanvas::FillRectangles(Gdiplus::GpBrush* brush, const RectList& rects) {
  HookableList list(rects);
  return RunFill(
      brush, DrawOpCode::FillRectangles,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{list.OfferToHook(), Handle(used), kind, list.count(), 0};
      },
      [&](Gdiplus::GpBrush* used) { return GdipFillRectangles(currentGraphics_, used, list.items(), list.count()); });
}

bool GdipCanvas::FillRectanglesI(Gdiplus::GpBrush* brush, const RectListI& rects) {
  HookableList list(rects);
  return RunFill(
      brush, DrawOpCode::FillRectanglesI,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{list.OfferToHook(), Handle(used), kind, list.count(), 0};
      },
      [&](Gdiplus::GpBrush* used) { return GdipFillRectanglesI(currentGraphics_, used, list.items(), list.count()); });
}

bool GdipCanvas::FillPolygon(Gdiplus::GpBrush* brush, const PointList& points, Gdiplus::FillMode fillMode) {
  HookableList list(points);
  return RunFill(
      brush, DrawOpCode::FillPolygon,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{list.OfferToHook(), Handle(used), kind, list.count(), fillMode};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillPolygon(currentGraphics_, used, list.items(), list.count(), fillMode);
      });
}

bool GdipCanvas::FillPolygonI(Gdiplus::GpBrush* brush, const PointListI& points, Gdiplus::FillMode fillMode) {
  HookableList list(points);
  return RunFill(
      brush, DrawOpCode::FillPolygonI,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{list.OfferToHook(), Handle(used), kind, list.count(), fillMode};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillPolygonI(currentGraphics_, used, list.items(), list.count(), fillMode);
      });
}

bool GdipCanvas::FillCircle(Gdiplus::GpBrush* brush, float x, float y, float diameter) {
  return FillEllipse(brush, x, y, diameter, diameter);
}

bool GdipCanvas::FillCircleI(Gdiplus::GpBrush* brush, int32_t x, int32_t y, float diameter) {
  const int32_t d = TruncateToInt(diameter);
  return FillEllipseI(brush, x, y, d, d);
}

bool GdipCanvas::FillEllipse(Gdiplus::GpBrush* brush, float x, float y, float width, float height) {
  Gdiplus::RectF box = MakeRect(x, y, width, height);
  return RunFill(
      brush, DrawOpCode::FillEllipse,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{Address(box), Handle(used), kind, 0, 0};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillEllipse(currentGraphics_, used, box.X, box.Y, box.Width, box.Height);
      });
}

bool GdipCanvas::FillEllipseI(Gdiplus::GpBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height) {
  Gdiplus::Rect box = MakeRectI(x, y, width, height);
  return RunFill(
      brush, DrawOpCode::FillEllipseI,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{Address(box), Handle(used), kind, 0, 0};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillEllipseI(currentGraphics_, used, box.X, box.Y, box.Width, box.Height);
      });
}

bool GdipCanvas::FillPie(Gdiplus::GpBrush* brush, float x, float y, float width, float height, float startAngle,
                         float sweepAngle) {
  Gdiplus::RectF box = MakeRect(x, y, width, height);
  return RunFill(
      brush, DrawOpCode::FillPie,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{Address(box), TruncateToInt(startAngle), TruncateToInt(sweepAngle), Handle(used), kind};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillPie(currentGraphics_, used, box.X, box.Y, box.Width, box.Height, startAngle, sweepAngle);
      });
}

bool GdipCanvas::FillPieI(Gdiplus::GpBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height,
                          float startAngle, float sweepAngle) {
  Gdiplus::Rect box = MakeRectI(x, y, width, height);
  return RunFill(
      brush, DrawOpCode::FillPieI,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{Address(box), TruncateToInt(startAngle), TruncateToInt(sweepAngle), Handle(used), kind};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillPieI(currentGraphics_, used, box.X, box.Y, box.Width, box.Height, startAngle, sweepAngle);
      });
}

bool GdipCanvas::FillPath(Gdiplus::GpBrush* brush, Gdiplus::GpPath* path) {
  return RunFill(
      brush, DrawOpCode::FillPath,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{Handle(path), Handle(used), kind, 0, 0};
      },
      [&](Gdiplus::GpBrush* used) { return GdipFillPath(currentGraphics_, used, path); });
}

bool GdipCanvas::FillClosedCurve(Gdiplus::GpBrush* brush, const PointList& points) {
  HookableList list(points);
  return RunFill(
      brush, DrawOpCode::FillClosedCurve,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{list.OfferToHook(), Handle(used), kind, list.count(), 0};
      },
      [&](Gdiplus::GpBrush* used) { return GdipFillClosedCurve(currentGraphics_, used, list.items(), list.count()); });
}

bool GdipCanvas::FillClosedCurve2(Gdiplus::GpBrush* brush, const PointList& points, float tension,
                                  Gdiplus::FillMode fillMode) {
  HookableList list(points);
  return RunFill(
      brush, DrawOpCode::FillClosedCurve2,
      [&](Gdiplus::GpBrush* used, intptr_t) {
        return HookValues{list.OfferToHook(), Handle(used), TruncateToInt(tension), fillMode, list.count()};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillClosedCurve2(currentGraphics_, used, list.items(), list.count(), tension, fillMode);
      });
}

bool GdipCanvas::FillClosedCurveI(Gdiplus::GpBrush* brush, const PointListI& points) {
  HookableList list(points);
  return RunFill(
      brush, DrawOpCode::FillClosedCurveI,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{list.OfferToHook(), Handle(used), kind, list.count(), 0};
      },
      [&](Gdiplus::GpBrush* used) { return GdipFillClosedCurveI(currentGraphics_, used, list.items(), list.count()); });
}

bool GdipCanvas::FillClosedCurve2I(Gdiplus::GpBrush* brush, const PointListI& points, float tension,
                                   Gdiplus::FillMode fillMode) {
  HookableList list(points);
  return RunFill(
      brush, DrawOpCode::FillClosedCurve2I,
      [&](Gdiplus::GpBrush* used, intptr_t) {
        return HookValues{list.OfferToHook(), Handle(used), TruncateToInt(tension), fillMode, list.count()};
      },
      [&](Gdiplus::GpBrush* used) {
        return GdipFillClosedCurve2I(currentGraphics_, used, list.items(), list.count(), tension, fillMode);
      });
}

bool GdipCanvas::FillRegion(Gdiplus::GpBrush* brush, Gdiplus::GpRegion* region) {
  return RunFill(
      brush, DrawOpCode::FillRegion,
      [&](Gdiplus::GpBrush* used, intptr_t kind) {
        return HookValues{Handle(region), Handle(used), kind, 0, 0};
      },
      [&](Gdiplus::GpBrush* used) { return GdipFillRegion(currentGraphics_, used, region); });
}
