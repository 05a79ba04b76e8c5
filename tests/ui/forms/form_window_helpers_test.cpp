#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/window_properties.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_window_helpers.h"
#include "ui/forms/skin_form.h"

namespace {

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

void ExpectRect(const RECT& actual, const RECT& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

TEST(WindowRectInParent, IsMeasuredFromTheParentsWindowRectangleNotItsClientArea) {
  test::TestWindow parent(400, 300);
  MoveWindow(parent.hwnd(), 100, 50, 400, 300, FALSE);
  test::TestWindow child(200, 200, WS_CHILD | WS_VISIBLE, 0, {}, parent.hwnd());
  MoveWindow(child.hwnd(), 30, 20, 200, 200, FALSE);
  ExpectRect(ScreenRect(child.hwnd()), {130, 70, 330, 270});
  ExpectRect(GetWindowRectInParent(child.hwnd()), {30, 20, 230, 220});

  // With a frame the client area starts inside it; the result stays on the window rectangle.
  test::TestWindow framed(400, 300, WS_POPUP | WS_VISIBLE | WS_BORDER | WS_CAPTION);
  test::TestWindow inner(50, 40, WS_CHILD | WS_VISIBLE, 0, {}, framed.hwnd());
  MoveWindow(inner.hwnd(), 10, 10, 50, 40, FALSE);
  const RECT outer = ScreenRect(framed.hwnd());
  POINT clientOrigin{0, 0};
  ClientToScreen(framed.hwnd(), &clientOrigin);
  const int dx = clientOrigin.x - outer.left;
  const int dy = clientOrigin.y - outer.top;
  ASSERT_GT(dy, 0) << "the caption moves the client area";
  ExpectRect(GetWindowRectInParent(inner.hwnd()), {10 + dx, 10 + dy, 60 + dx, 50 + dy});
}

TEST(MakeWindowLayered, AddsTransparencyOnlyToAWindowWithNeitherStyle) {
  constexpr DWORD kBoth = WS_EX_LAYERED | WS_EX_TRANSPARENT;
  struct Case {
    DWORD before;
    bool mouseTransparent;
    DWORD after;
  };
  const Case cases[] = {
      {0, false, WS_EX_LAYERED},
      {WS_EX_LAYERED, false, WS_EX_LAYERED},
      {WS_EX_TRANSPARENT, false, kBoth},
      {0, true, kBoth},
      {WS_EX_LAYERED, true, WS_EX_LAYERED},
      {WS_EX_TRANSPARENT, true, WS_EX_TRANSPARENT},
      {kBoth, true, kBoth},
  };
  for (const Case& c : cases) {
    test::TestWindow window(100, 100, WS_POPUP, c.before | WS_EX_TOOLWINDOW);
    MakeWindowLayered(window.hwnd(), c.mouseTransparent);
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE));
    EXPECT_EQ(exStyle & kBoth, c.after) << c.before << " " << c.mouseTransparent;
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "the other styles stay";
  }
}

TEST(WindowTextAny, ReadsTheTextAndAsksAgainWhenTheFirstWayGivesNothing) {
  test::TestWindow titled(100, 100, WS_POPUP);
  SetWindowTextW(titled.hwnd(), L"\u5012\u8ba1\u65f6 10:00");
  EXPECT_EQ(GetWindowTextAny(titled.hwnd()), std::string("\xb5\xb9\xbc\xc6\xca\xb1 10:00"));

  SetWindowTextW(titled.hwnd(), L"");
  EXPECT_EQ(GetWindowTextAny(titled.hwnd()), "");

  // A window that answers its length only when asked a second time.
  int lengthQueries = 0;
  test::TestWindow shy(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_GETTEXTLENGTH) return ++lengthQueries == 1 ? 0 : 5;
    if (message == WM_GETTEXT) {
      if (wParam < 6) return 0;
      lstrcpynW(reinterpret_cast<wchar_t*>(lParam), L"ready", 6);
      return 5;
    }
    return std::nullopt;
  });
  EXPECT_EQ(GetWindowTextAny(shy.hwnd()), "ready");
  EXPECT_EQ(lengthQueries, 2);
  EXPECT_EQ(GetWindowTextAny(nullptr), "");
}

