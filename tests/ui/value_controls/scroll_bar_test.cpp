#include "ui/value_controls/scroll_bar.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "ui/controls/control_fixture.h"
#include "support/pixels.h"
#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/image_samples.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_painting.h"

static bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using test::ControlTest;
using test::PixelBuffer;

constexpr COLORREF kBase = RGB(0, 120, 215);
// Where the bars stand on the form, in its client coordinates.
constexpr int kBarX = 100, kBarY = 20;

class ScrollBarTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The arrows the library's start-up loads.
    ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
    ScrollArrowImage = LoadBuiltinResource(IDR_SCROLL_ARROW_IMAGE);
  }

  // A form the pointer is not over: scroll bars live in the top layer.
  HWND CreateBarForm(int width = 300, int height = 200) {
    HWND made = CreateForm(true, width, height);
    MoveFormAwayFromPointer();
    return made;
  }

  std::unique_ptr<ScrollBar> MakeBar(ScrollBarCreateOptions options = {}) {
    if (options.place.x == 0 && options.place.y == 0) options.place.x = kBarX, options.place.y = kBarY;
    if (options.baseColor == 0) options.baseColor = kBase;
    auto bar = std::make_unique<ScrollBar>();
    bar->Create(window, options);
    bar->SetPositionChangedHandler([this](const EventArgs& args) -> intptr_t {
      events.push_back(args.Items());
      return 1;
    });
    return bar;
  }

  // A mouse message to the form at a point of the bar's own coordinates.
  intptr_t Mouse(UINT message, const ScrollBar& bar, int x, int y, WPARAM keys = 0) {
    return SendMessageW(window, message, keys, MAKELPARAM(bar.GetHostX() + x, bar.GetHostY() + y));
  }

  PixelBuffer Surface(const ScrollBar& bar) {
    GdiFlush();
    return test::ReadDibPixels(entry()->Component(bar.GetComponentIndex())->surface.Bitmap());
  }

  static bool Empty(const PixelBuffer& pixels) {
    return std::all_of(pixels.pixels.begin(), pixels.pixels.end(), [](uint32_t p) { return (p >> 24) == 0; });
  }

  static void RunFades(ScrollBar& bar) {
    for (int tick = 0; tick < 20 && bar.FadeTimerId() != 0; ++tick)
      bar.OnFadeTimer(nullptr, WM_TIMER, bar.FadeTimerId(), 0);
    EXPECT_EQ(bar.FadeTimerId(), 0u);
  }

  static void Tick(ScrollBar& bar, UINT_PTR id) { bar.OnTimer(nullptr, WM_TIMER, id, 0); }

  std::vector<intptr_t> Event(const ScrollBar& bar, int position) const {
    return {reinterpret_cast<intptr_t>(window), bar.GetComponentIndex(), position};
  }

  std::vector<std::vector<intptr_t>> events;
};

TEST_F(ScrollBarTest, CreationRefusesForeignWindowsAndPutsTheBarInTheTopLayer) {
  ASSERT_TRUE(CreateBarForm());
  ScrollBar stray;
  EXPECT_EQ(stray.Create(GetDesktopWindow()), 0);
  EXPECT_EQ(stray.GetMaximum(), 100) << "nothing set on failure";

  auto bar = MakeBar({.arrowLength = -4});
  const int index = bar->GetComponentIndex();
  ASSERT_GE(index, 1);
  EXPECT_EQ(GetComponentKind(window, index), kKindScrollBar);
  EXPECT_EQ(bar->TopLayer(false, false), 1);
  EXPECT_EQ(bar->GetArrowLength(), 0) << "a negative arrow length counts as none";
  EXPECT_EQ(bar->Width(), 14);
  EXPECT_EQ(bar->Height(), 100);
  EXPECT_EQ(bar->GetWheelStep(), 1);
  EXPECT_EQ(bar->HotPart(), kScrollPartNone);
  EXPECT_EQ(bar->Create(window, {.place = {.width = 40}}), index) << "created once";
  EXPECT_EQ(bar->Width(), 14);
}

