#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/shell/window_properties.h"
#include "form_test_access.h"
#include "recording_presenter.h"
#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_border_sizing.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

RECT workArea{0, 0, 1024, 728};
RECT TestWorkArea() { return workArea; }

// Counts its skin paints: each is a rebuild of the background cache.
class CountingForm : public SkinForm {
 public:
  void DrawSkin(GdipCanvas& canvas) override {
    ++skinPaints;
    SkinForm::DrawSkin(canvas);
  }

  int skinPaints = 0;
};

// A move loop that runs what the drag does in place of the system's modal loop.
struct DraggingLoop : FormMoveSizeLoop {
  explicit DraggingLoop(std::function<void()> whileMoving) : drag(std::move(whileMoving)) {}
  bool LeftButtonDown() override { return true; }
  LRESULT Move(HWND) override {
    drag();
    moved = true;
    return 0;
  }
  std::function<void()> drag;
  bool moved = false;
};

// A windowless component that records the anchored layout's orders and follows them.
class AnchoredComponent : public UiElement {
 public:
  int Register(HWND form, RECT rect) {
    componentRegistration = AddComponent(form, *this, 0, kKindStyledButton, rect);
    hostWindow = form;
    componentIndex = componentRegistration.ComponentIndex();
    SetGeometry({.formX = rect.left, .formY = rect.top, .localX = rect.left, .localY = rect.top,
                 .width = rect.right - rect.left, .height = rect.bottom - rect.top});
    return componentIndex;
  }
  AnchorInfo& Anchor() { return componentRegistration.Record()->anchor; }
  intptr_t WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  // Each edge the form gives is noted as an order of its own, in the order given.
  void Reposition(std::optional<int> x, std::optional<int> y, std::optional<int> newWidth,
                  std::optional<int> newHeight, bool, bool) override {
    if (x) Order(Edge::kLeft, *x, {.formX = *x, .localX = *x});
    if (y) Order(Edge::kTop, *y, {.formY = *y, .localY = *y});
    if (newWidth) Order(Edge::kWidth, *newWidth, {.width = *newWidth});
    if (newHeight) Order(Edge::kHeight, *newHeight, {.height = *newHeight});
  }
  enum class Edge { kLeft, kTop, kWidth, kHeight };
  std::vector<std::pair<Edge, int>> orders;

 private:
  void Order(Edge edge, int value, const ElementGeometry& change) {
    SetGeometry(change);
    orders.emplace_back(edge, value);
  }
};

class FormGeometryTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    workArea = RECT{0, 0, 1024, 728};
    SetWorkAreaRoutineForTesting(TestWorkArea);
  }
  void TearDown() override {
    if (HWND window = form.WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }

  // A top-level form at (100, 100), 300 x 200, settled (shown once when visible), with its
  // counts and presents cleared.
  HWND CreateForm(bool visible, bool layered, DWORD style = 0) { return CreateFormOn(form, visible, layered, style); }
  HWND CreateFormOn(CountingForm& target, bool visible, bool layered, DWORD style = 0) {
    FormCreateOptions options;
    options.x = 100;
    options.y = 100;
    options.width = 300;
    options.height = 200;
    options.visible = visible;
    options.layered = layered;
    options.style = style;
    HWND window = target.Create(options);
    test::PumpMessagesFor(30);
    if (visible) test::PumpUntil([&] { return !target.Painting().IsFirstShowPending(); }, 2000);
    target.skinPaints = 0;
    presenter.Clear();
    return window;
  }

  CountingForm form;
  test::RecordingPresenter presenter;
  test::ScopedFormPresenter presenting{presenter};
};

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// ---- Position and size ----

