#include "ui/forms/form_border_sizing.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe_component.h"
#include "ui/core/input_helpers.h"
#include "ui/core/library_fixture.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kFormWidth = 300, kFormHeight = 200;
constexpr WPARAM kMoved = 0;  // what the recorder notes for a started move

// Notes which loop a form asked for instead of running it, with the cursor shown then.
class RecordingLoop : public FormMoveSizeLoop {
 public:
  struct Start {
    HWND window;
    WPARAM command;  // SC_SIZE plus the edge, or kMoved
    HCURSOR cursor;
  };
  bool buttonDown = true;
  std::vector<Start> started;

  bool LeftButtonDown() override { return buttonDown; }
  LRESULT Size(HWND window, WPARAM edgeCommand) override {
    started.push_back({window, edgeCommand, GetCursor()});
    return 0;
  }
  LRESULT Move(HWND window) override {
    started.push_back({window, kMoved, GetCursor()});
    return 0;
  }
};

// A form whose border and shadow a test can set directly.
class BorderForm : public SkinForm {
 public:
  void SetBorderWidth(int value) { Frame().SetBorderWidth(value); }
  void SetShadowOn(bool value) { shadowOn = value; }
  // What a press on the form's own surface or on a component without focus does.
  void ArmDrag() { Frame().ArmDrag(true); }
  bool DragArmed() const { return Frame().IsDragArmed(); }
  bool DragMoving() const { return Frame().IsDragMoving(); }
};

class FormBorderSizingTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetFormMoveSizeLoopForTesting(&loop);
  }
  void TearDown() override {
    if (HWND handle = form.WindowHandle(); handle && IsWindow(handle)) DestroyWindow(handle);
    SetFormMoveSizeLoopForTesting(nullptr);
    LibraryTest::TearDown();
  }

  HWND CreateForm(bool resizable, bool draggable = true, bool layered = true) {
    FormCreateOptions options;
    options.visible = false;
    options.x = 100;
    options.y = 80;
    options.width = kFormWidth;
    options.height = kFormHeight;
    options.resizable = resizable;
    options.draggable = draggable;
    options.layered = layered;
    return window = form.Create(options);
  }

  // The mouse rests at a client point, so the form knows what lies under it; then the first
  // move with the left button held after an armed press arrives there. The loops it started.
  std::vector<WPARAM> FirstHeldMoveAt(int x, int y) {
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    loop.started.clear();
    form.Frame().OnBorderMouseDown(window, MAKELPARAM(x, y));
    std::vector<WPARAM> started;
    for (const RecordingLoop::Start& s : loop.started) started.push_back(s.command);
    return started;
  }

  RecordingLoop loop;
  BorderForm form;
  HWND window = nullptr;
};

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

TEST_F(FormBorderSizingTest, HitTestBorderHasTenPixelCornersAndADeeperBottomBand) {
  ASSERT_NE(CreateForm(true), nullptr);
  form.SetBorderWidth(3);
  constexpr int w = kFormWidth, h = kFormHeight;
  struct Case {
    int x, y, expected;
  };
  const Case cases[] = {
      {10, 10, 5}, {4, 50, 0}, {50, h - 5, 4}, {50, h - 6, 0},
      {3, 50, 1}, {3, 10, 5}, {3, 11, 1}, {w - 3, 50, 3}, {w - 4, 50, 0}, {50, 3, 2}, {50, 4, 0},
      {w - 10, 10, 6}, {10, h - 10, 8}, {w - 10, h - 10, 7}, {11, 11, 0}, {-2, 50, 1},
  };
  for (const Case& t : cases) EXPECT_EQ(form.Frame().HitTestBorder(window, At(t.x, t.y)), t.expected) << t.x << "," << t.y;

  // A plain form's outer shadow makes the band 5, whatever the border.
  DestroyWindow(window);
  ASSERT_NE(CreateForm(true, true, false), nullptr);
  form.SetBorderWidth(1);
  form.SetShadowOn(true);
  EXPECT_EQ(form.Frame().HitTestBorder(window, At(5, 50)), 1);
  EXPECT_EQ(form.Frame().HitTestBorder(window, At(6, 50)), 0);
  EXPECT_EQ(form.Frame().HitTestBorder(window, At(50, h - 7)), 4);

  test::ProbeComponent label;
  label.Add(window, {0, 0, w, h});
  SendMessageA(window, WM_MOUSEMOVE, 0, At(10, 10));
  ASSERT_GT(form.GetHotComponent(), 0);
  EXPECT_EQ(form.Frame().HitTestBorder(window, At(10, 10)), -1);
}