TEST(WindowDcExcludingChildren, LeavesOutVisibleDirectChildrenOnly) {
  test::TestWindow parent(300, 200, WS_POPUP | WS_VISIBLE | WS_BORDER);
  test::TestWindow shown(50, 50, WS_CHILD | WS_VISIBLE, 0, {}, parent.hwnd());
  MoveWindow(shown.hwnd(), 40, 40, 50, 50, FALSE);
  test::TestWindow hidden(50, 50, WS_CHILD, 0, {}, parent.hwnd());
  MoveWindow(hidden.hwnd(), 150, 40, 50, 50, FALSE);
  test::PumpMessagesFor(20);

  const RECT shownRect = GetWindowRectInParent(shown.hwnd());
  const RECT hiddenRect = GetWindowRectInParent(hidden.hwnd());
  ASSERT_GT(shownRect.left, 40) << "the border shifts the child in window coordinates";
  HDC dc = GetWindowDcExcludingChildren(parent.hwnd());
  ASSERT_TRUE(dc);
  EXPECT_FALSE(PtVisible(dc, shownRect.left, shownRect.top));
  EXPECT_FALSE(PtVisible(dc, shownRect.right - 1, shownRect.bottom - 1));
  EXPECT_TRUE(PtVisible(dc, shownRect.left - 1, shownRect.top));
  EXPECT_TRUE(PtVisible(dc, shownRect.right, shownRect.bottom));
  EXPECT_TRUE(PtVisible(dc, hiddenRect.left + 5, hiddenRect.top + 5));
  EXPECT_TRUE(PtVisible(dc, 0, 0)) << "the whole window, its frame included";
  ReleaseDC(parent.hwnd(), dc);
}

TEST(IntersectRects, AnswersOnlyForOneNonEmptyOverlap) {
  struct Case {
    RECT a, b;
    bool meets;
    RECT out;
  };
  const RECT untouched{-1, -2, -3, -4};
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false, untouched},  // shares an edge only
      {{0, 0, 10, 10}, {20, 20, 30, 30}, false, untouched},
      {{0, 0, 100, 100}, {10, 20, 30, 40}, true, {10, 20, 30, 40}},
      {{0, 0, 10, 10}, {5, 5, 5, 5}, false, untouched},     // empty
      {{-20, -20, 5, 5}, {-10, 0, 10, 10}, true, {-10, 0, 5, 5}},
      {{10, 10, 0, 0}, {5, 20, 20, 5}, true, {5, 5, 10, 10}},  // corners given in any order
  };
  for (const Case& c : cases) {
    RECT out = untouched;
    EXPECT_EQ(IntersectRects(c.a, c.b, out), c.meets) << c.b.left;
    ExpectRect(out, c.out);
  }
}

// ---- Clipping to ancestors and the rounded client area ----

class ClipTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    FormCreateOptions options;
    options.visible = false;
    options.layered = false;
    options.width = 300;
    options.height = 200;
    window = form.Create(options);
    ASSERT_TRUE(window);
    SetNumberProperty(window, kSkinBorderProperty, 0);
    GetClientRect(window, &client);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(400, 300, 1, 32, nullptr);
    SelectObject(dc, bitmap);
  }
  void TearDown() override {
    DeleteDC(dc);
    DeleteObject(bitmap);
    if (window && IsWindow(window)) DestroyWindow(window);
    LibraryTest::TearDown();
  }
  // The DC's clip equals the region; no clip at all counts as the whole surface.
  bool ClipEquals(HRGN expected) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, clip) != 1) SetRectRgn(clip, 0, 0, 400, 300);
    const bool equal = EqualRgn(clip, expected);
    DeleteObject(clip);
    DeleteObject(expected);
    return equal;
  }

  SkinForm form;
  HWND window = nullptr;
  RECT client{};
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
};