TEST_F(FormGeometryTest, MoveWithoutResizeReportsThePositionAndDoesNotRebuild) {
  HWND window = CreateForm(true, false);
  ASSERT_NE(window, nullptr);
  std::vector<EventArgs> positions, sizes;
  form.SetPositionChangingHandler([&](const EventArgs& args) { positions.push_back(args); return 0; });
  form.SetSizeChangingHandler([&](const EventArgs& args) { sizes.push_back(args); return 0; });

  MoveWindow(window, 150, 120, 300, 200, TRUE);

  EXPECT_EQ(form.skinPaints, 0) << "the background is not rebuilt";
  EXPECT_TRUE(sizes.empty());
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0][0], reinterpret_cast<intptr_t>(window));
  EXPECT_EQ(positions[0][1], 150);
  EXPECT_EQ(positions[0][2], 120);
  EXPECT_EQ(form.GetBounds().left, 150) << "the element follows the window";
}

TEST_F(FormGeometryTest, GrowingAVisibleFormRebuildsOnceAndAFollowingMoveOnlyReportsThePosition) {
  HWND window = CreateForm(true, false);
  ASSERT_NE(window, nullptr);
  std::vector<EventArgs> positions, sizes;
  form.SetPositionChangingHandler([&](const EventArgs& args) { positions.push_back(args); return 0; });
  form.SetSizeChangingHandler([&](const EventArgs& args) { sizes.push_back(args); return 0; });

  MoveWindow(window, 100, 100, 360, 240, TRUE);
  test::PumpMessagesFor(20);

  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0][1], 360);
  EXPECT_EQ(sizes[0][2], 240);
  EXPECT_TRUE(positions.empty());
  EXPECT_EQ(form.skinPaints, 1);
  EXPECT_EQ(form.Placement().WindowWidth(), 360);
  EXPECT_EQ(form.Placement().WindowHeight(), 240);

  MoveWindow(window, 130, 110, 360, 240, TRUE);
  test::PumpMessagesFor(20);

  EXPECT_EQ(sizes.size(), 1u);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0][1], 130);
  EXPECT_EQ(positions[0][2], 110);
  EXPECT_EQ(form.skinPaints, 1);
}

TEST_F(FormGeometryTest, DraggedAboveTheTopTheFormKeepsItsHeight) {
  struct Case {
    bool dragMoving;
    int y;
    int height;
  };
  const Case cases[] = {{true, -30, 200}, {false, -30, 260}, {true, 10, 260}};
  for (const Case& c : cases) {
    CountingForm dragged;
    HWND window = CreateFormOn(dragged, true, false);
    ASSERT_NE(window, nullptr);
    if (c.dragMoving) {
      // The system's move loop moves the window while the drag lasts.
      DraggingLoop loop{[&] { MoveWindow(window, 100, c.y, 300, 260, TRUE); }};
      SetFormMoveSizeLoopForTesting(&loop);
      dragged.Frame().OnBorderMouseDown(window, MAKELPARAM(150, 100));
      SetFormMoveSizeLoopForTesting(nullptr);
      ASSERT_TRUE(loop.moved);
    } else {
      MoveWindow(window, 100, c.y, 300, 260, TRUE);
    }
    const RECT rect = WindowRect(window);
    EXPECT_EQ(rect.top, c.y) << c.dragMoving << " " << c.y;
    EXPECT_EQ(rect.bottom - rect.top, c.height) << c.dragMoving << " " << c.y;
    EXPECT_EQ(dragged.Placement().WindowHeight(), c.height) << c.dragMoving << " " << c.y;
    DestroyWindow(window);
  }
}

