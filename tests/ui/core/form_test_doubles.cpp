#include "ui/core/form_test_doubles.h"

#include <algorithm>
#include <cmath>

#include "../drawing/image_samples.h"
#include "ui/core/input_helpers.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_library.h"
#include "ui/core/window_support.h"
#include "ui/drawing/nine_grid.h"

namespace test {

intptr_t SkinFormDouble::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGED: {
      const intptr_t result = TestForm::WindowProc(window, message, wParam, lParam);
      FollowOwnerWithShadow(window, 0, 0);
      return result;
    }
    default:
      return TestForm::WindowProc(window, message, wParam, lParam);
  }
}

void SkinFormDouble::Created(const StatePainter* shadow) {
  RECT rect{};
  GetWindowRect(hostWindow, &rect);
  ElementGeometry values{.localX = rect.left, .localY = rect.top, .width = rect.right - rect.left,
                         .height = rect.bottom - rect.top, .formFlag = true};
  if (shadow) {
    values.shadowOn = shadow->IsConfigured();
    values.shadowStyle = shadow;
  }
  SetGeometry(values);
  StyleName("0");
}

void SkinFormDouble::Left(int x) {
  SetGeometry({.localX = x});
  MoveWindow(hostWindow, x, localY, width, height, TRUE);
}

void SkinFormDouble::Top(int y) {
  SetGeometry({.localY = y});
  MoveWindow(hostWindow, localX, y, width, height, TRUE);
}

void SkinFormDouble::Width(int value) {
  SetGeometry({.width = value});
  RECT rect{};
  GetWindowRect(hostWindow, &rect);
  MoveWindow(hostWindow, rect.left, rect.top, value, rect.bottom - rect.top, TRUE);
}

void SkinFormDouble::Visible(int shown) {
  SetVisibleFlag(shown != 0);
  ShowWindow(hostWindow, shown ? SW_SHOWNA : SW_HIDE);
  StatePainter style;
  if (ApplyShadow(&style) && style.IsConfigured()) FollowOwnerWithShadow(hostWindow, 0, 1);
}

void SkinFormDouble::Text(const std::string& text) {
  SetTitle(text);
  SetWindowTextW(hostWindow, ToWide(text).c_str());
}

int ControlDouble::Create(SkinFormDouble& form, ControlDouble* parent, int kind) {
  const int index = Register(form, parent ? parent->GetComponentIndex() : 0, kind);
  SetVisibleFlag(true);
  StyleName("0");
  return index;
}

intptr_t ControlDouble::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SHOWWINDOW) {
    messages.push_back(message);
    const ShowFlags flags = ShowFlags::FromLParam(lParam);
    return ComponentVisible(static_cast<int>(wParam), flags.redraw, flags.source);
  }
  return TestComponent::WindowProc(window, message, wParam, lParam);
}

void ControlDouble::Paint(PaintReason reason, intptr_t, intptr_t) { paintReasons.push_back(static_cast<int>(reason)); }

ByteSet SoftShadowImage(int size) {
  // Pieces: corners 0 .. size-1, an unused line, a guide, the middle, a guide, corners.
  const int side = 2 * size + 4;
  const int first = size, last = size + 3;  // the inner box the shadow fades away from
  return MakePng(side, side, [=](int x, int y) -> uint32_t {
    if (x == size + 1 || x == size + 3 || y == size + 1 || y == size + 3) return kGuideColour;
    const int dx = x < first ? first - x : (x > last ? x - last : 0);
    const int dy = y < first ? first - y : (y > last ? y - last : 0);
    const double fade = 1.0 - (std::hypot(dx, dy) - 0.5) / size;
    const auto alpha = static_cast<uint32_t>(std::clamp(fade, 0.0, 1.0) * 110);
    return alpha << 24;
  });
}

}  // namespace test