TEST_F(FormBorderSizingTest, ResizeBandMovesWithBorderAndShadow) {
  constexpr int w = kFormWidth, h = kFormHeight;
  struct Case {
    int x, y;
    WPARAM expected;  // kMoved: outside the band the press drags the window
  };
  struct Setup {
    bool layered, shadow;
    int border;
    std::vector<Case> cases;
  };
  const Setup setups[] = {
      // Band 3, no allowance: left column and top row 4 pixels, right column 3, bottom row 3.
      {true, false, 0,
       {{3, 50, SC_SIZE | WMSZ_LEFT}, {4, 50, kMoved}, {w - 3, 50, SC_SIZE | WMSZ_RIGHT}, {w - 4, 50, kMoved},
        {50, 3, SC_SIZE | WMSZ_TOP}, {50, 4, kMoved}, {50, h - 3, SC_SIZE | WMSZ_BOTTOM}, {50, h - 4, kMoved},
        {3, 3, SC_SIZE | WMSZ_TOPLEFT}, {3, 4, SC_SIZE | WMSZ_LEFT}, {w - 1, 3, SC_SIZE | WMSZ_TOPRIGHT},
        {w - 1, 4, SC_SIZE | WMSZ_RIGHT}, {0, h - 1, SC_SIZE | WMSZ_BOTTOMLEFT}, {4, h - 1, SC_SIZE | WMSZ_BOTTOM},
        {w - 1, h - 1, SC_SIZE | WMSZ_BOTTOMRIGHT}, {150, 100, kMoved}}},
      // A layered form's shadow lies inside the window: no allowance, whatever the border.
      {true, true, 4, {{3, 50, SC_SIZE | WMSZ_LEFT}, {4, 50, kMoved}, {50, h - 3, SC_SIZE | WMSZ_BOTTOM}}},
      // Border 2: the band shifts outwards at the left, right and top, inwards at the bottom.
      {true, false, 2,
       {{1, 50, SC_SIZE | WMSZ_LEFT}, {2, 50, kMoved}, {w - 1, 50, SC_SIZE | WMSZ_RIGHT}, {w - 2, 50, kMoved},
        {50, 1, SC_SIZE | WMSZ_TOP}, {50, 2, kMoved}, {50, h - 5, SC_SIZE | WMSZ_BOTTOM}, {50, h - 6, kMoved}}},
      // A plain form with a shadow: allowance 5 leaves only the bottom row, 8 pixels deep.
      {false, true, 0,
       {{0, 50, kMoved}, {w - 1, 50, kMoved}, {50, 0, kMoved}, {0, 0, kMoved}, {w - 1, 0, kMoved},
        {0, h - 8, SC_SIZE | WMSZ_BOTTOM}, {w - 1, h - 1, SC_SIZE | WMSZ_BOTTOM}, {50, h - 9, kMoved}}},
  };
  for (const Setup& s : setups) {
    if (window) DestroyWindow(window);
    ASSERT_NE(CreateForm(true, true, s.layered), nullptr);
    form.SetBorderWidth(s.border);
    form.SetShadowOn(s.shadow);
    for (const Case& t : s.cases) {
      loop.started.clear();
      form.Frame().OnBorderMouseDown(window, At(t.x, t.y));
      const std::string where = std::to_string(s.border) + (s.shadow ? " shadow " : " ") + std::to_string(t.x) +
                                "," + std::to_string(t.y);
      ASSERT_EQ(loop.started.size(), 1u) << where;
      EXPECT_EQ(loop.started[0].command, t.expected) << where;
      EXPECT_EQ(loop.started[0].window, window) << where;
      EXPECT_EQ(form.DragMoving(), t.expected == kMoved) << where;
    }
  }
}

TEST_F(FormBorderSizingTest, HeldMoveSizesDragsOrLeavesThePressAlone) {
  constexpr int w = kFormWidth, h = kFormHeight;
  struct Case {
    const char* what;
    bool resizable, draggable, maximized;
    int x, y;
    std::vector<WPARAM> expected;
  };
  const Case cases[] = {
      {"corner", true, true, false, 2, 2, {SC_SIZE | WMSZ_TOPLEFT}},
      {"middle", true, true, false, 150, 100, {kMoved}},
      {"fixed form, corner", false, true, false, 2, 2, {kMoved}},
      {"fixed form, right", false, true, false, w - 1, 100, {kMoved}},
      {"fixed form, bottom", false, true, false, 150, h - 1, {kMoved}},
      {"fixed, not draggable", false, false, false, 2, 2, {}},
      {"not draggable, middle", true, false, false, 150, 100, {}},
      {"not draggable, edge", true, false, false, w - 1, 100, {SC_SIZE | WMSZ_RIGHT}},
      {"maximised, corner", true, true, true, 2, 2, {}},
      {"maximised, middle", true, true, true, 150, 100, {}},
      {"focusable component in the band", true, true, false, 2, 60, {}},
      {"label in the band", true, true, false, 2, 140, {kMoved}},
  };
  for (const Case& t : cases) {
    if (window) DestroyWindow(window);
    ASSERT_NE(CreateForm(t.resizable, t.draggable), nullptr);
    test::ProbeComponent button, label;
    button.Add(window, {0, 40, 60, 80});
    label.Add(window, {0, 120, 60, 160});
    ComponentFocusable(window, button.index(), 1, true);
    if (t.maximized) form.Maximize();

    EXPECT_EQ(FirstHeldMoveAt(t.x, t.y), t.expected) << t.what;
  }
}

