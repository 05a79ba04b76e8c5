#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "first_show.h"
#include "app/shell/window_properties.h"
#include "recording_presenter.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kWidth = 120, kHeight = 80;
constexpr uint32_t kBackground = 0xFF102030;
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

void Fill(MemoryDc& picture, uint32_t color) {
  GdiFlush();
  for (int i = 0; i < picture.Width() * picture.Height(); ++i) picture.Bits()[i] = color;
}

// Rows are bottom-up in memory.
uint32_t& PixelOf(const MemoryDc& picture, int x, int y) {
  return picture.Bits()[static_cast<size_t>(picture.Height() - 1 - y) * picture.Width() + x];
}

uint32_t At(const MemoryDc& picture, int x, int y) {
  GdiFlush();
  return PixelOf(picture, x, y);
}

std::vector<uint32_t> AllPixels(const MemoryDc& picture) {
  GdiFlush();
  return std::vector<uint32_t>(picture.Bits(), picture.Bits() + picture.Width() * picture.Height());
}

// A form whose skin is one known colour, so that what composition adds shows. Changing the
// colour shows whether a later picture was rebuilt: only a rebuild takes the new one.
class ComposedForm : public SkinForm {
 public:
  void DrawSkin(GdipCanvas&) override {
    const MemoryDc& cache = Painting().BackgroundCache();
    GdiFlush();
    std::fill_n(cache.Bits(), static_cast<size_t>(cache.Width()) * cache.Height(), backgroundColor);
  }
  const MemoryDc& Composite() const { return Painting().Composite(); }

  uint32_t backgroundColor = kBackground;
};

// A component that counts the paints the form asks of it.
class PaintCounter : public test::TestComponent {
 public:
  int Attach(HWND window, RECT rect) {
    registration() = AddComponent(window, *this, 0, kKindStyledButton, rect);
    hostWindow = window;
    componentIndex = registration().ComponentIndex();
    return componentIndex;
  }
  void Paint(PaintReason, intptr_t, intptr_t) override { ++paints; }
  int paints = 0;
};

using Call = test::RecordingPresenter::Call;
using Kind = test::RecordingPresenter::Kind;

class FormCompositionTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    presenter.keepPixels = true;
  }
  void TearDown() override {
    Discard();
    LibraryTest::TearDown();
  }

  void Discard() {
    components.clear();
    if (!formObject) return;
    if (HWND window = formObject->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    formObject.reset();
  }

  // A new form each time: a case of a table starts from nothing.
  HWND Create(bool layered = true, int width = kWidth, int height = kHeight, int showAnimation = kShowNone) {
    Discard();
    formObject = std::make_unique<ComposedForm>();
    presenter.Clear();
    FormCreateOptions options;
    options.visible = false;
    options.layered = layered;
    options.x = 50;
    options.y = 40;
    options.width = width;
    options.height = height;
    options.captionShown = false;
    options.showAnimation = showAnimation;
    return formObject->Create(options);
  }
  // A hidden form never shown draws nothing: one whose pictures a test reads is shown first.
  HWND ShowOnce(HWND window) {
    EXPECT_TRUE(test::ShowUntilFirstPaint(form()));
    presenter.Clear();
    return window;
  }
  // Visible as at its first paint, without the show's own handling: its first show still to come.
  static void MakeVisibleQuietly(HWND window) {
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_VISIBLE);
  }

  // A windowless component whose surface is one colour (over its glow frame, when it has one).
  struct Patch {
    test::TestComponent element;
    ComponentRegistration registration;
    ComponentRecord* record() const { return registration.Record(); }
  };
  int AddPatch(RECT rect, uint32_t color, int glow = 0) {
    auto patch = std::make_unique<Patch>();
    patch->registration = AddComponent(formObject->WindowHandle(), patch->element, 0, kKindStyledButton, rect);
    ComponentRecord* record = patch->record();
    record->glow.size = glow;
    record->surface = CreateMemoryDc(RECT{0, 0, rect.right - rect.left + 2 * glow, rect.bottom - rect.top + 2 * glow});
    Fill(record->surface, color);
    const int index = patch->registration.ComponentIndex();
    components.push_back(std::move(patch));
    return index;
  }
  ComponentRecord& Record(int index) { return *RegistryEntryOf(formObject->WindowHandle())->Component(index); }
  RegistryEntry& Entry() { return *RegistryEntryOf(formObject->WindowHandle()); }

  ComposedForm& form() { return *formObject; }
  std::unique_ptr<ComposedForm> formObject;
  std::vector<std::unique_ptr<Patch>> components;
  test::RecordingPresenter presenter;
  test::ScopedFormPresenter presenting{presenter};
};

