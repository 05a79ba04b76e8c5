#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "../forms/first_show.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/form_composition.h"

namespace {

using test::ControlTest;
using test::TestControl;
using Kind = test::RecordingPresenter::Kind;

// One channel (at the shift) at half alpha, premultiplied, and no other colour.
bool HalfOf(uint32_t pixel, int shift) {
  const int alpha = static_cast<int>(pixel >> 24), channel = static_cast<int>((pixel >> shift) & 0xFF);
  return std::abs(alpha - 128) <= 2 && std::abs(channel - alpha) <= 2 && (pixel & 0xFFFFFFu & ~(0xFFu << shift)) == 0;
}

TEST_F(ControlTest, ARedrawPresentsOnlyTheControlsArea) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.place = {.x = 20, .y = 30, .width = 120, .height = 40}}, RGB(255, 0, 0));
  presenter.calls.clear();
  control->Redraw();
  PresentPendingNow();
  ASSERT_EQ(presenter.calls.size(), 1u);
  EXPECT_EQ(presenter.calls[0].kind, Kind::kLayeredArea);
  const RECT area{20, 30, 140, 70};
  EXPECT_TRUE(EqualRect(&presenter.calls[0].area, &area));
  GdiFlush();
  const test::PixelBuffer composite = test::ReadDibPixels(form->Painting().Composite().Bitmap());
  EXPECT_EQ(composite.At(25, 35), 0xFFFF0000u);

  presenter.calls.clear();
  control->Render();
  EXPECT_TRUE(presenter.calls.empty()) << "a render draws into the surface only";
}

// The surface stays while the size does; what a paint draws again starts transparent.
TEST_F(ControlTest, TheSurfaceIsKeptAndClearedWhereItIsPaintedAgain) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.place = {.x = 20, .y = 30, .width = 120, .height = 40}}, RGB(255, 0, 0));
  const HDC surface = control->SurfaceDc();
  const int live = LiveMemoryDcCount();
  const auto pixels = [&] {
    GdiFlush();
    return test::ReadDibPixels(control->record()->surface.Bitmap());
  };
  control->BackAlpha(128, 0);
  control->Redraw();
  EXPECT_EQ(control->SurfaceDc(), surface);
  EXPECT_EQ(LiveMemoryDcCount(), live);
  EXPECT_TRUE(HalfOf(pixels().At(60, 20), 16)) << std::hex << pixels().At(60, 20) << ": not over the old red";
  control->BackColor(kNoBackColor, 0);
  control->Render();
  EXPECT_EQ(pixels().At(60, 20), 0u);

  // Another size needs another surface; the old one goes.
  control->Width(150);
  EXPECT_EQ(pixels().width, 150);
  EXPECT_EQ(LiveMemoryDcCount(), live);
}

// A whole paint draws straight into the surface's pixels through a bitmap kept with the
// surface: paints and invalidations make no other, and it goes when the surface goes.
TEST_F(ControlTest, AWholePaintDrawsIntoTheSurfacesPixelsThroughABitmapKeptWithIt) {
  ASSERT_TRUE(CreateForm());
  const int before = LivePixelBitmapCount();
  auto control = MakeControl({.place = {.x = 20, .y = 30, .width = 120, .height = 40}}, RGB(255, 0, 0), 128);
  control->Render();
  EXPECT_EQ(LivePixelBitmapCount(), before + 1);
  const auto pixel = [&](int x, int y) {
    GdiFlush();
    return test::ReadDibPixels(control->record()->surface.Bitmap()).At(x, y);
  };
  for (int pass = 0; pass < 2; ++pass) {
    control->Redraw();
    control->Invalidate(RECT{10, 10, 30, 20});
    EXPECT_TRUE(HalfOf(pixel(5, 5), 16)) << std::hex << pixel(5, 5);
    EXPECT_TRUE(HalfOf(pixel(15, 15), 16)) << std::hex << pixel(15, 15);
  }
  EXPECT_EQ(LivePixelBitmapCount(), before + 1) << "kept, not made again";

  control->Width(150);
  EXPECT_EQ(LivePixelBitmapCount(), before + 1) << "the old surface took its bitmap along";
  EXPECT_TRUE(HalfOf(pixel(140, 5), 16)) << std::hex << pixel(140, 5);
  control->Visible(0, ShowRedraw::Render);
  EXPECT_EQ(LivePixelBitmapCount(), before);
  control->Visible(1, ShowRedraw::Render);
  EXPECT_EQ(LivePixelBitmapCount(), before + 1);
  control.reset();
  EXPECT_EQ(LivePixelBitmapCount(), before);
}