// Size, arrow length, thumb length, range and position give the part rectangles.
TEST_F(ScrollBarTest, GeometryTable) {
  ASSERT_TRUE(CreateBarForm(300, 300));
  struct Case {
    int width, height, arrow, thumbLength, minimum, maximum, position;
    RECT track, first, second, thumb;
  };
  const Case cases[] = {
      // The defaults: the thumb stands one pixel below the first arrow.
      {14, 100, 15, 30, 1, 100, 1, {0, 0, 14, 100}, {0, 0, 14, 15}, {0, 84, 14, 99}, {1, 16, 13, 46}},
      {14, 100, 15, 30, 1, 100, 50, {0, 0, 14, 100}, {0, 0, 14, 15}, {0, 84, 14, 99}, {1, 33, 13, 63}},
      {14, 100, 15, 30, 1, 100, 100, {0, 0, 14, 100}, {0, 0, 14, 15}, {0, 84, 14, 99}, {1, 54, 13, 84}},
      // Without arrows; the position counts from the minimum, so that a range from 0 too
      // puts its maximum at the bottom.
      {14, 100, 0, 30, 1, 11, 6, {0, 0, 14, 100}, {0, 0, 14, 0}, {0, 99, 14, 99}, {1, 34, 13, 64}},
      {20, 200, 20, 50, 0, 10, 10, {0, 0, 20, 200}, {0, 0, 20, 20}, {0, 179, 20, 199}, {1, 129, 19, 179}},
      {20, 200, 20, 50, 0, 10, 5, {0, 0, 20, 200}, {0, 0, 20, 20}, {0, 179, 20, 199}, {1, 74, 19, 124}},
      // An empty range has no ratio: the thumb stands at its top.
      {14, 100, 15, 30, 5, 5, 5, {0, 0, 14, 100}, {0, 0, 14, 15}, {0, 84, 14, 99}, {1, 16, 13, 46}},
      // No free length, and no size at all: nothing divides by zero.
      {14, 60, 15, 30, 1, 100, 70, {0, 0, 14, 60}, {0, 0, 14, 15}, {0, 44, 14, 59}, {1, 16, 13, 46}},
      {0, 0, 15, 30, 1, 100, 70, {0, 0, 0, 0}, {0, 0, 0, 15}, {0, -16, 0, -1}, {1, 16, -1, 46}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " arrow " << c.arrow << " position "
                                    << c.position);
    auto bar = MakeBar({.place = {.width = c.width, .height = c.height}, .minimum = c.minimum, .maximum = c.maximum,
                        .position = c.position, .arrowLength = c.arrow});
    bar->SetThumbLength(c.thumbLength);
    bar->LayoutThumb();
    const std::array<RECT, 4> parts = bar->GetPartRects();
    EXPECT_EQ(parts[0], c.track);
    EXPECT_EQ(parts[1], c.first);
    EXPECT_EQ(parts[2], c.second);
    EXPECT_EQ(parts[3], c.thumb);
  }

  // The position is clamped into the range; the thumb follows.
  auto bar = MakeBar({.minimum = 1, .maximum = 3});
  EXPECT_EQ(bar->Position(5), 3);
  EXPECT_EQ(bar->Position(0), 1);
  EXPECT_EQ(bar->Position(2), 2);
  EXPECT_EQ(bar->GetPartRects()[3].top, 15 + 20 - 1) << "half of the free length of 40 below the arrow";
  EXPECT_TRUE(events.empty()) << "setting the position raises nothing";

  // A new height lays the parts out again.
  bar->SetTrackLength(150);
  EXPECT_EQ(bar->Height(), 150);
  EXPECT_EQ(bar->GetPartRects()[2], (RECT{0, 134, 14, 149}));

  // A short thumb is lengthened when it is drawn.
  bar->SetThumbLength(4);
  EXPECT_EQ(bar->GetThumbLength(), 4);
  bar->Redraw();
  EXPECT_EQ(bar->GetThumbLength(), 10);
}

