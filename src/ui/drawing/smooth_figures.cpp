#include "ui/drawing/smooth_figures.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>

#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/premultiplied.h"
#include "ui/drawing/rounded_rect_path.h"

namespace flat = Gdiplus::DllExports;

namespace {

// Rows of samples a pixel deep; across, each row's share of a pixel is exact.
constexpr int kSubRows = 16;

// Between two colours, premultiplied.
Premultiplied Mix(const Premultiplied& from, const Premultiplied& to, float t) {
  return {from.a + (to.a - from.a) * t, from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
          from.b + (to.b - from.b) * t};
}

// One stretch of a row that a layer covers.
struct Span {
  float from, to;
  size_t layer;
};

}  // namespace

RoundedFigure RoundedFigure::Of(float x, float y, float width, float height, float radius) {
  if (MeansPlainRectangle(radius)) return Box(x, y, width, height);
  radius = HeldRadius(radius);
  RoundedFigure figure = Box(x, y, width, height);
  figure.rounded_ = true;
  const float half = radius / 2, larger = (radius + 1) / 2;
  figure.corners_ = {Corner{x + half, y + half, half}, Corner{figure.right_ - half, y + half, half},
                     Corner{figure.right_ - larger, figure.bottom_ - larger, larger},
                     Corner{x + half, figure.bottom_ - half, half}};
  return figure;
}

RoundedFigure RoundedFigure::Box(float x, float y, float width, float height) {
  RoundedFigure figure;
  figure.left_ = x;
  figure.top_ = y;
  figure.right_ = x + width;
  figure.bottom_ = y + height;
  return figure;
}

RoundedFigure RoundedFigure::Inset(float by) const {
  RoundedFigure figure = *this;
  figure.left_ += by;
  figure.top_ += by;
  figure.right_ -= by;
  figure.bottom_ -= by;
  // A corner whose arc shrinks away is square: the sides then pass inside its centre, so it
  // never bounds a row.
  for (Corner& corner : figure.corners_) corner.radius = std::max(corner.radius - by, 0.0f);
  return figure;
}

bool RoundedFigure::RowSpan(float y, float& from, float& to) const {
  if (y < top_ || y >= bottom_) return false;
  from = left_;
  to = right_;
  if (rounded_) {
    auto chord = [y](const Corner& c) {
      const float dy = y - c.y;
      return std::sqrt(std::max(c.radius * c.radius - dy * dy, 0.0f));
    };
    const Corner &topLeft = corners_[0], &topRight = corners_[1], &bottomRight = corners_[2], &bottomLeft = corners_[3];
    if (y < topLeft.y) from = std::max(from, topLeft.x - chord(topLeft));
    if (y > bottomLeft.y) from = std::max(from, bottomLeft.x - chord(bottomLeft));
    if (y < topRight.y) to = std::min(to, topRight.x + chord(topRight));
    if (y > bottomRight.y) to = std::min(to, bottomRight.x + chord(bottomRight));
  }
  return to > from;
}

void SmoothFigures::Fill(const RoundedFigure& figure, ArgbColor color) {
  layers_.push_back(Layer{figure, figure, false, color, color, 0, 1});
}

void SmoothFigures::FillGradient(const RoundedFigure& figure, float top, float bottom, ArgbColor topColor,
                                 ArgbColor bottomColor) {
  layers_.push_back(Layer{figure, figure, false, topColor, bottomColor, top, bottom});
}

void SmoothFigures::Outline(const RoundedFigure& figure, ArgbColor color, float penWidth) {
  if (penWidth <= 0) return;
  layers_.push_back(Layer{figure.Inset(-penWidth / 2), figure.Inset(penWidth / 2), true, color, color, 0, 1});
}

RECT SmoothFigures::Bounds() const {
  if (layers_.empty()) return RECT{};
  float left = layers_[0].outer.Left(), top = layers_[0].outer.Top();
  float right = layers_[0].outer.Right(), bottom = layers_[0].outer.Bottom();
  for (const Layer& layer : layers_) {
    left = std::min(left, layer.outer.Left());
    top = std::min(top, layer.outer.Top());
    right = std::max(right, layer.outer.Right());
    bottom = std::max(bottom, layer.outer.Bottom());
  }
  if (right <= left || bottom <= top) return RECT{};
  // Pixel x spans [x - 1/2, x + 1/2).
  return RECT{static_cast<LONG>(std::floor(left + 0.5f)), static_cast<LONG>(std::floor(top + 0.5f)),
              static_cast<LONG>(std::ceil(right + 0.5f)), static_cast<LONG>(std::ceil(bottom + 0.5f))};
}

