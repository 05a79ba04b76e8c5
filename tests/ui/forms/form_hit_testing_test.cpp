#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "probe_component.h"
#include "ui/core/library_fixture.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kFormX = 120, kFormY = 90;
constexpr int kFormWidth = 300, kFormHeight = 200;

class FormHitTestingTest : public test::LibraryTest {
 protected:
  void TearDown() override {
    if (HWND window = form.WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    LibraryTest::TearDown();
  }

  // A hidden form at a known place on the screen; rounded forms have a skin border of 2.
  HWND CreateForm(bool rounded = false) {
    FormCreateOptions options;
    options.visible = false;
    options.x = kFormX;
    options.y = kFormY;
    options.width = kFormWidth;
    options.height = kFormHeight;
    options.rounded = rounded;
    return form.Create(options);
  }

  // Puts the cursor over a client point of the form.
  static void CursorAt(HWND window, int x, int y) {
    POINT screen{x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
  }

  static void RaiseToTopLayer(HWND window, int component) {
    RegistryEntry* entry = RegistryEntryOf(window);
    entry->zOrder.erase(std::remove(entry->zOrder.begin(), entry->zOrder.end(), component), entry->zOrder.end());
    entry->topLayer.push_back(component);
  }

  SkinForm form;
};

TEST_F(FormHitTestingTest, ZOrderPassFollowsRectanglesGlowAncestorsAndClickThrough) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(form.BorderWidth(), 0);
  std::array<test::ProbeComponent, 11> c;
  c[0].Add(window, {0, 0, kFormWidth, kFormHeight});  // 1: the whole form
  c[1].Add(window, {10, 10, 50, 30});                 // 2: glow 4
  c[1].record().glow.size = 4;
  c[1].record().glow.normalColour = static_cast<int32_t>(0xFF40C0FF);  // a glow colour: the glow is on
  c[2].Add(window, {100, 50, 160, 100});  // 3: lower
  c[3].Add(window, {140, 50, 200, 100});  // 4: upper, later in the list
  c[4].Add(window, {220, 20, 260, 60});   // 5: lets the mouse through
  c[4].clickThrough = true;
  c[5].Add(window, {20, 120, 80, 180});       // 6: container
  c[6].Add(window, {60, 150, 120, 190}, 6);   // 7: its child, sticking out to the right
  c[7].Add(window, {150, 130, 190, 170});     // 8: disabled container
  c[7].SetDisabledFlag(true);
  c[8].Add(window, {155, 135, 185, 165}, 8);  // 9: its child
  c[9].Add(window, {200, 130, 240, 170});     // 10: hidden container
  c[9].SetVisibleFlag(false);
  c[10].Add(window, {205, 135, 235, 165}, 10);  // 11: its child, still visible itself

  struct Case {
    int x, y, expected;
  };
  const Case cases[] = {
      // Border 0: the inner area is 2 .. width - 2.
      {1, 100, 0}, {2, 100, 1}, {298, 100, 1}, {299, 100, 0},
      {100, 1, 0}, {100, 2, 1}, {100, 198, 1}, {100, 199, 0},
      // Glow 4 shifts (10, 10, 50, 30) to x 14 .. 54, y 14 .. 34, edges included.
      {14, 14, 2}, {54, 34, 2}, {13, 20, 1}, {55, 20, 1}, {20, 13, 1}, {20, 35, 1}, {10, 10, 1},
      // The later of two overlapping components wins.
      {150, 70, 4}, {110, 70, 3}, {190, 70, 4},
      // Click-through: the component below catches the mouse.
      {240, 40, 1},
      // A child is hit only inside its parent; the parent elsewhere.
      {70, 160, 7}, {100, 160, 1}, {30, 130, 6},
      // A disabled container hides itself and its children; a hidden one only itself.
      {170, 150, 1}, {220, 150, 11},
  };
  for (const Case& t : cases) EXPECT_EQ(form.Input().HitTestComponents(t.x, t.y), t.expected) << t.x << "," << t.y;
}

TEST_F(FormHitTestingTest, ResizableFormKeepsItsBottomCornersForSizing) {
  HWND window = CreateForm(true);
  ASSERT_NE(window, nullptr);
  ASSERT_GT(form.BorderWidth(), 0);
  test::ProbeComponent whole;
  whole.Add(window, {0, 0, kFormWidth, kFormHeight});
  struct Case {
    int x, y, resizable, fixed;
  };
  const Case cases[] = {
      {294, 194, 0, 1}, {5, 194, 0, 1}, {6, 194, 0, 1},
      {7, 194, 1, 1}, {293, 194, 1, 1}, {294, 193, 1, 1}, {6, 193, 1, 1},
  };
  for (const Case& t : cases) {
    form.SetResizable(true);
    EXPECT_EQ(form.Input().HitTestComponents(t.x, t.y), t.resizable) << t.x << "," << t.y;
    form.SetResizable(false);
    EXPECT_EQ(form.Input().HitTestComponents(t.x, t.y), t.fixed) << t.x << "," << t.y;
  }
}

TEST_F(FormHitTestingTest, TopLayerIsTestedAtTheCursorBeforeTheZOrder) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  test::ProbeComponent below, raised, wholeRaised;
  below.Add(window, {50, 50, 150, 150});
  raised.Add(window, {100, 100, 200, 150});
  wholeRaised.Add(window, {0, 0, kFormWidth, kFormHeight});
  RaiseToTopLayer(window, raised.index());
  RaiseToTopLayer(window, wholeRaised.index());
  // A later z-order component does not cover a top-layer one.
  test::ProbeComponent later;
  later.Add(window, {90, 90, 210, 160});