TEST_F(ScrollBarTest, HitTestTriesThumbArrowsThenTrackWithEdgesIncluded) {
  ASSERT_TRUE(CreateBarForm());
  auto bar = MakeBar();
  struct Case {
    int x, y, part;
  };
  for (const Case c : {Case{5, 0, kScrollPartFirstArrow}, Case{14, 15, kScrollPartFirstArrow},
                       Case{5, 16, kScrollPartThumb}, Case{13, 46, kScrollPartThumb}, Case{1, 30, kScrollPartThumb},
                       Case{0, 30, kScrollPartTrack}, Case{5, 60, kScrollPartTrack},
                       Case{5, 84, kScrollPartSecondArrow}, Case{5, 99, kScrollPartSecondArrow},
                       Case{5, 100, kScrollPartTrack}, Case{15, 50, kScrollPartNone}, Case{-1, 50, kScrollPartNone}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(bar->HitTestAt(c.x, c.y), c.part);
    EXPECT_EQ(bar->HitTest(kBarX + c.x, kBarY + c.y), c.part) << "host coordinates";
  }
  // Without arrows their empty rectangles catch nothing.
  auto bare = MakeBar({.place = {.x = 150}, .arrowLength = 0});
  EXPECT_EQ(bare->HitTestAt(5, 0), kScrollPartTrack);
  EXPECT_EQ(bare->HitTestAt(5, 99), kScrollPartTrack);
}

// Each step kind from a starting position: the result, the new position and the event.
TEST_F(ScrollBarTest, ScrollResultsEventsAndSuppression) {
  ASSERT_TRUE(CreateBarForm());
  struct Case {
    int start;
    intptr_t value;
    std::optional<int> kind;
    int wheelStep;
    bool suppress;
    int result, position;
    bool fires;
  };
  auto bar = MakeBar();
  const auto hostPoint = [&](int x, int y) -> intptr_t { return MAKELPARAM(kBarX + x, kBarY + y); };
  const Case cases[] = {
      // The arrows fire also when the position stays.
      {1, 0, kScrollLineBack, 1, false, 1, 1, true},
      {50, 0, kScrollLineOn, 1, false, 1, 51, true},
      {100, 0, kScrollLineOn, 1, false, 0, 100, true},
      // Pages: value 0 back, anything else on, held in the range.
      {95, 1, kScrollPage, 1, false, 0, 100, true},
      {5, 0, kScrollPage, 1, false, 1, 1, true},
      {50, 7, kScrollPage, 1, false, 1, 60, true},
      // The wheel, with a step of its own.
      {50, 0, kScrollWheel, 1, false, 1, 49, true},
      {50, 1, kScrollWheel, 1, false, 1, 51, true},
      {98, 1, kScrollWheel, 7, false, 0, 100, true},
      {3, 0, kScrollWheel, 7, false, 1, 1, true},
      // No kind: none given fires nothing.
      {50, 0, kScrollNone, 1, false, 1, 50, false},
      // Without a kind the part under the host point decides.
      {50, hostPoint(5, 90), std::nullopt, 1, false, 1, 51, true},
      {50, hostPoint(5, 5), std::nullopt, 1, false, 1, 49, true},
      {50, hostPoint(40, 5), std::nullopt, 1, false, 1, 50, false},
      // A suppressed step moves without its event.
      {50, 0, kScrollLineOn, 1, true, 1, 51, false},
      {50, 1, kScrollWheel, 1, true, 1, 51, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " value " << c.value << " kind " << c.kind.value_or(-1));
    bar->WheelStep(c.wheelStep);
    bar->Position(c.start, false);
    bar->SuppressEvents(c.suppress);
    events.clear();
    EXPECT_EQ(bar->Scroll(c.value, c.kind), c.result);
    EXPECT_EQ(bar->Position(), c.position);
    if (c.fires) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0], Event(*bar, c.position));
    } else {
      EXPECT_TRUE(events.empty());
    }
    // A step clears the flag whether it swallowed the event or not.
    EXPECT_FALSE(bar->SuppressEvents());
  }

  // The flag given with a position is kept for the next step, which it swallows once.
  events.clear();
  EXPECT_EQ(bar->Position(30, true, true), 30);
  EXPECT_TRUE(bar->SuppressEvents());
  bar->Scroll(0, kScrollLineOn);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(bar->SuppressEvents());
  bar->Scroll(0, kScrollLineOn);
  EXPECT_EQ(events, (std::vector<std::vector<intptr_t>>{Event(*bar, 32)}));
}

// The wheel reaches the bar through the form: up steps back, down and a delta of 0 step on.
TEST_F(ScrollBarTest, WheelThroughTheForm) {
  ASSERT_TRUE(CreateBarForm());
  auto bar = MakeBar({.position = 50});
  Mouse(WM_MOUSEMOVE, *bar, 5, 60);
  struct Case {
    short delta;
    int position;
  };
  for (const Case c : {Case{WHEEL_DELTA, 49}, Case{-WHEEL_DELTA, 50}, Case{0, 51}}) {
    events.clear();
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta), MAKELPARAM(kBarX + 5, kBarY + 60));
    EXPECT_EQ(bar->Position(), c.position) << c.delta;
    EXPECT_EQ(events, (std::vector<std::vector<intptr_t>>{Event(*bar, c.position)}));
  }
}

