#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/core/form_shadow.h"
#include "ui/core/form_test_doubles.h"
#include "ui/core/window_support.h"

namespace {

class FormShadowScreenTest : public test::LibraryTest {
 protected:
  // Shows the pattern and answers the screen as it looks before any form comes.
  test::PixelBuffer ShowPattern();
  // Creates the form on top of the pattern (both stay above whatever other tests show).
  void CreateTopmostForm(test::SkinFormDouble& form);

  std::optional<test::TestWindow> background;
};

constexpr int kSize = 12;
// The part of the screen the test uses, away from where other tests put their windows.
constexpr int kLeft = 700, kTop = 300, kWidth = 520, kHeight = 420;
constexpr RECT kArea{kLeft, kTop, kLeft + kWidth, kTop + kHeight};

// A checkerboard with coloured stripes, painted on every WM_PAINT.
std::optional<LRESULT> PaintPattern(HWND window, UINT message, WPARAM, LPARAM) {
  if (message != WM_PAINT) return std::nullopt;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  for (int y = 0; y < kHeight; y += 20)
    for (int x = 0; x < kWidth; x += 20) {
      const bool light = ((x + y) / 20) % 2 == 0;
      COLORREF colour = light ? RGB(235, 235, 235) : RGB(190, 200, 215);
      if (y >= 180 && y < 240) colour = light ? RGB(250, 210, 120) : RGB(120, 190, 250);
      HBRUSH brush = CreateSolidBrush(colour);
      const RECT cell{x, y, x + 20, y + 20};
      FillRect(dc, &cell, brush);
      DeleteObject(brush);
    }
  EndPaint(window, &paint);
  return 0;
}

int Brightness(uint32_t pixel) {
  return static_cast<int>((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF));
}

// The screen as a compositor would show it: the form as drawn, its shadow laid over the
// background the way a layered window is blended (premultiplied source over opaque
// destination). Without a compositor X shows the shadow as if over black.
test::PixelBuffer Composed(const test::PixelBuffer& background, const test::PixelBuffer& screen, HWND form,
                           HWND shadow) {
  test::PixelBuffer result = background;
  RECT formRect{};
  GetWindowRect(form, &formRect);
  OffsetRect(&formRect, -kLeft, -kTop);
  for (int y = std::max<int>(formRect.top, 0); y < std::min<int>(formRect.bottom, result.height); ++y)
    for (int x = std::max<int>(formRect.left, 0); x < std::min<int>(formRect.right, result.width); ++x)
      result.pixels[static_cast<std::size_t>(y) * result.width + x] = screen.At(x, y);
  const MemoryDc rendered = RenderFormShadow(shadow);
  if (!rendered) return result;
  const test::PixelBuffer picture = test::ReadDibPixels(rendered.Bitmap());
  RECT place{};
  GetWindowRect(shadow, &place);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const int tx = place.left - kLeft + x, ty = place.top - kTop + y;
      if (tx < 0 || ty < 0 || tx >= result.width || ty >= result.height) continue;
      const uint32_t source = picture.At(x, y);
      const uint32_t alpha = source >> 24;
      if (alpha == 0) continue;
      uint32_t& target = result.pixels[static_cast<std::size_t>(ty) * result.width + tx];
      uint32_t blended = 0xFF000000;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF, d = (target >> shift) & 0xFF;
        blended |= std::min<uint32_t>(255, s + d * (255 - alpha) / 255) << shift;
      }
      target = blended;
    }
  return result;
}