// ---- ComposeWindowImage ----

TEST_F(FormCompositionTest, DrawsTheBackgroundThenTheZOrderThenTheTopLayerAndStoresTheComposite) {
  HWND window = Create();
  ShowOnce(window);
  form().Redraw(false, false);
  const int red = AddPatch({10, 10, 50, 50}, kRed);
  const int green = AddPatch({30, 30, 70, 70}, kGreen);
  const int blue = AddPatch({40, 40, 60, 60}, kBlue);
  // Blue comes first in the z-order but lies in the top layer too; green is drawn before red.
  Entry().zOrder = {blue, green, 0, red};
  Entry().topLayer = {0, blue};

  const MemoryDc picture = ComposeWindowImage(window);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture.Width(), kWidth);
  EXPECT_EQ(picture.Height(), kHeight);
  EXPECT_EQ(At(picture, 5, 5), kBackground);
  EXPECT_EQ(At(picture, 35, 35), kRed);    // red over green
  EXPECT_EQ(At(picture, 45, 45), kBlue);   // the top layer over both
  EXPECT_EQ(At(picture, 65, 65), kGreen);
  EXPECT_EQ(At(picture, 100, 70), kBackground);

  const MemoryDc& composite = form().Composite();
  ASSERT_TRUE(composite);
  EXPECT_NE(composite.Dc(), picture.Dc());
  EXPECT_EQ(ReadOwnProperty(window, kCompositeProperty), reinterpret_cast<intptr_t>(composite.Dc()));
  EXPECT_EQ(AllPixels(composite), AllPixels(picture));
}

TEST_F(FormCompositionTest, SkipsHiddenReleasedAndSurfacelessComponents) {
  HWND window = Create();
  ShowOnce(window);
  form().Redraw(false, false);
  const int hidden = AddPatch({0, 0, 20, 20}, kRed);
  const int bare = AddPatch({20, 0, 40, 20}, kGreen);
  const int released = AddPatch({40, 0, 60, 20}, kBlue);
  Record(hidden).element->SetVisibleFlag(false);
  Record(bare).surface.Reset();
  Record(released).released = true;
  Entry().zOrder = {0, hidden, bare, released};

  const MemoryDc picture = ComposeWindowImage(window);
  for (int x : {5, 25, 45}) EXPECT_EQ(At(picture, x, 5), kBackground) << x;
}

TEST_F(FormCompositionTest, DrawsPartsPastTheLeftAndTopEdgeFromTheEdgeAndCutsAtTheRightAndBottom) {
  HWND window = Create();
  ShowOnce(window);
  form().Redraw(false, false);
  // Every surface pixel tells where it lies in the surface.
  auto mark = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x << 8) | static_cast<uint32_t>(y); };
  const int upperLeft = AddPatch({-10, -5, 30, 20}, 0);
  const int lowerRight = AddPatch({kWidth - 10, kHeight - 6, kWidth + 20, kHeight + 10}, 0);
  for (int index : {upperLeft, lowerRight}) {
    MemoryDc& surface = Record(index).surface;
    for (int y = 0; y < surface.Height(); ++y)
      for (int x = 0; x < surface.Width(); ++x) PixelOf(surface, x, y) = mark(x, y);
  }

  const MemoryDc picture = ComposeWindowImage(window);
  EXPECT_EQ(At(picture, 0, 0), mark(10, 5));
  EXPECT_EQ(At(picture, 29, 19), mark(39, 24));
  EXPECT_EQ(At(picture, 30, 5), kBackground);
  EXPECT_EQ(At(picture, kWidth - 10, kHeight - 6), mark(0, 0));
  EXPECT_EQ(At(picture, kWidth - 1, kHeight - 1), mark(9, 5));
}