// An invalidated rectangle is painted again alone, into the same surface, and only its part
// of the form reaches the screen.
TEST_F(ControlTest, AnInvalidatedRectangleIsPaintedAndPresentedAlone) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.place = {.x = 20, .y = 30, .width = 120, .height = 40}}, RGB(255, 0, 0));
  const HDC surface = control->SurfaceDc();
  const int live = LiveMemoryDcCount();
  control->BackColor(RGB(0, 0, 255), 0);
  control->BackAlpha(128, 0);
  presenter.calls.clear();
  control->paints = 0;
  control->Invalidate(RECT{10, 5, 30, 25});
  PresentPendingNow();
  EXPECT_EQ(control->paints, 1);
  ASSERT_EQ(presenter.calls.size(), 1u);
  EXPECT_EQ(presenter.calls[0].kind, Kind::kLayeredArea);
  const RECT shown{30, 35, 50, 55};
  EXPECT_TRUE(EqualRect(&presenter.calls[0].area, &shown));
  EXPECT_EQ(control->SurfaceDc(), surface);
  EXPECT_EQ(LiveMemoryDcCount(), live);

  GdiFlush();
  const test::PixelBuffer own = test::ReadDibPixels(control->record()->surface.Bitmap());
  EXPECT_TRUE(HalfOf(own.At(10, 5), 0)) << std::hex << own.At(10, 5) << ": half blue alone inside";
  EXPECT_TRUE(HalfOf(own.At(29, 24), 0)) << std::hex << own.At(29, 24);
  for (const POINT outside : {POINT{9, 5}, POINT{30, 5}, POINT{10, 4}, POINT{10, 25}, POINT{100, 30}})
    EXPECT_EQ(own.At(outside.x, outside.y), 0xFFFF0000u) << outside.x << ", " << outside.y;
  const test::PixelBuffer composite = test::ReadDibPixels(form->Painting().Composite().Bitmap());
  EXPECT_EQ(composite.At(20 + 5, 30 + 5), 0xFFFF0000u);
  EXPECT_NE(composite.At(20 + 15, 30 + 10), 0xFFFF0000u) << "the form's picture has the new part";

  // Cut to the control; wholly outside it nothing is painted or shown.
  presenter.calls.clear();
  control->Invalidate(RECT{100, 30, 200, 90});
  PresentPendingNow();
  ASSERT_EQ(presenter.calls.size(), 1u);
  const RECT cut{120, 60, 140, 70};
  EXPECT_TRUE(EqualRect(&presenter.calls[0].area, &cut));
  control->paints = 0;
  control->Invalidate(RECT{120, 0, 200, 10});
  PresentPendingNow();
  EXPECT_EQ(control->paints, 0);
  EXPECT_EQ(presenter.calls.size(), 1u);

  // A full redraw after it paints and shows the whole control again.
  control->Redraw();
  PresentPendingNow();
  ASSERT_EQ(presenter.calls.size(), 2u);
  const RECT whole{20, 30, 140, 70};
  EXPECT_TRUE(EqualRect(&presenter.calls[1].area, &whole));
}

TEST_F(ControlTest, AHiddenControlPresentsOnceOnRedrawAndKeepsNoSurface) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.place = {.x = 10, .y = 10, .width = 50, .height = 20}});
  control->Visible(0, ShowRedraw::Render);
  const int live = LiveMemoryDcCount();
  presenter.calls.clear();
  control->paints = 0;
  control->Render();
  EXPECT_TRUE(presenter.calls.empty());
  control->Redraw();
  PresentPendingNow();
  EXPECT_EQ(presenter.calls.size(), 1u);
  EXPECT_EQ(control->paints, 0);
  EXPECT_EQ(control->SurfaceDc(), nullptr);
  EXPECT_EQ(LiveMemoryDcCount(), live);
}