// A press on the thumb drags it: the thumb follows the pointer, the position follows the
// thumb, and a step that leaves the position raises nothing.
TEST_F(ScrollBarTest, ThumbDragFollowsThePointer) {
  ASSERT_TRUE(CreateBarForm(300, 300));
  auto bar = MakeBar();
  std::vector<std::vector<intptr_t>> releases;
  bar->SetMouseUpHandler([&](const EventArgs& args) -> intptr_t {
    releases.push_back(args.Items());
    return 1;
  });
  Mouse(WM_MOUSEMOVE, *bar, 6, 20);
  EXPECT_EQ(bar->HotPart(), kScrollPartThumb);
  Mouse(WM_LBUTTONDOWN, *bar, 6, 20, MK_LBUTTON);
  EXPECT_EQ(bar->PressedKind(), kScrollThumbDrag);
  EXPECT_EQ(bar->GrabY(), 20);
  EXPECT_EQ(HostOf(window)->MouseHolder(), bar->GetComponentIndex());
  EXPECT_TRUE(events.empty()) << "the press itself moves nothing";

  // Free length 40 for 99 steps: the position the layout puts at the thumb's new top.
  Mouse(WM_MOUSEMOVE, *bar, 6, 30, MK_LBUTTON);
  EXPECT_FLOAT_EQ(bar->ThumbRect().Y, 26);
  EXPECT_EQ(bar->Position(), 31);
  EXPECT_EQ(events, (std::vector<std::vector<intptr_t>>{Event(*bar, 31)}));
  EXPECT_TRUE(bar->DragMark());

  events.clear();
  EXPECT_EQ(bar->Scroll(MAKELPARAM(kBarX + 6, kBarY + 30), kScrollThumbDrag), 0);
  EXPECT_TRUE(events.empty()) << "unchanged position";

  // Held where the layout puts the ends, also with the pointer far outside the form.
  Mouse(WM_MOUSEMOVE, *bar, 6, 400, MK_LBUTTON);
  EXPECT_FLOAT_EQ(bar->ThumbRect().Y, 54);
  EXPECT_EQ(bar->Position(), 100);
  Mouse(WM_MOUSEMOVE, *bar, 6, -200, MK_LBUTTON);
  EXPECT_FLOAT_EQ(bar->ThumbRect().Y, 16);
  EXPECT_EQ(bar->Position(), 1);
  EXPECT_EQ(events.size(), 2u);

  Mouse(WM_LBUTTONUP, *bar, 6, -200);
  EXPECT_EQ(releases, (std::vector<std::vector<intptr_t>>{{reinterpret_cast<intptr_t>(window), bar->GetComponentIndex()}}));
  EXPECT_EQ(HostOf(window)->MouseHolder(), 0);
  EXPECT_EQ(bar->PressedKind(), kScrollNone);
  EXPECT_FALSE(bar->ButtonDown());

  // Without free length a drag step has no ratio: it gives the minimum.
  auto tight = MakeBar({.place = {.x = 200, .height = 60}, .position = 50});
  tight->BeginThumbDrag(MAKELPARAM(200, kBarY + 20));
  events.clear();
  EXPECT_EQ(tight->Scroll(MAKELPARAM(200, kBarY + 25), kScrollThumbDrag), 1);
  EXPECT_EQ(tight->Position(), 1);
  EXPECT_EQ(events.size(), 1u);
}

// A drag to a thumb place and the layout of the position it gives agree, for ranges from 0
// and from 1, with more positions than pixels and fewer: the drag takes the position the
// layout puts nearest the thumb, and only stops the thumb where the layout can put one.
TEST_F(ScrollBarTest, ThumbDragAndLayoutAgree) {
  ASSERT_TRUE(CreateBarForm(300, 300));
  struct Case {
    int minimum, maximum;
  };
  // The default bar: a free length of 40 between the arrows and the thumb.
  for (const Case c : {Case{1, 100}, Case{0, 100}, Case{0, 10}, Case{1, 10}, Case{0, 40}, Case{-3, 250}}) {
    SCOPED_TRACE(testing::Message() << c.minimum << " to " << c.maximum);
    auto bar = MakeBar({.minimum = c.minimum, .maximum = c.maximum, .position = c.minimum});
    const auto topOf = [&](int position) {
      bar->Position(position, false);
      return static_cast<int>(bar->ThumbRect().Y);
    };
    // Drags the thumb from the top to the place and answers the position it gives.
    const auto dragTo = [&](int top) {
      const int from = topOf(c.minimum);
      bar->BeginThumbDrag(MAKELPARAM(kBarX + 6, kBarY + from));
      bar->Scroll(MAKELPARAM(kBarX + 6, kBarY + top), kScrollThumbDrag);
      return bar->Position();
    };
    std::vector<int> tops;
    for (int p = c.minimum; p <= c.maximum; ++p) tops.push_back(topOf(p));
    EXPECT_EQ(tops.front(), 16) << "the first position right below the arrow";
    EXPECT_EQ(tops.back(), 54) << "the last one on the second arrow";
    for (int p = c.minimum; p <= c.maximum; ++p) {
      const int top = tops[static_cast<size_t>(p - c.minimum)];
      const int reached = dragTo(top);
      EXPECT_EQ(topOf(reached), top) << "position " << p;
      // Positions that share a place are told apart by no drag: the first of them is taken.
      const auto first = std::find(tops.begin(), tops.end(), top) - tops.begin() + c.minimum;
      EXPECT_EQ(reached, first) << "position " << p;
    }
    // Every place a drag can reach: the thumb stands where the layout of its position puts
    // it, or between two neighbouring places, at most half their distance off.
    for (int top = 10; top <= 70; ++top) {
      const int reached = dragTo(top);
      const int held = static_cast<int>(bar->ThumbRect().Y);
      EXPECT_EQ(held, std::clamp(top, 16, 54)) << "the thumb follows the pointer inside its travel";
      const int laid = topOf(reached);
      const auto above = std::upper_bound(tops.begin(), tops.end(), held);
      const int next = above == tops.end() ? tops.back() : *above;
      const int previous = above == tops.begin() ? tops.front() : *(above - 1);
      EXPECT_LE(std::abs(laid - held), std::max(1, (next - previous) / 2)) << "dragged to " << top;
    }
  }
}

