#include "ui/drawing/rounded_rect_path.h"

#include <algorithm>
#include <cmath>

#include "ui/drawing/float_truncation.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr float kRadiusTolerance = 1e-7f;
constexpr float kLargestRadius = 100;

}  // namespace

bool MeansPlainRectangle(float radius) {
  return std::fabs(radius) <= kRadiusTolerance || std::fabs(radius + 1) <= kRadiusTolerance;
}

float HeldRadius(float radius) {
  if (radius - 1 < -kRadiusTolerance) return 1;
  if (radius - kLargestRadius > kRadiusTolerance) return kLargestRadius;
  return radius;
}

GpStatus AddRoundedRectPathI(GpPath* path, float x, float y, float w, float h, int32_t r) {
  if (MeansPlainRectangle(static_cast<float>(r))) return GdipAddPathRectangle(path, x, y, w, h);
  r = std::clamp(r, 1, static_cast<int32_t>(kLargestRadius));
  const int32_t right = TruncateToInt(static_cast<double>(x) + w - r);
  const int32_t bottom = TruncateToInt(static_cast<double>(y) + h - r);
  const int32_t left = TruncateToInt(x), top = TruncateToInt(y);
  GdipAddPathArcI(path, right, top, r, r, 270, 90);
  GdipAddPathArcI(path, right, bottom, r, r, 0, 90);
  GdipAddPathArcI(path, left, bottom, r, r, 90, 90);
  GdipAddPathArcI(path, left, top, r, r, 180, 90);
  GdipAddPathLine(path, x + static_cast<float>(r), y, x + w - static_cast<float>(r) / 2, y);
  return GdipClosePathFigure(path);
}

GpStatus AddRoundedRectPath(GpPath* path, float x, float y, float w, float h, float r) {
  if (MeansPlainRectangle(r)) return GdipAddPathRectangle(path, x, y, w, h);
  r = HeldRadius(r);
  const float right = x + w, bottom = y + h;
  GdipAddPathArc(path, right - r, y, r, r, 270, 90);
  GdipAddPathArc(path, right - r - 1, bottom - r - 1, r + 1, r + 1, 0, 90);
  GdipAddPathArc(path, x, bottom - r, r, r, 90, 90);
  GdipAddPathArc(path, x, y, r, r, 180, 90);
  return GdipClosePathFigure(path);
}

GpStatus AddPillPath(GpPath* path, float x, float y, float w, float h, std::optional<float> diameter) {
  const auto d = static_cast<float>(TruncateToInt(diameter.value_or(h)));
  GdipAddPathArc(path, x + w - d, y, d, d, 270, 180);
  GdipAddPathArc(path, x, y, d, d, 90, 180);
  return GdipClosePathFigure(path);
}
