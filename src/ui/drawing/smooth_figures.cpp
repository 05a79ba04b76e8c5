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
  // No arc's box is larger than the figure's shorter side: a radius beyond it makes a pill
  // (a figure no wider than a line, a line with round ends) rather than arcs that pass each
  // other and leave no row inside.
  const float side = std::max(std::min(width, height), 0.0f);
  radius = HeldRadius(radius);
  RoundedFigure figure = Box(x, y, width, height);
  figure.rounded_ = true;
  const float half = std::min(radius, side) / 2, larger = std::min(radius + 1, side) / 2;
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

OwnedRegion TouchedPixels(const RoundedFigure& figure) {
  // Pixel y spans [y - 1/2, y + 1/2); a row's widest span lies at one of its edges or, where
  // an arc turns into a side, at the arc's centre: the row is sampled there and between.
  const int top = static_cast<int>(std::floor(figure.Top() + 0.5f));
  const int bottom = static_cast<int>(std::ceil(figure.Bottom() + 0.5f));
  std::vector<RECT> rows;
  for (int y = top; y < bottom; ++y) {
    float left = 0, right = 0;
    bool any = false;
    const auto take = [&](float at) {
      float from = 0, to = 0;
      if (!figure.RowSpan(at, from, to)) return;
      left = any ? std::min(left, from) : from;
      right = any ? std::max(right, to) : to;
      any = true;
    };
    const float edge = static_cast<float>(y) - 0.5f;
    for (int k = 0; k <= kSubRows; ++k) take(std::min(edge + static_cast<float>(k) / kSubRows, static_cast<float>(y) + 0.4999f));
    for (const float turn : figure.ArcRows())
      if (turn >= edge && turn < edge + 1) take(turn);
    if (!any) continue;
    const RECT row{static_cast<LONG>(std::floor(left + 0.5f)), y, static_cast<LONG>(std::ceil(right + 0.5f)), y + 1};
    if (row.right > row.left) rows.push_back(row);
  }
  std::vector<BYTE> data(sizeof(RGNDATAHEADER) + rows.size() * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(rows.size());
  header->nRgnSize = static_cast<DWORD>(rows.size() * sizeof(RECT));
  header->rcBound = RECT{};
  for (const RECT& row : rows) UnionRect(&header->rcBound, &header->rcBound, &row);
  std::copy(rows.begin(), rows.end(), reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER)));
  return OwnedRegion(ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data())));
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
  std::vector<Premultiplied> colors(layers_.size()), lastColors;
  std::vector<Premultiplied> sums(static_cast<size_t>(width)), steps(static_cast<size_t>(width) + 1);
  // A row's sample rows as runs: the spans of one sample row, and how many sample rows in a
  // row cross the figures alike. Along straight sides a row is one run, and most rows are
  // the row above them again.
  struct Run {
    size_t from, to;  // its spans in `spans`
    int samples;
  };
  std::vector<Span> spans, lastSpans;
  std::vector<Run> runs, lastRuns;
  std::vector<float> cuts;
  const auto sameColors = [](const std::vector<Premultiplied>& a, const std::vector<Premultiplied>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Premultiplied& x, const Premultiplied& y) {
             return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
           });
  };
  const auto sameRuns = [](const std::vector<Run>& a, const std::vector<Run>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Run& x, const Run& y) {
             return x.from == y.from && x.to == y.to && x.samples == y.samples;
           });
  };
  const auto sameSpans = [](const Span* a, const Span* b, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (a[i].from != b[i].from || a[i].to != b[i].to || a[i].layer != b[i].layer) return false;
    return true;
  };
  for (int row = 0; row < height; ++row) {
    const float centre = static_cast<float>(area.top + row);
    // A brush takes its colour at the pixel's centre.
    for (size_t i = 0; i < layers_.size(); ++i) {
      const Layer& layer = layers_[i];
      float t = layer.to != layer.from ? (centre - layer.from) / (layer.to - layer.from) : 0;
      t -= std::floor(t);
      colors[i] = Mix(Premultiply(layer.top), Premultiply(layer.bottom), t);
    }
    spans.clear();
    runs.clear();
    for (int k = 0; k < kSubRows; ++k) {
      const float y = centre - 0.5f + (static_cast<float>(k) + 0.5f) / kSubRows;
      const size_t from = spans.size();
      for (size_t i = 0; i < layers_.size(); ++i) {
        const Layer& layer = layers_[i];
        float left = 0, right = 0;
        if (!layer.outer.RowSpan(y, left, right)) continue;
        float holeFrom = 0, holeTo = 0;
        if (layer.ring && layer.inner.RowSpan(y, holeFrom, holeTo)) {
          spans.push_back({left, holeFrom, i});
          spans.push_back({holeTo, right, i});
        } else {
          spans.push_back({left, right, i});
        }
      }
      const size_t count = spans.size() - from;
      if (!runs.empty() && runs.back().to - runs.back().from == count &&
          sameSpans(spans.data() + runs.back().from, spans.data() + from, count)) {
        spans.resize(from);
        ++runs.back().samples;
      } else {
        runs.push_back({from, spans.size(), 1});
      }
    }
    uint32_t* out = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
    if (row > 0 && sameRuns(runs, lastRuns) && spans.size() == lastSpans.size() &&
        sameSpans(spans.data(), lastSpans.data(), spans.size()) && sameColors(colors, lastColors)) {
      std::copy(out - width, out, out);
      continue;
    }
    // Pixels a piece covers whole take its colour through `steps` (added where the stretch
    // begins, taken back where it ends, summed along the row once); the pixels at its ends
    // take their share of it in `sums`.
    std::fill(sums.begin(), sums.end(), Premultiplied{});
    std::fill(steps.begin(), steps.end(), Premultiplied{});
    const auto add = [](Premultiplied& to, const Premultiplied& color, float share) {
      to.a += color.a * share;
      to.r += color.r * share;
      to.g += color.g * share;
      to.b += color.b * share;
    };
    for (const Run& run : runs) {
      const Span *first = spans.data() + run.from, *last = spans.data() + run.to;
      cuts.assign({rowStart, rowEnd});
      for (const Span* span = first; span != last; ++span) {
        cuts.push_back(std::clamp(span->from, rowStart, rowEnd));
        cuts.push_back(std::clamp(span->to, rowStart, rowEnd));
      }
      std::sort(cuts.begin(), cuts.end());
      const auto samples = static_cast<float>(run.samples);
      // Between two cuts the same layers lie one over another: one colour for the piece.
      for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        const float a = cuts[c] - rowStart, b = cuts[c + 1] - rowStart;  // in pixels from the area's left
        if (b <= a) continue;
        const float middle = rowStart + (a + b) / 2;
        Premultiplied color;
        for (const Span* span = first; span != last; ++span)
          if (span->from <= middle && middle < span->to) color = Over(colors[span->layer], color);
        if (color.a <= 0) continue;
        color = {color.a * samples, color.r * samples, color.g * samples, color.b * samples};
        int whole = static_cast<int>(a);
        const int end = static_cast<int>(b);
        if (whole == end) {
          add(sums[static_cast<size_t>(std::min(whole, width - 1))], color, b - a);
          continue;
        }
        if (a > static_cast<float>(whole)) {
          add(sums[static_cast<size_t>(whole)], color, static_cast<float>(whole + 1) - a);
          ++whole;
        }
        if (end > whole) {
          add(steps[static_cast<size_t>(whole)], color, 1);
          add(steps[static_cast<size_t>(end)], color, -1);
        }
        if (b > static_cast<float>(end) && end < width) add(sums[static_cast<size_t>(end)], color, b - static_cast<float>(end));
      }
    }
    Premultiplied level;
    for (int x = 0; x < width; ++x) {
      add(level, steps[static_cast<size_t>(x)], 1);
      Premultiplied sum = sums[static_cast<size_t>(x)];
      add(sum, level, 1);
      constexpr float kShare = 1.0f / kSubRows;
      out[x] = PackPremultiplied({sum.a * kShare, sum.r * kShare, sum.g * kShare, sum.b * kShare});
    }
    std::swap(spans, lastSpans);
    std::swap(runs, lastRuns);
    lastColors = colors;
  }
  return pixels;
}