// A held arrow or track steps at the press, 150 ms later and every 10 ms after; the ticks are
// injected. Leaving, releasing, hiding, disabling and destroying stop the repeat.
TEST_F(ScrollBarTest, HeldArrowsAndTrackRepeatUntilReleaseOrTheMouseGoesElsewhere) {
  ASSERT_TRUE(CreateBarForm());
  auto bar = MakeBar();
  Mouse(WM_MOUSEMOVE, *bar, 5, 90);
  Mouse(WM_LBUTTONDOWN, *bar, 5, 90, MK_LBUTTON);
  EXPECT_EQ(bar->PressedKind(), kScrollLineOn);
  EXPECT_EQ(bar->Position(), 2) << "a step at the press";
  const UINT_PTR first = bar->RepeatTimerId();
  ASSERT_NE(first, 0u);
  EXPECT_EQ(bar->RepeatInterval(), ScrollBar::kFirstRepeatDelay);

  Tick(*bar, first);
  EXPECT_EQ(bar->Position(), 3);
  const UINT_PTR second = bar->RepeatTimerId();
  ASSERT_NE(second, 0u);
  EXPECT_EQ(bar->RepeatInterval(), ScrollBar::kRepeatInterval);
  Tick(*bar, first);
  EXPECT_EQ(bar->Position(), 3) << "a stopped timer's late tick does nothing";
  for (int n = 0; n < 3; ++n) Tick(*bar, bar->RepeatTimerId());
  EXPECT_EQ(bar->Position(), 6);
  EXPECT_EQ(bar->RepeatInterval(), ScrollBar::kRepeatInterval);
  EXPECT_EQ(events.size(), 5u);

  Mouse(WM_LBUTTONUP, *bar, 5, 90);
  EXPECT_EQ(bar->RepeatTimerId(), 0u);
  EXPECT_EQ(bar->RepeatInterval(), 0);
  const UINT_PTR last = second;
  Tick(*bar, last);
  EXPECT_EQ(bar->Position(), 6) << "none after the release";

  // The track pages toward the pointer's side of the thumb, and past the pointer.
  bar->Position(1);
  Mouse(WM_MOUSEMOVE, *bar, 5, 70);
  Mouse(WM_LBUTTONDOWN, *bar, 5, 70, MK_LBUTTON);
  EXPECT_EQ(bar->PressedKind(), kScrollPage);
  EXPECT_EQ(bar->Position(), 11);
  for (int n = 0; n < 4; ++n) Tick(*bar, bar->RepeatTimerId());
  EXPECT_EQ(bar->Position(), 51);

  // The pressed bar holds the mouse: a leave of the form does not end the repeat, the mouse
  // taken away does.
  const UINT_PTR held = bar->RepeatTimerId();
  ASSERT_EQ(GetCapture(), window);
  SendMessageW(window, WM_MOUSELEAVE, 0, 0);
  EXPECT_NE(bar->RepeatTimerId(), 0u);
  EXPECT_TRUE(bar->ButtonDown());
  ReleaseCapture();
  EXPECT_EQ(bar->RepeatTimerId(), 0u);
  EXPECT_FALSE(bar->ButtonDown());
  Tick(*bar, held);
  EXPECT_EQ(bar->Position(), 51) << "none after the mouse went elsewhere";

  // The first arrow, then hiding; then disabling.
  for (const int how : {0, 1}) {
    SCOPED_TRACE(how == 0 ? "hidden" : "disabled");
    bar->Visible(1);
    bar->Disabled(0);
    Mouse(WM_MOUSEMOVE, *bar, 5, 5);
    Mouse(WM_LBUTTONDOWN, *bar, 5, 5, MK_LBUTTON);
    EXPECT_EQ(bar->PressedKind(), kScrollLineBack);
    const UINT_PTR running = bar->RepeatTimerId();
    ASSERT_NE(running, 0u);
    const int at = bar->Position();
    if (how == 0) bar->Visible(0);
    else bar->Disabled(1);
    EXPECT_EQ(bar->RepeatTimerId(), 0u);
    EXPECT_EQ(HostOf(window)->MouseHolder(), 0);
    Tick(*bar, running);
    EXPECT_EQ(bar->Position(), at);
    Mouse(WM_LBUTTONUP, *bar, 5, 5);
  }

  // The timer goes with the control and with the object.
  bar->Visible(1);
  bar->Disabled(0);
  Mouse(WM_MOUSEMOVE, *bar, 5, 90);
  Mouse(WM_LBUTTONDOWN, *bar, 5, 90, MK_LBUTTON);
  ASSERT_NE(bar->RepeatTimerId(), 0u);
  bar->CloseComponent();
  EXPECT_EQ(bar->RepeatTimerId(), 0u);
  auto other = MakeBar({.place = {.x = 150}});
  Mouse(WM_MOUSEMOVE, *other, 5, 90);
  Mouse(WM_LBUTTONDOWN, *other, 5, 90, MK_LBUTTON);
  const UINT_PTR orphan = other->RepeatTimerId();
  ASSERT_NE(orphan, 0u);
  other.reset();
  ControlTimerProc(nullptr, WM_TIMER, orphan, 0);  // a tick queued before the object went
}