TEST_F(FormGeometryTest, ShowingAndHidingRebuildAndFreeTheBackgroundAndComposite) {
  HWND window = CreateForm(false, true);
  ASSERT_NE(window, nullptr);

  ShowWindow(window, SW_SHOWNA);
  EXPECT_EQ(form.skinPaints, 0) << "never shown before: its first show's paint builds it";
  EXPECT_TRUE(form.Painting().IsPaintPending());
  EXPECT_TRUE(presenter.Presents().empty()) << "not yet presented";
  test::PumpMessagesFor(20);
  EXPECT_EQ(form.skinPaints, 1) << "built once for the first show";
  EXPECT_EQ(presenter.Count(test::RecordingPresenter::Kind::kLayered), 1u)
      << "a layered form presents on the WM_PAINT it posts";
  EXPECT_FALSE(form.Painting().IsPaintPending());

  const int paints = form.skinPaints;
  ShowWindow(window, SW_HIDE);
  EXPECT_EQ(ReadOwnProperty(window, kBackgroundCacheProperty), 0);
  EXPECT_FALSE(form.GetBackgroundCacheDC());
  EXPECT_EQ(form.skinPaints, paints) << "hiding rebuilds nothing";
  EXPECT_EQ(ReadOwnProperty(window, kCompositeProperty), 0);
  EXPECT_FALSE(form.Painting().Composite()) << "a hidden form keeps no picture of its size";

  presenter.Clear();
  // A change while hidden makes no picture: the show composes the window whole.
  form.Painting().MarkPresentPending(RECT{0, 0, 20, 20});
  PresentPendingNow();
  EXPECT_FALSE(form.Painting().Composite());
  EXPECT_TRUE(presenter.Presents().empty());

  ShowWindow(window, SW_SHOWNA);
  EXPECT_EQ(form.skinPaints, paints + 1) << "rebuilt for a later show";
  EXPECT_TRUE(presenter.Presents().empty()) << "not yet presented";
  test::PumpMessagesFor(20);
  EXPECT_EQ(presenter.Count(test::RecordingPresenter::Kind::kLayered), 1u);
  ASSERT_TRUE(form.Painting().Composite());
  EXPECT_EQ(ReadOwnProperty(window, kCompositeProperty), reinterpret_cast<intptr_t>(form.Painting().Composite().Dc()));
  RECT bounds{};
  GetWindowRect(window, &bounds);
  EXPECT_EQ(form.Painting().Composite().Width(), bounds.right - bounds.left);
}

// A top-level form hidden since it was made draws, composes and presents nothing, whatever
// asks; its first show draws it once.
TEST_F(FormGeometryTest, AFormNeverShownDrawsNothingUntilItsFirstShowDrawsItOnce) {
  for (bool layered : {true, false}) {
    SCOPED_TRACE(layered ? "layered" : "plain");
    CountingForm hidden;
    HWND window = CreateFormOn(hidden, false, layered);
    ASSERT_NE(window, nullptr);
    hidden.Redraw(true, true);
    hidden.Refresh();
    BackgroundChange ground;
    ground.color = RGB(0, 200, 0);
    hidden.SetBackground(ground);
    MoveWindow(window, 100, 100, 320, 220, TRUE);
    test::PumpMessagesFor(20);
    EXPECT_EQ(hidden.skinPaints, 0);
    EXPECT_TRUE(presenter.Presents().empty());
    EXPECT_FALSE(hidden.GetBackgroundCacheDC());
    EXPECT_NE(ReadOwnProperty(window, kFirstShowDoneProperty), 1);

    ShowWindow(window, SW_SHOWNA);
    test::PumpUntil([&] { return !hidden.Painting().IsFirstShowPending(); }, 2000);
    test::PumpMessagesFor(20);
    EXPECT_EQ(hidden.skinPaints, 1);
    EXPECT_EQ(ReadOwnProperty(window, kFirstShowDoneProperty), 1);
    if (layered) EXPECT_EQ(presenter.Count(test::RecordingPresenter::Kind::kLayered), 1u);
    else EXPECT_FALSE(presenter.Presents().empty());
    DestroyWindow(window);
    presenter.Clear();
  }
}