TEST_F(FormCompositionTest, PlacesAGlowingSurfaceAtTheRectanglesCorner) {
  HWND window = Create();
  ShowOnce(window);
  form().Redraw(false, false);
  const int glow = 3;
  const int index = AddPatch({20, 20, 40, 30}, kGreen, glow);
  MemoryDc& surface = Record(index).surface;
  ASSERT_EQ(surface.Width(), 20 + 2 * glow);
  PixelOf(surface, 0, 0) = kRed;
  PixelOf(surface, surface.Width() - 1, surface.Height() - 1) = kBlue;

  const MemoryDc picture = ComposeWindowImage(window);
  EXPECT_EQ(At(picture, 20, 20), kRed);
  EXPECT_EQ(At(picture, 20 + 19 + 2 * glow, 20 + 9 + 2 * glow), kBlue);
  EXPECT_EQ(At(picture, 19, 20), kBackground);
  EXPECT_EQ(At(picture, 40 + 2 * glow, 25), kBackground);
}

TEST_F(FormCompositionTest, APartialCompositionChangesNothingOutsideItsArea) {
  struct Case {
    const char* name;
    bool byComponent;
    std::optional<RECT> rect;
    RECT area;  // what may change
  };
  const Case cases[] = {
      {"component with glow", true, std::nullopt, {20, 20, 54, 44}},
      {"rectangle", false, RECT{25, 5, 60, 35}, {25, 5, 60, 35}},
      {"rectangle past the edge", false, RECT{100, 60, 200, 200}, {100, 60, kWidth, kHeight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = Create();
    form().Redraw(false, false);
    const int changing = AddPatch({20, 20, 50, 40}, kRed, 2);
    const int overlapping = AddPatch({40, 10, 110, 70}, kGreen);
    ComposeWindowImage(window);
    const std::vector<uint32_t> before = AllPixels(form().Composite());

    Fill(Record(changing).surface, kBlue);
    Fill(Record(overlapping).surface, 0xFF808080);
    form().backgroundColor = 0xFF404040;
    form().Redraw(false, false);
    ComposeOptions options;
    if (c.byComponent) options.componentIndex = changing;
    options.rect = c.rect;
    const MemoryDc picture = ComposeWindowImage(window, options);

    const std::vector<uint32_t> after = AllPixels(form().Composite());
    EXPECT_EQ(AllPixels(picture), after);
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = static_cast<size_t>(kHeight - 1 - y) * kWidth + x;
        const bool inside = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
        if (before[i] != after[i]) ++(inside ? changedInside : changedOutside);
      }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedInside, 0);
    if (c.byComponent) {
      EXPECT_EQ(At(picture, 21, 21), kBlue);
      EXPECT_EQ(At(picture, 45, 25), 0xFF808080u);  // the overlapping one stays above it
      EXPECT_EQ(At(picture, 60, 25), kGreen);        // and keeps its old picture outside
    }
  }
}

TEST_F(FormCompositionTest, APartialCompositionWithoutACompositeLeavesTheOutsideEmpty) {
  HWND window = Create();
  // Counted as shown while it stays hidden: a real show would compose it whole.
  form().Painting().EndFirstShow(window);
  form().Redraw(false, false);
  ComposeOptions options;
  options.rect = RECT{10, 10, 20, 20};
  const MemoryDc picture = ComposeWindowImage(window, options);
  EXPECT_EQ(At(picture, 15, 15), kBackground);
  EXPECT_EQ(At(picture, 25, 15), 0u);
}