// Where the system has the form and the pattern, for a failure's message: the screen can
// disagree with the system's own stacking on a loaded machine.
std::string DescribePlaces(HWND form, HWND pattern, POINT inside) {
  RECT rect{};
  GetWindowRect(form, &rect);
  bool formAbovePattern = false;
  for (HWND above = GetWindow(pattern, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
    if (above == form) formAbovePattern = true;
  const HWND atInside = WindowFromPoint(POINT{kLeft + inside.x, kTop + inside.y});
  return "form visible " + std::to_string(IsWindowVisible(form) ? 1 : 0) + " at " + std::to_string(rect.left) + "," +
         std::to_string(rect.top) + "-" + std::to_string(rect.right) + "," + std::to_string(rect.bottom) +
         ", above the pattern " + std::to_string(formAbovePattern ? 1 : 0) + ", window at the point: " +
         (atInside == form ? "the form" : atInside == pattern ? "the pattern" : "another");
}

test::PixelBuffer FormShadowScreenTest::ShowPattern() {
  background.emplace(kWidth, kHeight, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, PaintPattern);
  SetWindowPos(background->hwnd(), HWND_TOPMOST, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  const uint32_t firstCell = 0xFF000000u | 0xEBEBEB;
  if (!test::PumpUntil([&] { return test::ReadScreenPixels(kArea).At(5, 5) == firstCell; }, 10000)) return {};
  return test::ReadScreenPixels(kArea);
}

void FormShadowScreenTest::CreateTopmostForm(test::SkinFormDouble& form) {
  ASSERT_TRUE(form.Create(300, 200));
  SetWindowLongPtrW(form.window(), GWL_EXSTYLE, GetWindowLongPtrW(form.window(), GWL_EXSTYLE) | WS_EX_TOPMOST);
  SetWindowPos(form.window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

TEST_F(FormShadowScreenTest, APlainFormWithItsShadowOverAPattern) {
  const test::PixelBuffer before = ShowPattern();
  ASSERT_FALSE(before.empty());
  test::SkinFormDouble form;
  ASSERT_NO_FATAL_FAILURE(CreateTopmostForm(form));
  StatePainter style;
  ASSERT_TRUE(style.SetNineGridMode(test::SoftShadowImage(kSize), std::nullopt, std::nullopt, std::nullopt, 0, kSize));
  form.Created(&style);
  form.Text(std::string("窗体阴影"));
  form.ApplyShadow(nullptr, 1);
  HWND shadow = static_cast<HWND>(GetPropW(form.window(), kShadowWindowProperty));
  ASSERT_NE(shadow, nullptr);
  form.Left(kLeft + 110);
  form.Top(kTop + 110);
  form.Visible(1);

  // Points in the area: inside the form, in its shadow band on each side, and well away.
  const POINT inside{260, 210};
  const POINT bands[] = {{104, 200}, {415, 200}, {250, 104}, {250, 315}};
  const POINT away[] = {{40, 40}, {480, 380}};
  auto shadowed = [&](const test::PixelBuffer& now, POINT at) {
    return Brightness(now.At(at.x, at.y)) < Brightness(before.At(at.x, at.y));
  };
  ULONGLONG lastRaise = GetTickCount64();
  test::PumpUntil(
      [&] {
        const test::PixelBuffer now = test::ReadScreenPixels(kArea);
        if (now.At(inside.x, inside.y) != before.At(inside.x, inside.y) && shadowed(now, bands[0]) &&
            shadowed(now, bands[3]))
          return true;
        // On a loaded machine the X server can restack the pattern above the form after the
        // form was shown; raising the form again puts the stack back as the test built it.
        if (GetTickCount64() - lastRaise >= 1000) {
          lastRaise = GetTickCount64();
          SetWindowPos(form.window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
          SetWindowPos(shadow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
          SetWindowPos(form.window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        }
        return false;
      },
      10000);
  test::PumpMessagesFor(100);

  const test::PixelBuffer after = test::ReadScreenPixels(kArea);
  test::SaveScreenshot(after, "form_shadow_screen");
  test::SaveScreenshot(Composed(before, after, form.window(), shadow), "form_shadow_composed");

  EXPECT_NE(after.At(inside.x, inside.y), before.At(inside.x, inside.y))
      << "the form covers the pattern; " << DescribePlaces(form.window(), background->hwnd(), inside);
  for (POINT band : bands) EXPECT_TRUE(shadowed(after, band)) << "shadowed at " << band.x << "," << band.y;
  for (POINT point : away)
    EXPECT_EQ(after.At(point.x, point.y), before.At(point.x, point.y)) << "untouched at " << point.x << "," << point.y;
  form.Visible(0);
}

TEST_F(FormShadowScreenTest, AGlowFramedForm) {
  const test::PixelBuffer before = ShowPattern();
  ASSERT_FALSE(before.empty());
  test::SkinFormDouble form;
  ASSERT_NO_FATAL_FAILURE(CreateTopmostForm(form));
  form.Created();
  form.Text(std::string("发光窗体"));
  ASSERT_TRUE(form.SetGlowEffect({.size = 14, .mode = GlowMode::Image, .normalColour = 0xFF5384F5}));
  form.ApplyShadow(nullptr, 1);
  HWND shadow = static_cast<HWND>(GetPropW(form.window(), kShadowWindowProperty));
  ASSERT_NE(shadow, nullptr);
  form.Left(kLeft + 110);
  form.Top(kTop + 110);
  form.Visible(1);
  test::PumpMessagesFor(300);

  const test::PixelBuffer after = test::ReadScreenPixels(kArea);
  const test::PixelBuffer composed = Composed(before, after, form.window(), shadow);
  test::SaveScreenshot(composed, "glow_framed_form");
  // Blue glows in the band around the form, fading outwards.
  auto blueness = [](uint32_t pixel) { return static_cast<int>(pixel & 0xFF) - static_cast<int>((pixel >> 16) & 0xFF); };
  EXPECT_GT(blueness(composed.At(104, 200)), blueness(before.At(104, 200)));
  EXPECT_GT(blueness(composed.At(250, 315)), blueness(before.At(250, 315)));
  EXPECT_EQ(composed.At(40, 40), before.At(40, 40));
  form.Visible(0);
}

}  // namespace