// The program's start shows its window and refreshes it at once: the WM_PAINT the show
// posted finds the picture already on screen and presents nothing more.
TEST_F(FormGeometryTest, AFirstShowFollowedByARefreshPresentsOnce) {
  HWND window = CreateForm(false, true);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNA);
  form.Refresh();
  test::PumpMessagesFor(30);
  EXPECT_EQ(presenter.Count(test::RecordingPresenter::Kind::kLayered, window), 1u);
  EXPECT_TRUE(presenter.Of(test::RecordingPresenter::Kind::kCopy).empty());
  EXPECT_EQ(ReadOwnProperty(window, kFirstShowDoneProperty), 1);
  EXPECT_FALSE(form.Painting().IsPaintPending());

  // A later change still reaches the screen through the WM_PAINT it asks for.
  presenter.Clear();
  form.Painting().MarkPaintPending();
  InvalidateRect(window, nullptr, FALSE);
  PostMessageW(window, WM_PAINT, 0, 0);
  test::PumpMessagesFor(20);
  EXPECT_EQ(presenter.Count(test::RecordingPresenter::Kind::kLayered, window), 1u);
}

// ---- Painting ----

TEST_F(FormGeometryTest, PaintChoosesByPendingSuppressedFirstShowAndCode) {
  struct Case {
    bool pending;
    bool suppressed;
    bool firstShow;
    LPARAM code;
    bool rebuilt;
    int copies;
    bool clientArea;  // of the copy
  };
  const Case cases[] = {
      {true, false, false, 5, false, 1, false},  // from the cache
      {true, false, false, 0, false, 1, false},  // composed again
      {true, false, true, 5, false, 0, false},   // code 5 waits for the first show
      {true, false, true, 0, true, 1, true},     // the first show
      {true, true, false, 0, false, 0, false},   // suppressed
      {false, false, false, 5, false, 1, true},  // the stored picture put back
      {false, false, false, 0, false, 1, true},
  };
  HWND window = CreateForm(true, false);
  ASSERT_NE(window, nullptr);
  RECT client{};
  GetClientRect(window, &client);

  for (const Case& c : cases) {
    // The paint before left nothing pending.
    if (c.pending) form.Painting().MarkPaintPending();
    if (c.firstShow) {
      form.Painting().ExpectFirstShow();
    } else {
      form.Painting().EndFirstShow(window);
    }
    form.Painting().SuppressPaint(c.suppressed);
    form.skinPaints = 0;
    presenter.Clear();

    EXPECT_EQ(SendMessageW(window, WM_PAINT, 0, c.code), 0);

    const std::string label = std::to_string(c.pending) + std::to_string(c.suppressed) +
                              std::to_string(c.firstShow) + std::to_string(c.code);
    EXPECT_EQ(form.skinPaints > 0, c.rebuilt) << label;
    const std::vector<test::RecordingPresenter::Call> copies = presenter.Of(test::RecordingPresenter::Kind::kCopy);
    ASSERT_EQ(static_cast<int>(copies.size()), c.copies) << label;
    EXPECT_EQ(presenter.Presents().size(), copies.size()) << label;
    EXPECT_FALSE(form.Painting().IsPaintPending()) << label;
    if (c.copies == 1) {
      EXPECT_EQ(copies[0].picture, form.Painting().Composite().Dc()) << label;
      EXPECT_EQ(copies[0].width, client.right) << label;
      EXPECT_EQ(copies[0].height, client.bottom) << label;
      EXPECT_EQ(copies[0].clientArea, c.clientArea) << label;
    }
  }
  form.Painting().SuppressPaint(false);
}

// ---- Minimise, maximise and size limits ----