TEST_F(FormCompositionTest, ALayeredFormComposesItsEmbeddedWindowsAndRenewsTheirComposites) {
  HWND parent = Create(true);
  ShowWindow(parent, SW_SHOWNOACTIVATE);  // an embedded window counts only while its parent is shown
  form().Redraw(false, false);
  ComposedForm child;
  child.backgroundColor = kGreen;
  FormCreateOptions options;
  options.visible = false;
  options.layered = false;
  options.width = 40;
  options.height = 30;
  options.captionShown = false;
  HWND embedded = child.Create(options);
  ASSERT_TRUE(embedded);
  SetWindowLongPtrW(embedded, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  SetParent(embedded, parent);
  MoveWindow(embedded, 30, 20, 40, 30, FALSE);
  SetNumberProperty(embedded, kEmbeddedFormProperty, 1);
  SetNumberProperty(embedded, kEmbeddingParentProperty, reinterpret_cast<intptr_t>(parent));
  Entry().embeddedWindows.push_back(embedded);
  child.Redraw(false, false);

  ASSERT_TRUE(ComposeIntoComposite(parent));
  EXPECT_EQ(At(form().Composite(), 35, 25), kGreen);
  EXPECT_EQ(At(form().Composite(), 69, 49), kGreen);
  EXPECT_EQ(At(form().Composite(), 25, 25), kBackground);
  ASSERT_TRUE(child.Composite());
  EXPECT_EQ(At(child.Composite(), 0, 0), kGreen);

  // Only where the area meets the embedded window is it composed again.
  child.backgroundColor = kBlue;
  child.Redraw(false, false);
  ComposeOptions part;
  part.rect = RECT{0, 0, 50, 35};
  ComposeIntoComposite(parent, part);
  EXPECT_EQ(At(form().Composite(), 35, 25), kBlue);
  EXPECT_EQ(At(form().Composite(), 60, 40), kGreen);
  EXPECT_EQ(At(child.Composite(), 5, 5), kBlue);
  EXPECT_EQ(At(child.Composite(), 25, 20), kGreen);
  DestroyWindow(embedded);
}

// ---- Refresh, painting and presentation ----

TEST_F(FormCompositionTest, RefreshPresentOnlyOfAPlainFormMarksAndInvalidates) {
  HWND window = Create(false);
  ShowOnce(window);
  ShowWindow(window, SW_SHOWNOACTIVATE);  // a hidden window keeps no update region
  ASSERT_TRUE(test::PumpUntil(
      [&] { return !form().Painting().IsFirstShowPending() && !form().Painting().IsPaintPending(); }, 2000));
  ValidateRect(window, nullptr);
  presenter.Clear();
  form().backgroundColor = kGreen;

  form().Refresh(false);

  EXPECT_TRUE(form().Painting().IsPaintPending());
  EXPECT_EQ(At(form().Painting().BackgroundCache(), 5, 5), kBackground) << "not rebuilt";
  EXPECT_TRUE(presenter.Presents().empty());
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(update.right - update.left, kWidth);
}

TEST_F(FormCompositionTest, RefreshPresentOnlyOfALayeredFormPresentsWithoutRebuilding) {
  HWND window = Create(true);
  MakeVisibleQuietly(window);
  form().Redraw(false, false);
  AddPatch({0, 0, 10, 10}, kRed);
  const HDC cache = form().GetBackgroundCacheDC();
  form().backgroundColor = kGreen;

  form().Refresh(false);

  EXPECT_EQ(form().GetBackgroundCacheDC(), cache);
  const std::vector<Call> presented = presenter.Presents();
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].kind, Kind::kLayered);
  EXPECT_EQ(presented[0].window, window);
  EXPECT_EQ(presented[0].pixels.At(5, 5), kRed);
  EXPECT_EQ(presented[0].pixels.At(50, 50), kBackground) << "not rebuilt";
  // Without a show animation the refresh ends the first show.
  EXPECT_FALSE(form().Painting().IsFirstShowPending());
  EXPECT_EQ(ReadOwnProperty(window, kFirstShowDoneProperty), 1);
}