// A destroyed bar created again is a new bar; its look until then, the mouse-up routine,
// the suppress flag and the extra value stay with the object.
TEST_F(ScrollBarTest, ADestroyedBarComesBackAsNew) {
  ASSERT_TRUE(CreateBarForm(300, 300));
  auto fresh = MakeBar({.place = {.x = 200}});
  fresh->SetPositionChangedHandler(nullptr);

  auto bar = MakeBar({.minimum = 0, .maximum = 7, .position = 5, .fadeMode = true, .style = kScrollBarSquare,
                      .arrowLength = 12});
  StatePainter thumbPainter, none;
  ASSERT_TRUE(thumbPainter.SetNineGridMode(test::MakeSolidPng(8, 20, 0xFF00FF00)));
  bar->SetPartPainters(none, thumbPainter, none, none);
  bar->SetThumbLength(50);
  bar->SetRange(std::nullopt, std::nullopt, 3, 4, std::nullopt, 5);
  bar->SetExtraValue(7);
  int releases = 0;
  bar->SetMouseUpHandler([&](const EventArgs&) -> intptr_t { return ++releases; });
  Mouse(WM_MOUSEMOVE, *bar, 6, 80);
  Mouse(WM_LBUTTONDOWN, *bar, 6, 80, MK_LBUTTON);
  ASSERT_TRUE(bar->ButtonDown());
  const ScrollBarColors colors = bar->Colors();
  bar->SuppressEvents(true);
  bar->CloseComponent();
  EXPECT_EQ(bar->Style(), kScrollBarSquare);
  EXPECT_EQ(bar->GetArrowLength(), 12);
  EXPECT_EQ(bar->Colors(), colors);

  ASSERT_GE(bar->Create(window, {.place = {.x = kBarX, .y = kBarY}, .baseColor = kBase}), 1);
  EXPECT_EQ(bar->GetPartRects(), fresh->GetPartRects());
  EXPECT_EQ(Surface(*bar).pixels, Surface(*fresh).pixels) << "no painter, fade or press of the old bar";
  EXPECT_EQ(bar->Colors(), fresh->Colors());
  EXPECT_EQ(bar->RepeatTimerId(), 0u);
  EXPECT_FALSE(bar->ButtonDown());
  EXPECT_TRUE(bar->SuppressEvents()) << "the suppress flag stays";
  for (ScrollBar* each : {bar.get(), fresh.get()}) {
    each->SuppressEvents(false);
    each->Scroll(0, kScrollLineOn);
    each->Scroll(1, kScrollPage);
    each->Scroll(1, kScrollWheel);
  }
  EXPECT_EQ(bar->Position(), fresh->Position()) << "the steps and range of a new bar";
  EXPECT_EQ(bar->Position(), 13);
  EXPECT_TRUE(events.empty()) << "the old position routine has gone";
  EXPECT_EQ(bar->ExtraValue(), 7);
  Mouse(WM_MOUSEMOVE, *bar, 6, 80);
  Mouse(WM_LBUTTONDOWN, *bar, 6, 80, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, *bar, 6, 80);
  EXPECT_EQ(releases, 1) << "the mouse-up routine stays";
}

