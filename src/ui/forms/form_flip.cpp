// The card turn of the Flip animations: the window's picture drawn as a face turning about
// its vertical axis in perspective, as vertical strips between its traced top and bottom
// edges rather than warped pixel by pixel.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "ui/core/form_presenter.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/float_truncation.h"
#include "ui/forms/form_animations.h"

namespace {

constexpr int kFlipSteps = 20;
constexpr int kDegreesPerStep = 9;
// The turn is measured with this value of pi, so that a full turn lands on it exactly.
constexpr double kPi = 3.141592;
constexpr double kFullTurn = 6.283184;
constexpr double kEpsilon = 1e-7;

// The angle of the step in whole degrees: closing turns from 171 down to 0, opening from 9
// up to 180.
int FlipAngle(int step, bool closing) {
  return closing ? 180 - kDegreesPerStep * step : kDegreesPerStep * step;
}

}  // namespace

POINT ProjectFlipCorner(const FlipCorner& corner, double turn, double tilt, int distance) {
  if (std::fabs(turn - kFullTurn) <= kEpsilon) turn = 0;
  const double cu = std::cos(tilt), su = std::sin(tilt);
  const double cv = std::cos(-turn), sv = std::sin(-turn);
  const double tiltedZ = corner.y * su + corner.z * cu;
  const double y = corner.y * cu - corner.z * su;
  const double z = -corner.x * sv + tiltedZ * cv;
  const double x = corner.x * cv + tiltedZ * sv;
  const double depth = distance + z;
  // At the viewer's own plane there is no picture of the point.
  if (depth == 0) return POINT{0, 0};
  const double scale = distance / depth;
  if (scale < -kEpsilon) return POINT{0, 0};
  return POINT{TruncateToInt(x * scale), TruncateToInt(y * scale)};
}

void TraceEdgeSteps(int x1, int y1, int x2, int y2, std::vector<POINT>& points) {
  points.clear();
  points.push_back(POINT{x1, y1});
  const int spanX = std::abs(x2 - x1), spanY = std::abs(y2 - y1);
  const int stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? 1 : -1;
  int x = x1, y = y1, lastX = x1, lastY = y1;
  float error = -0.5f;
  const float slope = spanX != 0 ? static_cast<float>(spanY) / static_cast<float>(spanX) : (spanY > 0 ? HUGE_VALF : 0.0f);
  if (slope - 1.0f > kEpsilon) {
    const float run = static_cast<float>(spanX) / static_cast<float>(spanY);
    for (int i = 0; i < spanY; ++i) {
      y += stepY;
      error += run;
      if (error >= -kEpsilon) {
        x += stepX;
        error -= 1.0f;
      }
      if (x != lastX) points.push_back(POINT{x, y});
      lastX = x;
    }
  } else {
    for (int i = 0; i < spanX; ++i) {
      x += stepX;
      error += slope;
      if (error >= -kEpsilon) {
        y += stepY;
        error -= 1.0f;
      }
      if (y != lastY) points.push_back(POINT{x, y});
      lastY = y;
    }
  }
  points.push_back(POINT{x2, y2});
}

BLENDFUNCTION MakeFlipBlend(int alpha) {
  return BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(alpha & 0xFF), AC_SRC_ALPHA};
}

void FlipTransition(HWND window, int width, int height, HDC source, bool closing) {
  RECT bounds{};
  if (!source || width < 1 || height < 1 || !IsWindow(window) || !GetWindowRect(window, &bounds)) return;
  const int faceWidth = TruncateToInt(0.8 * width), faceHeight = TruncateToInt(0.8 * height);
  const int centreX = TruncateToInt(width / 2.0), centreY = TruncateToInt(height / 2.0);
  const double halfWidth = faceWidth / 2.0, halfHeight = faceHeight / 2.0;
  // Top-left, bottom-left, bottom-right, top-right, about the face's centre.
  const FlipCorner corners[4] = {
      {-halfWidth, -halfHeight, 0}, {-halfWidth, halfHeight, 0}, {halfWidth, halfHeight, 0}, {halfWidth, -halfHeight, 0}};
  const int distance = TruncateToInt((faceWidth + faceHeight) * 1.5);

  const MemoryDc frame = CreateMemoryDc(RECT{0, 0, width, height});
  if (!frame) return;
  FormPresenter& presenter = CurrentFormPresenter();
  std::vector<POINT> topEdge, bottomEdge;
  for (int i = 1; i <= kFlipSteps; ++i) {
    const int angle = FlipAngle(i, closing);
    // Past a quarter turn the face is turned on to its far side, so it never shows mirrored.
    const int turnDegrees = angle <= 90 ? angle : angle + 180;
    const double turn = turnDegrees * kPi / 180;
    POINT projected[4];
    for (int k = 0; k < 4; ++k) {
      projected[k] = ProjectFlipCorner(corners[k], turn, 0, distance);
      projected[k].y += centreY;
    }
    const int projectedWidth = projected[3].x - projected[0].x;
    // Centres the top edge on the frame's centre.
    const int offset = TruncateToInt(centreX - projected[0].x - projectedWidth / 2.0);
    for (POINT& point : projected) point.x += offset;
    TraceEdgeSteps(projected[0].x, projected[0].y, projected[3].x, projected[3].y, topEdge);
    TraceEdgeSteps(projected[1].x, projected[1].y, projected[2].x, projected[2].y, bottomEdge);

    GdiFlush();
    std::fill_n(frame.Bits(), static_cast<size_t>(width) * height, 0u);
    if (projectedWidth >= 1) {
      const MemoryDc strip = CreateBitmapDC(projectedWidth, height);
      if (strip.Bits() && AlphaBlendPerPixel(strip.Dc(), 0, 0, projectedWidth, height, source, 0, 0, width, height)) {
        const BLENDFUNCTION blend = MakeFlipBlend(angle + 75);
        const size_t count = std::min(topEdge.size(), bottomEdge.size());
        int stripX = 0;
        // Each strip runs from the top edge down to the bottom edge at its right end.
        for (size_t j = 0; j + 1 < count; ++j) {
          const POINT top = topEdge[j], bottom = bottomEdge[j + 1];
          const int stripWidth = bottom.x - top.x;
          const int taken = std::min(stripWidth, projectedWidth - stripX);
          if (taken > 0 && bottom.y > top.y)
            GdiAlphaBlend(frame.Dc(), top.x, top.y, stripWidth, bottom.y - top.y, strip.Dc(), stripX, 0, taken,
                          height, blend);
          stripX += stripWidth;
        }
      }
    }
    presenter.PresentLayeredAt(window, frame.Dc(), POINT{bounds.left, bounds.top}, SIZE{width, height}, 255);
    if (!IsWindow(window)) return;
    presenter.Pause(closing ? kFlipSteps + 1 - i : i);
    if (!IsWindow(window)) return;
  }
}