TEST_F(FormCompositionTest, ARebuildingRefreshPresentsALayeredFormWithItsControlsRepaintedAndCopiesAPlainOne) {
  HWND window = Create(true);
  MakeVisibleQuietly(window);
  PaintCounter control;
  control.Attach(window, RECT{0, 0, 10, 10});
  form().backgroundColor = kGreen;
  form().Refresh();
  std::vector<Call> presented = presenter.Presents();
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].kind, Kind::kLayered);
  EXPECT_EQ(presented[0].pixels.At(50, 50), kGreen) << "rebuilt";
  EXPECT_EQ(control.paints, 1);

  form().SetLayeredMode(false);
  presenter.Clear();
  control.paints = 0;
  form().backgroundColor = kBlue;
  form().Refresh(true);
  presented = presenter.Presents();
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].kind, Kind::kCopy);
  EXPECT_TRUE(presented[0].clientArea);
  EXPECT_EQ(presented[0].pixels.At(50, 50), kBlue) << "rebuilt";
  EXPECT_EQ(control.paints, 0) << "a plain form's controls keep their surfaces";
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(FormCompositionTest, LaterPaintsPresentLayeredFormsAndCopyOrRefreshTheOthers) {
  struct Case {
    const char* name;
    bool layered;
    bool dialogFrame;
    Kind presented;
    bool rebuilt;  // a refresh, which also copies only the client area
  };
  const Case cases[] = {
      {"layered", true, false, Kind::kLayered, false},
      {"layered with a dialog frame", true, true, Kind::kLayered, false},
      {"plain", false, false, Kind::kCopy, false},
      {"plain with a dialog frame", false, true, Kind::kCopy, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = Create(c.layered);
    ShowOnce(window);
    form().Painting().OnPaint(window, nullptr);  // the first show
    if (c.dialogFrame) SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_DLGFRAME);
    presenter.Clear();
    form().backgroundColor = kGreen;

    form().Painting().OnPaint(window, nullptr);

    const std::vector<Call> presented = presenter.Presents();
    ASSERT_EQ(presented.size(), 1u);
    const Call& call = presented[0];
    EXPECT_EQ(call.kind, c.presented);
    EXPECT_EQ(call.pixels.At(3, 3), c.rebuilt ? kGreen : kBackground);
    if (call.kind == Kind::kCopy) {
      EXPECT_EQ(call.width, form().Placement().WindowWidth());
      EXPECT_EQ(call.height, form().Placement().WindowHeight());
      EXPECT_EQ(call.clientArea, c.rebuilt);
    }
  }
}

TEST_F(FormCompositionTest, TheFirstPaintRebuildsRepaintsTheControlsPresentsAndEndsTheFirstShow) {
  HWND window = Create(true);
  MakeVisibleQuietly(window);
  ASSERT_TRUE(form().Painting().IsFirstShowPending());
  PaintCounter control;
  control.Attach(window, RECT{0, 0, 10, 10});
  form().backgroundColor = kGreen;
  form().Painting().OnPaint(window, nullptr);
  const std::vector<Call> presented = presenter.Presents();
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].kind, Kind::kLayered);
  EXPECT_EQ(presented[0].pixels.At(50, 50), kGreen);
  EXPECT_EQ(control.paints, 1);
  EXPECT_FALSE(form().Painting().IsFirstShowPending());
  EXPECT_EQ(ReadOwnProperty(window, kFirstShowDoneProperty), 1);
  EXPECT_EQ(ReadOwnProperty(window, kShowAnimationStartedProperty), 0);
}

TEST_F(FormCompositionTest, TheFirstPaintWithAShowAnimationMarksItStartedAndPlaysIt) {
  HWND window = Create(true, kWidth, kHeight, kShowFadeIn);
  MakeVisibleQuietly(window);
  form().backgroundColor = kGreen;
  form().Painting().OnPaint(window, nullptr);
  EXPECT_EQ(ReadOwnProperty(window, kShowAnimationStartedProperty), 1);
  EXPECT_EQ(ReadOwnProperty(window, kFirstShowDoneProperty), 1);
  // Only the fade's frames, the last one the whole rebuilt form.
  const std::vector<Call> presented = presenter.Presents();
  ASSERT_EQ(presented.size(), 10u);
  for (const Call& call : presented) EXPECT_EQ(call.kind, Kind::kLayeredAt);
  EXPECT_EQ(presented.back().alpha, 255);
  EXPECT_EQ(presented.back().size.cx, kWidth);
  EXPECT_EQ(presented.back().pixels.At(3, 3), kGreen);
}