TEST_F(ClipTest, RoundedClientClipFollowsTheSkinBorder) {
  ASSERT_EQ(client.right, 300);
  ASSERT_EQ(client.bottom, 200);
  // A border of d makes the region (d, d, 301 - d, 201 - d); a rounded region leaves out its
  // last column and row, so the clip ends where the border starts.
  for (const int border : {2, 3}) {
    SetNumberProperty(window, kSkinBorderProperty, border);
    SetNumberProperty(window, kClipRadiusProperty, 10);
    SelectClipRgn(dc, nullptr);
    ClipToComponentAncestors(window, 0, dc, {}, false);
    EXPECT_FALSE(PtVisible(dc, border - 1, 100)) << border;
    EXPECT_TRUE(PtVisible(dc, border, 100)) << border;
    EXPECT_TRUE(PtVisible(dc, 299 - border, 100)) << border;
    EXPECT_FALSE(PtVisible(dc, 300 - border, 100)) << border;
    EXPECT_FALSE(PtVisible(dc, 150, border - 1)) << border;
    EXPECT_TRUE(PtVisible(dc, 150, 199 - border)) << border;
    EXPECT_FALSE(PtVisible(dc, 150, 200 - border)) << border;
    EXPECT_FALSE(PtVisible(dc, border, border)) << "a rounded corner";
    EXPECT_TRUE(PtVisible(dc, border + 5, border + 5));
  }
  // Without a skin border the client area is not clipped.
  SetNumberProperty(window, kSkinBorderProperty, 0);
  SelectClipRgn(dc, nullptr);
  ClipToComponentAncestors(window, 0, dc, {}, false);
  EXPECT_TRUE(ClipEquals(CreateRectRgn(0, 0, 400, 300)));
}

TEST_F(ClipTest, AComponentIsClippedInsideEachAncestorsBorderAndCorners) {
  test::TestComponent outer, inner, leaf, loose;
  ComponentRegistration outerReg = AddComponent(window, outer, 0, kKindContainer, {10, 10, 110, 110});
  ComponentRegistration innerReg = AddComponent(window, inner, outerReg.ComponentIndex(), kKindContainer, {20, 20, 100, 100});
  ComponentRegistration leafReg = AddComponent(window, leaf, innerReg.ComponentIndex(), kKindStyledButton, {0, 0, 150, 150});
  ComponentRegistration looseReg = AddComponent(window, loose, 0, kKindStyledButton, {0, 0, 150, 150});
  ASSERT_TRUE(leafReg.Record());
  outer.SetGeometry({.borderWidth = 3});
  inner.SetGeometry({.borderWidth = 2, .cornerRadius = 10});

  // The inner container leaves (22, 22, 98, 98) with rounded corners; the outer one is wider.
  ClipToComponentAncestors(window, leafReg.ComponentIndex(), dc, {0, 0, 50, 50}, true);
  EXPECT_TRUE(PtVisible(dc, 30, 30));
  EXPECT_TRUE(PtVisible(dc, 22, 40)) << "a straight edge";
  EXPECT_FALSE(PtVisible(dc, 21, 40)) << "the container's border";
  EXPECT_FALSE(PtVisible(dc, 22, 22)) << "a rounded corner";
  EXPECT_FALSE(PtVisible(dc, 60, 30)) << "outside the given rectangle";

  SelectClipRgn(dc, nullptr);
  ClipToComponentAncestors(window, leafReg.ComponentIndex(), dc, {0, 0, 50, 50}, false);
  EXPECT_TRUE(PtVisible(dc, 60, 30));
  EXPECT_FALSE(PtVisible(dc, 98, 60));

  // Without ancestors, rectangle or skin border nothing is clipped.
  SelectClipRgn(dc, nullptr);
  ClipToComponentAncestors(window, looseReg.ComponentIndex(), dc, {0, 0, 50, 50}, false);
  EXPECT_TRUE(ClipEquals(CreateRectRgn(0, 0, 400, 300)));
  ClipToComponentAncestors(window, looseReg.ComponentIndex(), dc, {0, 0, 50, 50}, true);
  EXPECT_TRUE(ClipEquals(CreateRectRgn(0, 0, 50, 50)));
}

}  // namespace