TEST_F(FormGeometryTest, MinMaxInfoFollowsMaximisedStateWorkAreaAndLimits) {
  struct Case {
    const char* name;
    RECT area;
    bool layered;
    DWORD style;
    bool maximized;
    bool limitsOn;
    POINT maxPosition, maxSize, minTrack, maxTrack;
  };
  const POINT preset{-4, -4}, presetSize{1100, 800}, presetMin{10, 10}, presetMax{1200, 900};
  const Case cases[] = {
      {"dialog frame at the origin", {0, 0, 1024, 728}, false, WS_POPUP | WS_DLGFRAME, true, false,
       {0, 0}, {1024, 728}, {120, 90}, {1024, 728}},
      {"layered at the origin", {0, 0, 1024, 728}, true, 0, true, false,
       preset, {1024, 728}, {120, 90}, {1024, 728}},
      {"work area below a top bar", {0, 40, 1024, 768}, true, 0, true, false,
       {0, 40}, {1024, 728}, {120, 90}, {1024, 728}},
      {"work area right of a left bar", {60, 0, 1024, 768}, false, WS_POPUP | WS_DLGFRAME, true, true,
       {60, 0}, {964, 768}, {120, 90}, {964, 768}},
      {"limits", {0, 0, 1024, 728}, true, 0, false, true, preset, {640, 480}, {120, 90}, {640, 480}},
      {"neither", {0, 0, 1024, 728}, true, 0, false, false, preset, presetSize, presetMin, presetMax},
  };
  for (const Case& c : cases) {
    workArea = c.area;
    CountingForm limited;
    HWND window = CreateFormOn(limited, false, c.layered, c.style);
    ASSERT_NE(window, nullptr) << c.name;
    limited.SetSizeLimits(120, 90, 640, 480, c.limitsOn);
    if (c.maximized) limited.Maximize();

    MINMAXINFO info{};
    info.ptMaxPosition = preset;
    info.ptMaxSize = presetSize;
    info.ptMinTrackSize = presetMin;
    info.ptMaxTrackSize = presetMax;
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));

    auto same = [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; };
    EXPECT_TRUE(same(info.ptMaxPosition, c.maxPosition))
        << c.name << ": " << info.ptMaxPosition.x << "," << info.ptMaxPosition.y;
    EXPECT_TRUE(same(info.ptMaxSize, c.maxSize)) << c.name << ": " << info.ptMaxSize.x << "," << info.ptMaxSize.y;
    EXPECT_TRUE(same(info.ptMinTrackSize, c.minTrack)) << c.name;
    EXPECT_TRUE(same(info.ptMaxTrackSize, c.maxTrack)) << c.name;
    DestroyWindow(window);
  }
}

TEST_F(FormGeometryTest, LeavingTheMinimisedStateRestoresThenNextSizeEndsTheRestore) {
  HWND window = CreateForm(true, false);
  ASSERT_NE(window, nullptr);
  std::vector<LPARAM> childPaints;
  test::TestWindow embedded(50, 40, WS_POPUP | WS_VISIBLE, 0, [&](HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_PAINT) childPaints.push_back(lParam);
    return std::optional<LRESULT>{};
  });
  test::TestWindow hiddenChild(50, 40, WS_POPUP);
  RegistryEntryOf(window)->embeddedWindows = {embedded.hwnd(), hiddenChild.hwnd()};
  test::PumpMessagesFor(20);
  childPaints.clear();
  // Minimised from the maximised state as far as the form knows: the window itself is not,
  // so that the size the test gives next reaches it as the system's restore would.
  FormPlacement::State& sizing = FormTestAccess::State(form.Placement());
  sizing.minimized = true;
  sizing.restoreMaximized = true;

  EXPECT_NE(SendMessageW(window, WM_QUERYOPEN, 0, 0), 0) << "the restore is allowed";

  EXPECT_FALSE(form.IsMinimized());
  EXPECT_TRUE(form.IsMaximized());
  EXPECT_TRUE(form.Painting().state().restoringFromMinimize);
  test::PumpMessagesFor(20);
  EXPECT_EQ(childPaints, std::vector<LPARAM>{0});

  MoveWindow(window, 100, 100, 320, 200, TRUE);
  EXPECT_FALSE(form.Painting().state().restoringFromMinimize);
  EXPECT_TRUE(form.Painting().IsPaintPending());
  RegistryEntryOf(window)->embeddedWindows.clear();
}

