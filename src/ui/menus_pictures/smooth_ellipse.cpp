#include "ui/menus_pictures/smooth_ellipse.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/drawing/premultiplied.h"

namespace {

// Samples a pixel deep: the rows at y, y + 1/4, y + 1/2 and y + 3/4, as a figure drawn at four
// times the size and averaged puts them.
constexpr int kSubRows = 4;
// Across, a pixel x spans [x - 1/8, x + 7/8] for the same reason.
constexpr float kPixelStart = -0.125f;

// An ellipse about the figure's centre with the half axes given; empty when either is not positive.
struct Ellipse {
  float halfWidth = 0, halfHeight = 0;
  bool Empty() const { return halfWidth <= 0 || halfHeight <= 0; }
};

// Adds `weight` times the part of [left, right] over each pixel of the row.
void AddSpan(std::vector<float>& row, float left, float right, float weight) {
  const float end = static_cast<float>(row.size());
  left = std::max(left - kPixelStart, 0.0f);
  right = std::min(right - kPixelStart, end);
  if (right <= left) return;
  const int first = static_cast<int>(left), last = std::min(static_cast<int>(std::ceil(right)), static_cast<int>(row.size()));
  for (int x = first; x < last; ++x) {
    const float from = std::max(left, static_cast<float>(x)), to = std::min(right, static_cast<float>(x + 1));
    if (to > from) row[static_cast<size_t>(x)] += weight * (to - from);
  }
}

// The share of each pixel of row y that the ellipse covers.
void Cover(std::vector<float>& row, int y, float centreX, float centreY, const Ellipse& e) {
  std::fill(row.begin(), row.end(), 0.0f);
  if (e.Empty()) return;
  for (int k = 0; k < kSubRows; ++k) {
    const float dy = (static_cast<float>(y) + static_cast<float>(k) / kSubRows - centreY) / e.halfHeight;
    if (dy <= -1 || dy >= 1) continue;
    const float half = e.halfWidth * std::sqrt(1 - dy * dy);
    AddSpan(row, centreX - half, centreX + half, 1.0f / kSubRows);
  }
}

}  // namespace

void PaintSmoothEllipse(uint32_t* rows, ptrdiff_t stride, int width, int height, const SmoothEllipseLook& look) {
  if (!rows || width < 1 || height < 1) return;
  const float centreX = static_cast<float>(width - 1) / 2, centreY = static_cast<float>(height - 1) / 2;
  const bool outlined = (look.outline >> 24) != 0 && look.penWidth > 0;
  const float halfPen = outlined ? look.penWidth / 2 : 0;
  const Ellipse figure{centreX, centreY};
  const Ellipse outer{centreX + halfPen, centreY + halfPen}, inner{centreX - halfPen, centreY - halfPen};
  const Premultiplied fill = Over(Premultiply(look.fill), Premultiply(look.back)), pen = Premultiply(look.outline), penOverFill = Over(pen, fill);

  const auto columns = static_cast<size_t>(width);
  std::vector<float> inFigure(columns), inOuter(columns), inInner(columns);
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(rows) + static_cast<ptrdiff_t>(y) * stride);
    Cover(inFigure, y, centreX, centreY, figure);
    if (outlined) {
      Cover(inOuter, y, centreX, centreY, outer);
      Cover(inInner, y, centreX, centreY, inner);
    }
    for (size_t x = 0; x < columns; ++x) {
      const float e = inFigure[x];
      if (!outlined) {
        out[x] = e > 0 ? PackPremultiplied({fill.a * e, fill.r * e, fill.g * e, fill.b * e}) : 0;
        continue;
      }
      // Inside the pen's inner edge the fill; between it and the figure's edge the pen over
      // the fill; beyond that the pen alone.
      const float i = std::min(inInner[x], e), o = std::max(inOuter[x], e);
      const float penOnFill = e - i, penAlone = o - e;
      auto mix = [&](float Premultiplied::*c) { return fill.*c * i + penOverFill.*c * penOnFill + pen.*c * penAlone; };
      out[x] = PackPremultiplied({mix(&Premultiplied::a), mix(&Premultiplied::r), mix(&Premultiplied::g), mix(&Premultiplied::b)});
    }
  }
}