TEST_F(FormCompositionTest, RepaintFromCacheWaitsForTheFirstShowThenPresentsTheComposedPicture) {
  for (bool layered : {true, false}) {
    SCOPED_TRACE(layered);
    HWND window = Create(layered);
    MakeVisibleQuietly(window);
    form().Redraw(false, false);
    AddPatch({0, 0, 10, 10}, kRed);
    presenter.Clear();

    form().Painting().RepaintFromCache(window);
    EXPECT_TRUE(presenter.Presents().empty());

    form().Painting().EndFirstShow(window);
    form().backgroundColor = kGreen;
    form().Painting().RepaintFromCache(window);
    const std::vector<Call> presented = presenter.Presents();
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].kind, layered ? Kind::kLayered : Kind::kCopy);
    EXPECT_EQ(presented[0].pixels.At(5, 5), kRed);
    EXPECT_EQ(presented[0].pixels.At(50, 50), kBackground) << "from the cache, not rebuilt";
  }
}

// ---- Layered switches ----

TEST_F(FormCompositionTest, OnlySetLayeredModeChangesWhetherTheFormIsPresentedLayered) {
  HWND window = Create(true);
  ShowOnce(window);
  form().Painting().OnPaint(window, nullptr);  // the first show
  presenter.Clear();

  form().SetLayeredMode(false);
  EXPECT_FALSE(form().IsLayered());
  EXPECT_EQ(ReadOwnProperty(window, kLayeredFormProperty), 0);
  EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_EQ(presenter.Presents().size(), 1u) << "refreshed";
  EXPECT_EQ(presenter.Presents()[0].kind, Kind::kCopy);

  presenter.Clear();
  EXPECT_TRUE(form().Painting().SetLayered(nullptr, true, false));
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_FALSE(form().IsLayered());
  EXPECT_EQ(ReadOwnProperty(window, kLayeredFormProperty), 0);
  form().Refresh(false);
  EXPECT_TRUE(presenter.Presents().empty());  // still painted on WM_PAINT

  form().SetLayeredMode(true);
  EXPECT_TRUE(form().IsLayered());
  EXPECT_EQ(ReadOwnProperty(window, kLayeredFormProperty), 1);
  EXPECT_FALSE(presenter.Presents().empty());
}

TEST_F(FormCompositionTest, UpdateLayeredFromCachePresentsTheCacheOnlyWithTheStyleFlag) {
  HWND window = Create(true);
  ShowOnce(window);
  form().Redraw(false, false);
  form().Painting().UpdateLayeredFromCache(RECT{});
  EXPECT_TRUE(presenter.Presents().empty());

  form().Painting().SetLayered(nullptr, true, true);
  const std::vector<Call> presented = presenter.Presents();
  ASSERT_EQ(presented.size(), 1u);
  const Call& call = presented[0];
  EXPECT_EQ(call.kind, Kind::kLayeredAt);
  EXPECT_EQ(call.window, window);
  EXPECT_EQ(call.position.x, 50);
  EXPECT_EQ(call.position.y, 40);
  EXPECT_EQ(call.size.cx, kWidth);
  EXPECT_EQ(call.size.cy, kHeight);
  EXPECT_EQ(call.alpha, form().GetBackgroundAlpha() & 0xFF);
  EXPECT_EQ(call.pixels.At(1, 1), kBackground);
}

TEST_F(FormCompositionTest, ModifyWindowLongAnswersWhetherTheValueChanged) {
  HWND window = Create(false);
  const LONG_PTR before = GetWindowLongPtrW(window, GWL_EXSTYLE);
  EXPECT_EQ(FormPainting::ModifyWindowLong(window, GWL_EXSTYLE, WS_EX_LAYERED, 0), 0);
  EXPECT_EQ(FormPainting::ModifyWindowLong(window, GWL_EXSTYLE, 0, WS_EX_TOOLWINDOW & before), 0);
  EXPECT_EQ(FormPainting::ModifyWindowLong(window, GWL_EXSTYLE, 0, WS_EX_ACCEPTFILES, SWP_FRAMECHANGED), 1);
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE), before | WS_EX_ACCEPTFILES);
}

// ---- Reading the picture ----

