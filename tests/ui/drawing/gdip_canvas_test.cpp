#include <gtest/gtest.h>

#include <string>

#include "support/test_windows.h"
#include "ui/drawing/canvas_fixture.h"

namespace {

using test::DibSurface;

constexpr Gdiplus::ARGB kRed = 0xFFFF0000;

class BindingTest : public test::CanvasTest {};

TEST_F(BindingTest, ReleaseGivesBackOnceAndANewCanvasHasNothingToRelease) {
  DibSurface surface(20, 20);
  GdipCanvas canvas;
  LastGdipStatus = Gdiplus::GenericError;
  EXPECT_FALSE(canvas.Release());
  EXPECT_EQ(LastGdipStatus, Gdiplus::GenericError) << "nothing was called";

  ASSERT_TRUE(canvas.FromHdc(surface.dc()));
  EXPECT_NE(canvas.GetGraphics(), nullptr);
  EXPECT_EQ(canvas.GetGivenDc(), surface.dc());
  EXPECT_EQ(canvas.GetTargetDc(), nullptr) << "no window, no target";
  EXPECT_TRUE(canvas.Release());
  EXPECT_EQ(canvas.GetGraphics(), nullptr);
  EXPECT_EQ(canvas.GetGivenDc(), surface.dc()) << "kept after release";
  EXPECT_FALSE(canvas.Release());

  test::TestWindow window(40, 30, WS_POPUP);
  ASSERT_TRUE(canvas.FromWindow(window.hwnd(), false));
  EXPECT_EQ(canvas.GetSourceWindow(), window.hwnd());
  EXPECT_EQ(canvas.GetTargetWindow(), window.hwnd());
  EXPECT_EQ(canvas.GetRegistryIndex(), 0) << "not a library window";
  EXPECT_TRUE(canvas.Release());
  EXPECT_FALSE(canvas.Release());

  test::Image image(8, 8, 0);
  ASSERT_TRUE(canvas.FromImage(image.get()));
  test::Brush red(test::NewSolidBrush(kRed));
  EXPECT_TRUE(canvas.FillRectangleI(red.get(), 0, 0, 8, 8));
  EXPECT_TRUE(canvas.Release());
  EXPECT_EQ(test::ReadImagePixels(image.get()).At(4, 4), kRed);

  // A failed binding leaves no graphics, and every operation fails for want of one.
  EXPECT_FALSE(canvas.FromImage(nullptr));
  EXPECT_EQ(canvas.GetGraphics(), nullptr);
  EXPECT_FALSE(canvas.FillRectangleI(red.get(), 0, 0, 8, 8));
  EXPECT_NE(LastGdipStatus, Gdiplus::Ok);
  EXPECT_FALSE(canvas.Release());
}

TEST_F(BindingTest, AMovedCanvasIsReleasedOnceByItsOwnerAndTheDestructorReleases) {
  MakeForm();
  EnableComponentHook();
  hook.answer = 0;
  DibSurface surface(20, 20);
  test::Brush red(test::NewSolidBrush(kRed));
  auto notices = [&] {
    int count = 0;
    for (const DrawHookArgs& call : hook.calls) count += call.code == 0;
    return count;
  };
  {
    GdipCanvas first;
    ASSERT_TRUE(first.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
    GdipCanvas second(std::move(first));
    EXPECT_EQ(first.GetGraphics(), nullptr);
    EXPECT_FALSE(first.Release());
    EXPECT_EQ(notices(), 0);
    EXPECT_TRUE(second.FillRectangleI(red.get(), 0, 0, 5, 5));

    GdipCanvas third;
    ASSERT_TRUE(third.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
    third = std::move(second);  // third's own binding ends first
    EXPECT_EQ(notices(), 1);
    EXPECT_TRUE(third.FillRectangleI(red.get(), 5, 5, 5, 5));

    // Binding again over a live binding ends the first one too.
    GdipCanvas fourth;
    ASSERT_TRUE(fourth.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
    ASSERT_TRUE(fourth.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
    EXPECT_EQ(notices(), 2);
  }
  EXPECT_EQ(notices(), 4) << "third and fourth end in their destructors";
  EXPECT_EQ(surface.Pixels().RgbAt(7, 7), 0xFF0000u);
}

TEST_F(BindingTest, AHookThatDrawsSuppressesTheCallAndKeepsTheStatus) {
  MakeForm();
  EnableComponentHook();
  DibSurface surface(20, 20);
  test::Brush red(test::NewSolidBrush(kRed));
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));

  LastGdipStatus = Gdiplus::GenericError;
  EXPECT_FALSE(canvas.FillRectangleI(red.get(), 0, 0, 20, 20)) << "reports the earlier status";
  EXPECT_EQ(LastGdipStatus, Gdiplus::GenericError);
  LastGdipStatus = Gdiplus::Ok;
  EXPECT_TRUE(canvas.FillRectangleI(red.get(), 0, 0, 20, 20));
  canvas.Release();
  EXPECT_EQ(hook.Codes(), (std::vector<int>{69, 69, 0}));
  EXPECT_EQ(test::BoundsOf(surface.Pixels(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }).right, 0)
      << "nothing drawn";
}

TEST_F(BindingTest, AHookThatAnswersZeroMayMoveTheGeometryBeforeTheCanvasDraws) {
  MakeForm();
  EnableComponentHook();
  hook.answer = 0;
  hook.touch = [](const DrawHookArgs& call) {
    if (call.code == 68) reinterpret_cast<Gdiplus::RectF*>(call.operation[0])->X += 20;
    if (call.code == 66) {
      auto& points = *reinterpret_cast<PointList*>(call.operation[0]);
      for (Gdiplus::PointF& point : points) point.Y += 20;
    }
  };
  DibSurface surface(40, 40);
  test::Brush red(test::NewSolidBrush(kRed));
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
  EXPECT_TRUE(canvas.FillRectangle(red.get(), 0, 0, 10, 10));
  const PointList triangle{{0, 0}, {10, 0}, {0, 10}};
  EXPECT_TRUE(canvas.FillPolygon(red.get(), triangle));
  canvas.Release();
  EXPECT_EQ(triangle[0].Y, 0) << "the caller's list stays as it was";

  const test::PixelBuffer pixels = surface.Pixels();
  auto red_at = [&](int x, int y) { return pixels.RgbAt(x, y) == 0xFF0000u; };
  EXPECT_FALSE(red_at(5, 5));
  EXPECT_TRUE(red_at(25, 5)) << "the rectangle moved right";
  EXPECT_TRUE(red_at(2, 22)) << "the triangle moved down";
}

TEST_F(BindingTest, NoDrawingIsOfferedWithoutAnEnabledHookAndATargetDc) {
  MakeForm();
  DibSurface surface(10, 10);
  test::Image image(10, 10, 0);
  test::TestWindow plain(30, 30, WS_POPUP);
  test::Brush red(test::NewSolidBrush(kRed));
  struct Case {
    const char* what;
    std::function<bool(GdipCanvas&)> bind;
    bool enableHook;
    std::vector<int> codes;  // what the hook gets
  } cases[] = {
      {"hook not enabled",
       [&](GdipCanvas& c) { return c.FromHdc(surface.dc(), nullptr, componentIndex, form.window()); },
       false,
       {}},
      {"no target DC: only the finished notice, which needs none",
       [&](GdipCanvas& c) {
         const bool bound = c.FromHdc(surface.dc(), nullptr, componentIndex, form.window());
         c.SetTarget(nullptr, form.window(), form.registryIndex(), componentIndex);
         return bound;
       },
       true,
       {0}},
      {"DC without a window",
       [&](GdipCanvas& c) { return c.FromHdc(surface.dc(), nullptr, componentIndex); },
       true,
       {}},
      {"bound to an image", [&](GdipCanvas& c) { return c.FromImage(image.get()); }, true, {}},
      {"not a library window",
       [&](GdipCanvas& c) { return c.FromHdc(surface.dc(), nullptr, componentIndex, plain.hwnd()); },
       true,
       {}},
      {"hook mode 1 without a routine",
       [&](GdipCanvas& c) { return c.FromHdc(surface.dc(), nullptr, UserRoutine(), form.window()); },
       true,
       {}},
  };
  for (const Case& c : cases) {
    EnableComponentHook(c.enableHook);
    EnableFormHook(c.enableHook);
    hook.calls.clear();
    GdipCanvas canvas;
    ASSERT_TRUE(c.bind(canvas)) << c.what;
    EXPECT_TRUE(canvas.FillRectangleI(red.get(), 0, 0, 4, 4)) << c.what;
    EXPECT_TRUE(canvas.Release()) << c.what;
    EXPECT_EQ(hook.Codes(), c.codes) << c.what;
  }
  EXPECT_EQ(surface.Pixels().RgbAt(1, 1), 0xFF0000u);
}

TEST_F(BindingTest, TheHookOfTheTargetGetsItsUserValuesAndVisualState) {
  MakeForm();
  DibSurface surface(10, 10);
  ComponentRecord* record = form.entry()->Component(componentIndex);
  record->drawHookInfo = DrawHookInfo{1, 2, 3, 4, "当前位置|最大位置"};
  record->visualState = kVisualPressed;
  form.entry()->drawHookInfo = DrawHookInfo{11, 12, 13, 14, ""};
  EnableComponentHook();
  EnableFormHook();
  test::Pen pen(kRed, 1);

  struct Case {
    const char* what;
    int component;
    std::array<intptr_t, 4> user;
    std::string names;
    intptr_t visualState;
  } cases[] = {
      {"the component", componentIndex, {1, 2, 3, 4}, "当前位置|最大位置", kVisualPressed},
      {"the form itself", 0, {11, 12, 13, 14}, "", 0},
      {"an index past the list: the form's hook, no values", componentIndex + 5, {0, 0, 0, 0}, "", 0},
  };
  std::string seenNames;  // the names live as long as the call
  hook.touch = [&](const DrawHookArgs& call) {
    seenNames = call.names ? reinterpret_cast<const char*>(call.names) : "(none)";
  };
  for (const Case& c : cases) {
    hook.calls.clear();
    GdipCanvas canvas;
    ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, c.component, form.window()));
    canvas.DrawLineI(pen.get(), 0, 0, 5, 5);
    ASSERT_EQ(hook.calls.size(), 1u) << c.what;
    const DrawHookArgs& call = hook.calls[0];
    EXPECT_EQ(call.window, reinterpret_cast<intptr_t>(form.window())) << c.what;
    EXPECT_EQ(call.component, c.component) << c.what;
    EXPECT_EQ(call.graphics, reinterpret_cast<intptr_t>(canvas.GetGraphics())) << c.what;
    EXPECT_EQ(call.dc, reinterpret_cast<intptr_t>(surface.dc())) << c.what;
    EXPECT_EQ(call.user, c.user) << c.what;
    EXPECT_EQ(seenNames, c.names.empty() ? "(none)" : c.names) << c.what;
    EXPECT_EQ(call.code, 57) << c.what;
    EXPECT_EQ(call.visualState, c.visualState) << c.what;
    hook.calls.clear();
    canvas.Release();
  }
}

TEST_F(BindingTest, HookMode1CallsTheCanvasOwnRoutine) {
  MakeForm();
  EnableComponentHook();  // not consulted in hook mode 1
  form.entry()->Component(componentIndex)->visualState = kVisualHot;
  test::HookRecorder own;
  DibSurface surface(10, 10);
  test::Pen pen(kRed, 1);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, own.Routine(), form.window()));
  EXPECT_EQ(canvas.GetHookMode(), 1);
  EXPECT_NE(canvas.GetComponentIndex(), 0);

  canvas.DrawLineI(pen.get(), 0, 0, 5, 5);
  ASSERT_EQ(own.calls.size(), 1u);
  EXPECT_TRUE(hook.calls.empty());
  const DrawHookArgs& call = own.calls[0];
  EXPECT_EQ(call.component, canvas.GetComponentIndex()) << "the routine's own address";
  EXPECT_EQ(reinterpret_cast<const UserRoutine*>(call.component)->target_type(), own.Routine().target_type());
  EXPECT_EQ(call.user, (std::array<intptr_t, 4>{}));
  EXPECT_EQ(call.names, 0);
  EXPECT_EQ(call.visualState, 0);

  // A moved canvas keeps calling the routine its index names.
  GdipCanvas moved(std::move(canvas));
  moved.DrawLineI(pen.get(), 0, 0, 5, 5);
  EXPECT_EQ(own.calls.size(), 2u);
  moved.Release();
  ASSERT_EQ(own.calls.size(), 3u);
  EXPECT_EQ(own.calls[2].code, 0) << "the routine gets the finished notice";
}