// ---- Anchored layout ----

using Edge = AnchoredComponent::Edge;
using Orders = std::vector<std::pair<Edge, int>>;
constexpr Edge kLeft = Edge::kLeft;
constexpr Edge kTop = Edge::kTop;
constexpr Edge kWidth = Edge::kWidth;
constexpr Edge kHeight = Edge::kHeight;

TEST_F(FormGeometryTest, AnchoredComponentsFollowTheFormsWidth) {
  struct Case {
    const char* name;
    bool left, top, right, bottom;
    RECT rect;
    std::vector<int> widths;  // the form's widths in turn; the orders of the last are checked
    Orders orders;
  };
  // The form's client area is 300 x 200.
  const Case cases[] = {
      {"four edges scale by half", true, true, true, true, {30, 20, 90, 60}, {450},
       {{kLeft, 45}, {kTop, 20}, {kWidth, 90}, {kHeight, 40}}},
      {"four edges at the corner", true, true, true, true, {0, 0, 60, 40}, {450},
       {{kLeft, 0}, {kTop, 0}, {kWidth, 90}, {kHeight, 40}}},
      {"left only keeps its ratio", true, false, false, false, {30, 20, 90, 60}, {450}, {{kLeft, 45}}},
      {"left, right and bottom hold still", true, false, true, true, {30, 20, 90, 60}, {450}, {}},
      {"right grows by the growth", false, false, true, false, {30, 20, 90, 60}, {400}, {{kWidth, 160}}},
      {"right at the left edge grows once per growth", false, false, true, false, {0, 20, 60, 60}, {350, 400},
       {{kWidth, 160}}},
      {"bottom keeps the height", false, false, false, true, {30, 20, 90, 60}, {400}, {{kHeight, 40}}},
  };
  for (const Case& c : cases) {
    CountingForm anchored;
    HWND window = CreateFormOn(anchored, false, true);
    ASSERT_NE(window, nullptr) << c.name;
    // Its presents are counted, and a hidden form never shown presents nothing: it counts as
    // shown while it stays hidden, so that no paint of the system's adds to them.
    anchored.Painting().EndFirstShow(window);
    AnchoredComponent component;
    const int index = component.Register(window, c.rect);
    ASSERT_GT(index, 0) << c.name;
    AnchorInfo& anchor = component.Anchor();
    anchor.left = c.left;
    anchor.top = c.top;
    anchor.right = c.right;
    anchor.bottom = c.bottom;
    SendToFormProcedure(window, private_message::kAnchorTakeBase);
    SendToFormProcedure(window, private_message::kAnchorComponent, static_cast<WPARAM>(index));

    for (int width : c.widths) {
      component.orders.clear();
      presenter.Clear();
      MoveWindow(window, 100, 100, width, 200, TRUE);
    }

    EXPECT_EQ(component.orders, c.orders) << c.name;
    EXPECT_EQ(presenter.Presents().size(), 1u) << c.name << ": the form presents once after the layout";
    DestroyWindow(window);
  }
}

TEST_F(FormGeometryTest, AnchorBaseIsRecordedOnce) {
  HWND window = CreateForm(false, true);
  ASSERT_NE(window, nullptr);
  SendToFormProcedure(window, private_message::kAnchorTakeBase);
  SendToFormProcedure(window, private_message::kAnchorComponent, 7);  // no such component: listed, not measured
  MoveWindow(window, 40, 30, 500, 260, TRUE);
  SendToFormProcedure(window, private_message::kAnchorTakeBase);

  const RECT base = form.Placement().state().anchorBaseBounds;
  EXPECT_EQ(base.left, 100);
  EXPECT_EQ(base.top, 100);
  EXPECT_EQ(base.right, 400);
  EXPECT_EQ(base.bottom, 300);
  EXPECT_EQ(form.Placement().state().anchoredComponents, std::vector<int>{7});
}

}  // namespace