TEST_F(FormCompositionTest, PixelQueriesReadTheCompositeWithItsAlpha) {
  HWND window = Create(false);
  ShowOnce(window);
  form().Redraw(false, false);
  EXPECT_EQ(form().Painting().IsCompositePixelEmpty(0, 0), 0);  // no composite yet
  AddPatch({0, 0, 10, 10}, 0xFF000000);             // opaque black is not empty
  ComposeWindowImage(window);
  PixelOf(form().Painting().MutableComposite(), 20, 20) = 0;

  EXPECT_EQ(form().Painting().IsCompositePixelEmpty(5, 5), 0);
  EXPECT_EQ(form().Painting().IsCompositePixelEmpty(20, 20), 1);
  EXPECT_EQ(form().Painting().IsCompositePixelEmpty(kWidth, 0), 0);
  EXPECT_EQ(form().GetCompositePixelColor(5, 5), 0);
  EXPECT_EQ(form().GetCompositePixelColor(30, 30), static_cast<int>(RGB(0x10, 0x20, 0x30)));
}

TEST_F(FormCompositionTest, PixelColourOfALayeredFormRenewsTheComposite) {
  HWND window = Create(true);
  ShowOnce(window);
  form().Redraw(false, false);
  ComposeWindowImage(window);
  AddPatch({0, 0, 10, 10}, kRed);
  EXPECT_EQ(At(form().Composite(), 5, 5), kBackground);

  EXPECT_EQ(form().GetCompositePixelColor(5, 5), static_cast<int>(RGB(0xFF, 0, 0)));
  EXPECT_EQ(At(form().Composite(), 5, 5), kRed);

  SkinForm windowless;
  EXPECT_EQ(windowless.GetCompositePixelColor(0, 0), -1);
}

TEST_F(FormCompositionTest, PlainFormsAnswerPixelColoursFromTheStoredComposite) {
  HWND window = Create(false);
  ShowOnce(window);
  form().Redraw(false, false);
  ComposeWindowImage(window);
  AddPatch({0, 0, 10, 10}, kRed);
  EXPECT_EQ(form().GetCompositePixelColor(5, 5), static_cast<int>(RGB(0x10, 0x20, 0x30)));
}

TEST_F(FormCompositionTest, CopyDCToCompositeWritesOverTheWholeWindow) {
  HWND window = Create(false);
  form().Redraw(false, false);
  ComposeWindowImage(window);
  MemoryDc source = CreateMemoryDc(RECT{0, 0, kWidth, kHeight});
  Fill(source, kGreen);
  form().Painting().CopyDCToComposite(source.Dc());
  EXPECT_EQ(At(form().Composite(), 0, 0), kGreen);
  EXPECT_EQ(At(form().Composite(), kWidth - 1, kHeight - 1), kGreen);
}

TEST_F(FormCompositionTest, SnapshotIsABitmapOfTheWindowScaledWhenAsked) {
  ShowOnce(Create(true));
  form().Redraw(false, false);
  AddPatch({kWidth / 2, 0, kWidth, kHeight}, kRed);

  const ByteSet whole = form().SnapshotToImage();
  ASSERT_GT(whole.size(), 2u);
  EXPECT_EQ(whole[0], 'B');
  EXPECT_EQ(whole[1], 'M');
  const test::PixelBuffer decoded = test::DecodeImage(whole);
  ASSERT_EQ(decoded.width, kWidth);
  ASSERT_EQ(decoded.height, kHeight);
  EXPECT_EQ(decoded.RgbAt(10, 10), kBackground & 0xFFFFFF);
  EXPECT_EQ(decoded.RgbAt(kWidth - 10, 10), kRed & 0xFFFFFF);

  const test::PixelBuffer half = test::DecodeImage(form().SnapshotToImage({}, kWidth / 2, kHeight / 2));
  ASSERT_EQ(half.width, kWidth / 2);
  ASSERT_EQ(half.height, kHeight / 2);
  EXPECT_EQ(half.RgbAt(5, 5), kBackground & 0xFFFFFF);
  EXPECT_EQ(half.RgbAt(kWidth / 2 - 5, kHeight / 2 - 5), kRed & 0xFFFFFF);  // scaled, not cut
}

}  // namespace