// A bar kept out of the top layer is composed in its place in the z-order: a later sibling
// covers it, and one in the top layer is drawn over everything.
TEST_F(ScrollBarTest, ABarOutOfTheTopLayerIsComposedInTheZOrder) {
  ASSERT_TRUE(CreateBarForm());
  auto inner = MakeBar({.inTopLayer = false});
  auto outer = MakeBar({.place = {.x = 150}});
  EXPECT_EQ(inner->TopLayer(false, false), 0);
  EXPECT_EQ(outer->TopLayer(false, false), 1);
  auto cover = MakeControl({.place = {.x = kBarX - 5, .y = kBarY, .width = 80, .height = 100}}, RGB(0, 255, 0));
  GdiFlush();
  const PixelBuffer picture = test::ReadDibPixels(ComposeWindowImage(window).Bitmap());
  EXPECT_EQ(picture.RgbAt(kBarX + 6, kBarY + 60), 0x00FF00u) << "the sibling over the embedded bar";
  EXPECT_NE(picture.RgbAt(150 + 6, kBarY + 60), 0x00FF00u) << "the top-layer bar over the sibling";
}

// Showing the bar passes the visibility notice on to its parent; hiding does not.
TEST_F(ScrollBarTest, ShowingPassesTheVisibilityNoticeToTheParent) {
  ASSERT_TRUE(CreateBarForm());
  auto parent = MakeControl({.place = {.x = 10, .y = 10, .width = 250, .height = 160}});
  auto bar = MakeBar({.place = {.parent = parent->index(), .x = 200, .y = 10}, .visible = false});
  ASSERT_EQ(bar->GetParentIndex(), parent->index());
  parent->visibilityNotices.clear();
  bar->Visible(1);
  EXPECT_EQ(parent->visibilityNotices, std::vector<bool>{true});
  parent->visibilityNotices.clear();
  bar->Visible(0);
  EXPECT_TRUE(parent->visibilityNotices.empty());
  // Without a parent nothing is passed on.
  auto alone = MakeBar({.visible = false});
  alone->Visible(1);
  EXPECT_TRUE(parent->visibilityNotices.empty());
}

// Moving within the track repaints once; within the thumb on every move.
TEST_F(ScrollBarTest, HotTrackRepaintsOnceHotThumbEveryMove) {
  ASSERT_TRUE(CreateBarForm());
  auto bar = MakeBar();
  struct Case {
    int part, y, presents;
  };
  for (const Case c : {Case{kScrollPartTrack, 60, 1}, Case{kScrollPartThumb, 20, 3}}) {
    SCOPED_TRACE(c.part);
    presenter.calls.clear();
    for (int step = 0; step < 3; ++step) {
      Mouse(WM_MOUSEMOVE, *bar, 5 + step, c.y + step);
      PresentPendingNow();  // each move is a batch of its own
    }
    EXPECT_EQ(bar->HotPart(), c.part);
    EXPECT_EQ(presenter.calls.size(), static_cast<size_t>(c.presents));
  }
}

// In fade mode the bar shows only while the pointer is over it, fading in and out.
TEST_F(ScrollBarTest, FadeModeDrawsOnlyWhileThePointerIsOver) {
  ASSERT_TRUE(CreateBarForm());
  auto faded = MakeBar({.fadeMode = true});
  auto shown = MakeBar({.place = {.x = 150}});
  EXPECT_TRUE(Empty(Surface(*faded)));
  EXPECT_FALSE(Empty(Surface(*shown))) << "without fade mode the idle bar shows";

  Mouse(WM_MOUSEMOVE, *faded, 6, 25);
  ASSERT_NE(faded->FadeTimerId(), 0u) << "entering fades in";
  RunFades(*faded);
  const PixelBuffer over = Surface(*faded);
  EXPECT_GT(over.AlphaAt(6, 30), 200) << "the hot thumb";

  Mouse(WM_MOUSEMOVE, *faded, 60, 25);
  EXPECT_EQ(faded->HotPart(), kScrollPartNone);
  ASSERT_NE(faded->FadeTimerId(), 0u) << "leaving fades out";
  RunFades(*faded);
  EXPECT_TRUE(Empty(Surface(*faded)));

  // A press ends a running fade at once.
  Mouse(WM_MOUSEMOVE, *faded, 6, 25);
  ASSERT_NE(faded->FadeTimerId(), 0u);
  Mouse(WM_LBUTTONDOWN, *faded, 6, 25, MK_LBUTTON);
  EXPECT_EQ(faded->FadeTimerId(), 0u);
  Mouse(WM_LBUTTONUP, *faded, 6, 25);
}