  // The last of the top layer wins, everywhere: not even the edge band applies to it.
  CursorAt(window, 120, 120);
  EXPECT_EQ(form.Input().HitTestComponents(120, 120), wholeRaised.index());
  CursorAt(window, 0, 0);
  EXPECT_EQ(form.Input().HitTestComponents(0, 0), wholeRaised.index());

  wholeRaised.clickThrough = true;
  CursorAt(window, 120, 120);
  EXPECT_EQ(form.Input().HitTestComponents(120, 120), raised.index());
  // Outside every top-layer component the z-order decides.
  CursorAt(window, 60, 60);
  EXPECT_EQ(form.Input().HitTestComponents(60, 60), below.index());
  CursorAt(window, 205, 155);
  EXPECT_EQ(form.Input().HitTestComponents(205, 155), later.index());
}

TEST_F(FormHitTestingTest, PixelTestedComponentLetsTheMouseThroughOnlyWhereItsPictureIsEmpty) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  test::ProbeComponent back, container, shaped, solid;
  back.Add(window, {0, 0, kFormWidth, kFormHeight});
  container.Add(window, {100, 40, 200, 140});
  container.SetGeometry({.borderWidth = 5});
  shaped.Add(window, {100, 40, 200, 140}, container.index());
  shaped.pixelTested = true;
  shaped.FillPicture(0x00000000);        // right half: nothing drawn
  shaped.FillColumns(0, 50, 0xFF000000);  // left half: opaque black
  solid.Add(window, {220, 40, 260, 100});
  solid.pixelTested = true;
  solid.FillPicture(0xFF000000);

  struct Case {
    int x, y, expected;
  };
  const Case cases[] = {
      {110, 90, shaped.index()},     // opaque black is part of the picture
      {160, 90, container.index()},  // alpha 0 falls through
      {102, 90, container.index()},  // the container's border clips the child away
      {260, 70, solid.index()},      // the right edge reads the last column
  };
  for (const Case& t : cases) {
    CursorAt(window, t.x, t.y);
    EXPECT_EQ(form.Input().HitTestComponents(t.x, t.y), t.expected) << t.x << "," << t.y;
  }
  CursorAt(window, 110, 90);
  EXPECT_TRUE(IsCursorOverComponent(window, shaped.index()));
  EXPECT_FALSE(TestComponentPixelAtCursor(window, shaped.index()));
  // A component that has not painted yet shows nothing to catch the mouse with.
  shaped.record().surface.Reset();
  EXPECT_EQ(form.Input().HitTestComponents(110, 90), container.index());
}

TEST_F(FormHitTestingTest, ComponentRectIsTheRecordsAndZeroOutsideTheList) {
  SkinForm unbound;
  EXPECT_EQ(unbound.Input().GetComponentRect(1).right, 0);
  EXPECT_EQ(unbound.Input().HitTestComponents(10, 10), 0);
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(form.Input().HitTestComponents(100, 100), 0);  // no components
  test::ProbeComponent one;
  one.Add(window, {3, 4, 50, 60});
  const RECT rect = form.Input().GetComponentRect(one.index());
  EXPECT_TRUE(rect.left == 3 && rect.top == 4 && rect.right == 50 && rect.bottom == 60);
  for (int outside : {0, -1, one.index() + 1}) {
    const RECT none = form.Input().GetComponentRect(outside);
    EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0) << outside;
  }
}

}  // namespace