namespace {

// The picture onto its area pixel for pixel: each pixel is its own, so none is sampled
// between its neighbours (the canvas's own way of scaling images is given back after).
bool DrawPicture(GdipCanvas& canvas, Gdiplus::GpBitmap* picture, const RECT& area) {
  Gdiplus::GpGraphics* graphics = canvas.GetGraphics();
  Gdiplus::InterpolationMode mode = Gdiplus::InterpolationModeDefault;
  const bool kept = graphics && flat::GdipGetInterpolationMode(graphics, &mode) == Gdiplus::Ok;
  if (kept) flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeNearestNeighbor);
  const bool drawn =
      canvas.DrawImageSized(picture, static_cast<float>(area.left), static_cast<float>(area.top),
                            static_cast<float>(area.right - area.left), static_cast<float>(area.bottom - area.top));
  if (kept) flat::GdipSetInterpolationMode(graphics, mode);
  return drawn;
}

}  // namespace

bool SmoothFigures::DrawOn(GdipCanvas& canvas, const RECT& area) const {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (layers_.empty() || width < 1 || height < 1) return false;
  std::vector<uint32_t> pixels = Paint(area);
  Gdiplus::GpBitmap* made = nullptr;
  if (flat::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                      reinterpret_cast<BYTE*>(pixels.data()), &made) != Gdiplus::Ok)
    return false;
  const OwnedGdipBitmap picture(made);
  return DrawPicture(canvas, picture.get(), area);
}

bool KeptFigurePicture::DrawOn(GdipCanvas& canvas, const SmoothFigures& figures, const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (figures.Empty() || width < 1 || height < 1) return false;
  if (!picture_ || !EqualRect(&area_, &area) || !(figures_ == figures)) {
    Clear();
    pixels_ = figures.Paint(area);
    Gdiplus::GpBitmap* made = nullptr;
    if (flat::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                        reinterpret_cast<BYTE*>(pixels_.data()), &made) != Gdiplus::Ok) {
      pixels_ = {};
      return false;
    }
    picture_.reset(made);
    figures_ = figures;
    area_ = area;
  }
  return DrawPicture(canvas, picture_.get(), area);
}

void KeptFigurePicture::Clear() {
  picture_.reset();
  pixels_ = {};
  figures_ = {};
  area_ = {};
}