TEST_F(FormBorderSizingTest, OnlyTheFirstMoveOfAPressActsAndOnlyWhileTheButtonIsDown) {
  ASSERT_NE(CreateForm(true), nullptr);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
  form.ArmDrag();
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, At(2, 2));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, At(3, 3));
  ASSERT_EQ(loop.started.size(), 1u);
  EXPECT_EQ(loop.started[0].command, SC_SIZE | WMSZ_TOPLEFT);
  EXPECT_EQ(loop.started[0].cursor, LoadStockCursor(8));  // north-west to south-east
  EXPECT_FALSE(form.DragMoving());
  SendMessageA(window, WM_LBUTTONUP, 0, At(3, 3));
  EXPECT_FALSE(form.DragArmed());

  // The button was let go before the move arrived: the press is disarmed, nothing starts.
  SendMessageA(window, WM_MOUSEMOVE, 0, At(150, 100));
  loop.started.clear();
  loop.buttonDown = false;
  form.ArmDrag();
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, At(151, 100));
  EXPECT_TRUE(loop.started.empty());
  EXPECT_FALSE(form.DragArmed());

  // A press with a modifier key held is no drag.
  loop.buttonDown = true;
  SendMessageA(window, WM_MOUSEMOVE, 0, At(150, 100));
  form.ArmDrag();
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(151, 100));
  EXPECT_TRUE(loop.started.empty());
}

TEST_F(FormBorderSizingTest, SizingCursorShowsOverTheBandOnly) {
  ASSERT_NE(CreateForm(true), nullptr);
  test::ProbeComponent button;
  button.Add(window, {0, 40, 60, 80});
  ComponentFocusable(window, button.index(), 1, true);
  const HCURSOR arrow = LoadStockCursor(0);
  struct Case {
    int x, y;
    int cursorKind;  // 0: the cursor is left alone
  };
  const Case cases[] = {
      {1, 1, 8}, {kFormWidth - 1, 1, 6}, {kFormWidth - 2, 100, 9}, {150, kFormHeight - 1, 7},
      {1, kFormHeight - 1, 6}, {2, 100, 9}, {150, 100, 0}, {2, 60, 0},  // over the focusable button
  };
  // The mouse arrives first, so the form knows what lies under it.
  const auto cursorAt = [&](int x, int y) {
    SendMessageA(window, WM_MOUSEMOVE, 0, At(x, y));
    SetCursor(arrow);
    form.Frame().OnBorderMouseMove(window, At(x, y));
    return GetCursor();
  };
  for (const Case& t : cases) EXPECT_EQ(cursorAt(t.x, t.y), LoadStockCursor(t.cursorKind)) << t.x << "," << t.y;

  form.Maximize();
  EXPECT_EQ(cursorAt(1, 1), arrow) << "maximised";
  form.Restore();
  form.SetResizable(false);
  EXPECT_EQ(cursorAt(1, 1), arrow) << "fixed size";
}

TEST_F(FormBorderSizingTest, StartEdgeResizeTakesTheEdgeByName) {
  ASSERT_NE(CreateForm(true), nullptr);
  const struct {
    const char* name;
    WPARAM command;
  } edges[] = {
      {"右下", SC_SIZE | WMSZ_BOTTOMRIGHT}, {"右上", SC_SIZE | WMSZ_TOPRIGHT}, {"右边", SC_SIZE | WMSZ_RIGHT},
      {"左下", SC_SIZE | WMSZ_BOTTOMLEFT},  {"左上", SC_SIZE | WMSZ_TOPLEFT},  {"左边", SC_SIZE | WMSZ_LEFT},
      {"顶边", SC_SIZE | WMSZ_TOP},         {"底边", SC_SIZE | WMSZ_BOTTOM},
  };
  for (const auto& e : edges) {
    loop.started.clear();
    form.StartEdgeResize(e.name);
    ASSERT_EQ(loop.started.size(), 1u);
    EXPECT_EQ(loop.started[0].command, e.command);
    EXPECT_EQ(loop.started[0].window, window);
  }
  loop.started.clear();
  EXPECT_EQ(form.StartEdgeResize("中间"), 0);
  EXPECT_EQ(form.StartEdgeResize("bottom"), 0);
  EXPECT_TRUE(loop.started.empty());
}

TEST_F(FormBorderSizingTest, ComponentFocusableNeedsARegisteredComponent) {
  ASSERT_NE(CreateForm(false), nullptr);
  test::ProbeComponent label;
  const int index = label.Add(window, {0, 0, 10, 10});
  EXPECT_EQ(ComponentFocusable(window, index), 0);
  EXPECT_EQ(ComponentFocusable(window, index, 1, true), 1);
  EXPECT_EQ(ComponentFocusable(window, index, 0, false), 1);
  EXPECT_EQ(ComponentFocusable(window, index + 1, 1, true), 0);
  EXPECT_EQ(ComponentFocusable(GetDesktopWindow(), 1), 0);
}

}  // namespace