TEST_F(ControlTest, NothingIsPresentedBeforeTheFirstShowNorInsideAnotherPresent) {
  ASSERT_TRUE(CreateFormNeverShown());
  auto a = MakeControl({.place = {.x = 10, .y = 10, .width = 50, .height = 20}});
  auto b = MakeControl({.place = {.x = 80, .y = 10, .width = 50, .height = 20}});
  a->Redraw();
  PresentPendingNow();
  EXPECT_TRUE(presenter.calls.empty());
  EXPECT_EQ(a->paints, 0) << "nor draws: its form's first show does";

  ASSERT_TRUE(test::ShowUntilFirstPaint(*form));
  presenter.calls.clear();
  presenter.onCall = [&](const test::RecordingPresenter::Call&) { b->Redraw(); };
  a->Redraw();
  PresentPendingNow();
  presenter.onCall = nullptr;
  EXPECT_EQ(presenter.calls.size(), 1u) << "the nested present is dropped";
  a->Redraw();
  PresentPendingNow();
  EXPECT_EQ(presenter.calls.size(), 2u) << "and the window presents again afterwards";
}

// The controls of a form being built hidden draw nothing, however often they change; the
// form's first show draws each of them once.
TEST_F(ControlTest, AFormNotShownYetDrawsNoControlAndItsFirstShowDrawsEachOnce) {
  ASSERT_TRUE(CreateFormNeverShown());
  auto control = MakeControl({.place = {.x = 20, .y = 30, .width = 120, .height = 40}}, RGB(255, 0, 0));
  control->BackAlpha(255, 0);
  control->BackColor(RGB(0, 0, 255), 0);
  control->Redraw();
  PresentPendingNow();
  EXPECT_EQ(control->paints, 0);
  EXPECT_EQ(control->SurfaceDc(), nullptr);
  EXPECT_TRUE(presenter.calls.empty());

  ShowWindow(window, SW_SHOWNA);
  test::PumpMessagesFor(100);
  PresentPendingNow();
  EXPECT_EQ(control->paints, 1);
  EXPECT_FALSE(presenter.Of(Kind::kLayered).empty());
  GdiFlush();
  const test::PixelBuffer composite = test::ReadDibPixels(form->Painting().Composite().Bitmap());
  EXPECT_EQ(composite.At(25, 35), 0xFF0000FFu) << std::hex << composite.At(25, 35) << ": the last colour set";
}

TEST_F(ControlTest, AGlowWidensThePresentedAreaOfAPlainWindow) {
  ASSERT_TRUE(CreateForm(false));
  auto control = MakeControl({.place = {.x = 20, .y = 10, .width = 40, .height = 20}});
  control->record()->glow.size = 3;
  presenter.calls.clear();
  control->Present();
  PresentPendingNow();
  ASSERT_EQ(presenter.calls.size(), 1u);
  EXPECT_EQ(presenter.calls[0].kind, Kind::kCopyArea);
  const RECT widened{20, 10, 66, 36};
  EXPECT_TRUE(EqualRect(&presenter.calls[0].area, &widened));
}

TEST_F(ControlTest, SnapshotsThroughPaintAndOfTheComposedArea) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.place = {.x = 10, .y = 10, .width = 100, .height = 40}}, RGB(0, 0, 255));
  const int paintsBefore = control->paints;
  const ByteSet painted = control->Snapshot({}, std::nullopt, std::nullopt, true);
  const test::PixelBuffer own = test::DecodeImage(painted);
  ASSERT_EQ(own.width, 100);
  ASSERT_EQ(own.height, 40);
  EXPECT_EQ(own.At(50, 20), 0xFF0000FFu);
  EXPECT_EQ(control->paints, paintsBefore + 1);
  EXPECT_FALSE(control->CaptureRequested());
  EXPECT_NE(control->SurfaceDc(), nullptr) << "the surface keeps what the form shows";

  const test::PixelBuffer scaled = test::DecodeImage(control->Snapshot({}, 50, 20));
  ASSERT_EQ(scaled.width, 50);
  ASSERT_EQ(scaled.height, 20);
  EXPECT_EQ(scaled.At(25, 10), 0xFF0000FFu);

  control->Visible(0);
  EXPECT_TRUE(control->Snapshot({}, std::nullopt, std::nullopt, true).empty());
  EXPECT_FALSE(control->CaptureRequested()) << "no request is left behind";
  control->Visible(1);
  EXPECT_NE(control->SurfaceDc(), nullptr) << "the next paint draws as usual";
}