// Rounded and square styles, told apart by the surface's pixels.
TEST_F(ScrollBarTest, RoundedAndSquareStylesByPixels) {
  ASSERT_TRUE(CreateBarForm());
  auto rounded = MakeBar({.style = kScrollBarRounded});
  auto square = MakeBar({.place = {.x = 150}, .style = kScrollBarSquare});
  const PixelBuffer r = Surface(*rounded), s = Surface(*square);

  // The rounded track's top is a half circle; the square one fills its corner.
  EXPECT_EQ(r.AlphaAt(0, 16), 0);
  EXPECT_GT(s.AlphaAt(0, 16), 0);
  EXPECT_GT(r.AlphaAt(1, 60), 0) << "both fill the track";
  EXPECT_GT(s.AlphaAt(1, 60), 0);
  // Idle arrow buttons have a face only in the square style.
  EXPECT_EQ(r.AlphaAt(1, 1), 0);
  EXPECT_GT(s.AlphaAt(1, 1), 0);
  // The rounded style's arrow is the small dark triangle, the square one's the light chevron.
  EXPECT_GT(r.AlphaAt(6, 90), 200);
  EXPECT_LT(r.At(6, 90) & 0xFF, 0x70u);
  const uint32_t chevron = s.At(3, 89);
  EXPECT_GT(chevron & 0xFF, (chevron >> 16) & 0xFF) << std::hex << chevron << ": bluer than red";
  EXPECT_GT(chevron & 0xFF, 0x90u);
  // The thumb's outline takes the base colour at alpha 100 (rounded) or 60 (square).
  EXPECT_EQ(rounded->Colors().thumbPen, ColorToArgb(kBase, 100));
  EXPECT_EQ(square->Colors().thumbPen, ColorToArgb(kBase, 60));
  EXPECT_EQ(square->Colors().trackFill, ColorToArgb(kBase, 40));
  EXPECT_EQ(square->Colors().thumbFill, 0u) << "the idle thumb shows only its outline";

  // Colours set later take effect with the redraw.
  ScrollBarColors red = square->Colors();
  red.firstArrow.fill = 0xFFFF0000;
  square->SetColors(red, true);
  EXPECT_EQ(Surface(*square).RgbAt(1, 1), 0xFF0000u);
  // Below a maximum of 2 nothing is drawn.
  square->SetRange(std::nullopt, 1);
  square->Redraw();
  EXPECT_TRUE(Empty(Surface(*square)));
}

// A configured painter draws its part instead of the vector drawing.
TEST_F(ScrollBarTest, PartPaintersReplaceTheVectorDrawing) {
  ASSERT_TRUE(CreateBarForm());
  auto bar = MakeBar();
  StatePainter thumbPainter, none;
  ASSERT_TRUE(thumbPainter.SetNineGridMode(test::MakeSolidPng(8, 20, 0xFF00FF00)));
  bar->SetPartPainters(none, thumbPainter, none, none);
  const PixelBuffer painted = Surface(*bar);
  EXPECT_EQ(painted.At(6, 25), 0xFF00FF00u);
  EXPECT_EQ(painted.AlphaAt(1, 1), 0) << "the arrows keep the vector drawing";
}

// A hovered rounded bar and a square one on a form, for people to look at.
TEST_F(ScrollBarTest, Screenshot) {
  ASSERT_TRUE(CreateBarForm(200, 160));
  auto rounded = MakeBar({.place = {.x = 60, .y = 20, .height = 120}, .position = 30});
  auto square = MakeBar({.place = {.x = 120, .y = 20, .height = 120}, .position = 30, .style = kScrollBarSquare});
  Mouse(WM_MOUSEMOVE, *rounded, 6, rounded->GetPartRects()[3].top + 10);
  ASSERT_EQ(rounded->HotPart(), kScrollPartThumb);
  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "scroll_bars");

  const RECT thumb = rounded->GetPartRects()[3];
  const uint32_t hot = picture.RgbAt(60 + 6, 20 + (thumb.top + thumb.bottom) / 2);
  EXPECT_GT(hot & 0xFF, 0xA0u) << std::hex << hot << ": the hot thumb in the base colour";
  EXPECT_LT(hot >> 16 & 0xFF, 0x60u);
  const uint32_t face = picture.RgbAt(120 + 1, 20 + 1);
  EXPECT_GT(face >> 16 & 0xFF, 0x50u) << std::hex << face << ": the square arrow's light face";
  EXPECT_EQ(picture.RgbAt(10, 10), 0x141E3Cu) << "the form's background";
}

}  // namespace