TEST_F(BindingTest, TheFinishedNoticeGoesToAComponentsHookOnly) {
  MakeForm();
  EnableComponentHook();
  EnableFormHook();
  DibSurface surface(10, 10);
  GdipCanvas canvas;
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
  const intptr_t graphics = reinterpret_cast<intptr_t>(canvas.GetGraphics());
  EXPECT_TRUE(canvas.Release());
  ASSERT_EQ(hook.calls.size(), 1u);
  const DrawHookArgs& notice = hook.calls[0];
  EXPECT_EQ(notice.window, reinterpret_cast<intptr_t>(form.window()));
  EXPECT_EQ(notice.component, componentIndex);
  EXPECT_EQ(notice.graphics, graphics);
  EXPECT_EQ(notice.dc, reinterpret_cast<intptr_t>(surface.dc()));
  EXPECT_EQ(notice.operation, (std::array<intptr_t, 5>{}));
  EXPECT_EQ(notice.user, (std::array<intptr_t, 4>{}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(notice.names)), "绘画完毕");
  EXPECT_EQ(notice.code, 0);
  EXPECT_EQ(notice.visualState, 0);

  hook.calls.clear();
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, 0, form.window()));
  EXPECT_TRUE(canvas.Release());
  EXPECT_TRUE(hook.calls.empty()) << "a canvas of the form itself sends none";

  EnableComponentHook(false);
  ASSERT_TRUE(canvas.FromHdc(surface.dc(), nullptr, componentIndex, form.window()));
  EXPECT_TRUE(canvas.Release());
  EXPECT_TRUE(hook.calls.empty()) << "a disabled hook gets none";
}

TEST(GeometryRecords, MakeRectLeavesOutSizesAsZeroAndPackPoint16PacksTwoHalves) {
  const Gdiplus::RectF record = MakeRect(1.5f, 2);
  EXPECT_EQ(record.X, 1.5f);
  EXPECT_EQ(record.Y, 2.0f);
  EXPECT_EQ(record.Width, 0.0f);
  EXPECT_EQ(record.Height, 0.0f);
  const Gdiplus::Rect whole = MakeRectI(-3, 4, 5);
  EXPECT_EQ(whole.X, -3);
  EXPECT_EQ(whole.Width, 5);
  EXPECT_EQ(whole.Height, 0);

  EXPECT_EQ(PackPoint16(-1, 2), 0x0002FFFF);
  EXPECT_EQ(static_cast<uint32_t>(PackPoint16(5, -1)), 0xFFFF0005u);
  EXPECT_EQ(PackPoint16(0x12345, 0), 0x2345) << "x keeps its low 16 bits";
}

}  // namespace