TEST_F(ControlTest, PutSurfaceMergesTheCallersPictureAndPresents) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({.place = {.x = 0, .y = 0, .width = 4, .height = 4}}, RGB(255, 0, 0));
  auto pictureOf = [](uint32_t argb) {
    MemoryDc picture = CreateMemoryDc(RECT{0, 0, 4, 4});
    GdiFlush();
    for (int i = 0; i < 16; ++i) picture.Bits()[i] = argb;
    return picture;
  };
  auto surfacePixel = [&] {
    GdiFlush();
    return test::ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(control->SurfaceDc(), OBJ_BITMAP))).At(1, 1);
  };
  using Merge = UiControl::SurfaceMerge;
  struct Case {
    Merge mode;
    uint32_t given;
    uint32_t expected;
    bool released;
  };
  const Case cases[] = {
      {Merge::Copy, 0x80008000u, 0x80008000u, true},
      {Merge::PictureOver, 0xFF0000FFu, 0xFF0000FFu, true},  // an opaque picture
      {Merge::SurfaceOver, 0xFF00FF00u, 0xFFFF0000u, true},  // the opaque surface
      {static_cast<Merge>(5), 0xFF00FF00u, 0xFFFF0000u, false},  // neither used nor released
  };
  for (const Case& c : cases) {
    control->Render();
    MemoryDc given = pictureOf(c.given);
    presenter.calls.clear();
    EXPECT_TRUE(control->PutSurface(&given, c.mode));
    PresentPendingNow();
    EXPECT_EQ(surfacePixel(), c.expected) << static_cast<int>(c.mode);
    EXPECT_EQ(!given, c.released) << static_cast<int>(c.mode);
    EXPECT_EQ(presenter.calls.size(), 1u) << static_cast<int>(c.mode);
  }
  presenter.calls.clear();
  EXPECT_TRUE(control->PutSurface(nullptr, Merge::Copy));
  PresentPendingNow();
  EXPECT_EQ(presenter.calls.size(), 1u) << "only presents";
}

TEST_F(ControlTest, VisibleChildrenAreClippedOutOfAPaintInTheControlsOwnCoordinates) {
  ASSERT_TRUE(CreateForm());
  auto parent = MakeControl({.place = {.x = 20, .y = 20, .width = 100, .height = 60}});
  auto shown = MakeControl({.place = {.parent = parent->index(), .x = 10, .y = 10, .width = 20, .height = 20}});
  auto hidden = MakeControl({.place = {.parent = parent->index(), .x = 50, .y = 10, .width = 20, .height = 20},
                             .visible = false});
  MemoryDc picture = parent->CreateSurfaceDc();
  ASSERT_TRUE(picture);
  parent->ExcludeChildrenFromDc(picture.Dc());
  const RECT whole{0, 0, 100, 60};
  FillRect(picture.Dc(), &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  GdiFlush();
  const test::PixelBuffer pixels = test::ReadDibPixels(picture.Bitmap());
  EXPECT_EQ(pixels.RgbAt(15, 15), 0u) << "the visible child's place";
  EXPECT_EQ(pixels.RgbAt(55, 15), 0xFFFFFFu) << "a hidden child covers nothing";
  EXPECT_EQ(pixels.RgbAt(5, 5), 0xFFFFFFu);
  EXPECT_EQ(pixels.RgbAt(35, 35), 0xFFFFFFu);
}

TEST_F(ControlTest, WidthAndHeightRepaintTheFormOrAskTheParent) {
  ASSERT_TRUE(CreateForm());
  auto parent = MakeControl({.place = {.width = 200, .height = 100}});
  auto child = MakeControl({.place = {.parent = parent->index(), .width = 20, .height = 20}});
  PresentPendingNow();
  presenter.calls.clear();
  child->Width(30);
  EXPECT_EQ(child->record()->FormRect().right, 30);
  PresentPendingNow();
  const std::vector<test::RecordingPresenter::Call> parentPresents = presenter.Of(Kind::kLayeredArea);
  ASSERT_EQ(parentPresents.size(), 1u);
  const RECT parentArea{0, 0, 200, 100};
  EXPECT_TRUE(EqualRect(&parentPresents[0].area, &parentArea)) << "the parent presents its whole area";

  presenter.calls.clear();
  parent->Height(120);
  EXPECT_EQ(parent->record()->FormRect().bottom, 120);
  EXPECT_EQ(presenter.Count(Kind::kLayered), 1u) << "the form shows its whole picture";
  presenter.calls.clear();
  child->Height(25, 0);
  PresentPendingNow();
  EXPECT_TRUE(presenter.calls.empty()) << "without a redraw the parent is not asked";
}

}  // namespace