std::vector<uint32_t> SmoothFigures::Paint(const RECT& area) const {
  const int width = std::max<int>(area.right - area.left, 0), height = std::max<int>(area.bottom - area.top, 0);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (pixels.empty() || layers_.empty()) return pixels;
  const float rowStart = static_cast<float>(area.left) - 0.5f, rowEnd = static_cast<float>(area.right) - 0.5f;
  std::vector<Premultiplied> colors(layers_.size()), sums(static_cast<size_t>(width));
  std::vector<Span> spans;
  std::vector<float> cuts;
  for (int row = 0; row < height; ++row) {
    const float centre = static_cast<float>(area.top + row);
    // A brush takes its colour at the pixel's centre.
    for (size_t i = 0; i < layers_.size(); ++i) {
      const Layer& layer = layers_[i];
      float t = layer.to != layer.from ? (centre - layer.from) / (layer.to - layer.from) : 0;
      t -= std::floor(t);
      colors[i] = Mix(Premultiply(layer.top), Premultiply(layer.bottom), t);
    }
    std::fill(sums.begin(), sums.end(), Premultiplied{});
    for (int k = 0; k < kSubRows; ++k) {
      const float y = centre - 0.5f + (static_cast<float>(k) + 0.5f) / kSubRows;
      spans.clear();
      cuts.assign({rowStart, rowEnd});
      for (size_t i = 0; i < layers_.size(); ++i) {
        const Layer& layer = layers_[i];
        float from = 0, to = 0;
        if (!layer.outer.RowSpan(y, from, to)) continue;
        float holeFrom = 0, holeTo = 0;
        if (layer.ring && layer.inner.RowSpan(y, holeFrom, holeTo)) {
          spans.push_back({from, holeFrom, i});
          spans.push_back({holeTo, to, i});
        } else {
          spans.push_back({from, to, i});
        }
      }
      for (const Span& span : spans) {
        cuts.push_back(std::clamp(span.from, rowStart, rowEnd));
        cuts.push_back(std::clamp(span.to, rowStart, rowEnd));
      }
      std::sort(cuts.begin(), cuts.end());
      // Between two cuts the same layers lie one over another: one colour for the piece.
      for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        const float a = cuts[c], b = cuts[c + 1];
        if (b <= a) continue;
        const float middle = (a + b) / 2;
        Premultiplied color;
        for (const Span& span : spans)
          if (span.from <= middle && middle < span.to) color = Over(colors[span.layer], color);
        if (color.a <= 0) continue;
        const int first = std::max(static_cast<int>(a - rowStart), 0);
        const int last = std::min(static_cast<int>(std::ceil(b - rowStart)), width);
        for (int x = first; x < last; ++x) {
          const float share = std::min(b, rowStart + static_cast<float>(x + 1)) - std::max(a, rowStart + static_cast<float>(x));
          if (share <= 0) continue;
          Premultiplied& sum = sums[static_cast<size_t>(x)];
          sum.a += color.a * share;
          sum.r += color.r * share;
          sum.g += color.g * share;
          sum.b += color.b * share;
        }
      }
    }
    uint32_t* out = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      const Premultiplied& sum = sums[static_cast<size_t>(x)];
      constexpr float kShare = 1.0f / kSubRows;
      out[x] = PackPremultiplied({sum.a * kShare, sum.r * kShare, sum.g * kShare, sum.b * kShare});
    }
  }
  return pixels;
}

bool SmoothFigures::DrawOn(GdipCanvas& canvas, const RECT& area) const {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (layers_.empty() || width < 1 || height < 1) return false;
  std::vector<uint32_t> pixels = Paint(area);
  Gdiplus::GpBitmap* made = nullptr;
  if (flat::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                      reinterpret_cast<BYTE*>(pixels.data()), &made) != Gdiplus::Ok)
    return false;
  const OwnedGdipBitmap picture(made);
  return canvas.DrawImageSized(picture.get(), static_cast<float>(area.left), static_cast<float>(area.top),
                               static_cast<float>(width), static_cast<float>(height));
}
