#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "first_show.h"
#include "../drawing/image_samples.h"
#include "app/shell/window_properties.h"
#include "recording_presenter.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/drawing/memory_dc.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr int kWidth = 120, kHeight = 80;
constexpr COLORREF kRedColor = RGB(255, 0, 0), kGreenColor = RGB(0, 255, 0), kBlueColor = RGB(0, 0, 255);
constexpr uint32_t kGreen = 0xFF00FF00;

RECT TestWorkArea() { return RECT{0, 0, 1024, 728}; }

// A form whose records the tests read and set.
class BackgroundForm : public SkinForm {
 public:
  const FormBackground::State& background() { return Background().state(); }
  const FormBackground::CrossFade& crossFade() { return Background().state().crossFade; }
};

// Top-down pixel of a picture the form keeps.
uint32_t PixelOf(const MemoryDc& picture, int x, int y) {
  GdiFlush();
  return picture.Bits()[static_cast<size_t>(picture.Height() - 1 - y) * picture.Width() + x];
}

// The largest difference of any channel, alpha included.
int ChannelDistance(uint32_t a, uint32_t b) {
  int distance = 0;
  for (int shift = 0; shift < 32; shift += 8)
    distance = std::max(distance, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return distance;
}

// The new colour at the step's alpha over the old one, both opaque.
uint32_t Blend(uint32_t from, uint32_t to, int alpha) {
  uint32_t result = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
    result |= static_cast<uint32_t>((b * alpha + a * (255 - alpha)) / 255) << shift;
  }
  return result;
}

intptr_t Property(HWND window, const wchar_t* name) { return ReadOwnProperty(window, name); }

using Kind = test::RecordingPresenter::Kind;

UINT_PTR RefusedTimer(HWND, UINT_PTR, UINT) { return 0; }

class FormBackgroundTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetWorkAreaRoutineForTesting(TestWorkArea);
    presenter.keepPixels = true;
  }
  void TearDown() override {
    Discard();
    SetWindowTimerRoutineForTesting(nullptr);
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }

  void Discard() {
    if (!form) return;
    if (HWND window = form->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    form.reset();
  }

  HWND Make(bool layered, COLORREF color = kRedColor, FormCreateOptions options = {}) {
    Discard();
    form = std::make_unique<BackgroundForm>();
    options.visible = options.visible.value_or(false);
    options.layered = layered;
    options.width = kWidth;
    options.height = kHeight;
    options.backgroundColor = color;
    HWND window = form->Create(options);
    EXPECT_NE(window, nullptr);
    // The composite every step renews exists from here on: counts of live pictures leave it out.
    ComposeIntoComposite(window);
    presenter.Clear();
    return window;
  }

  // A hidden form never shown draws nothing: one whose pictures a test reads is shown first
  // and draws once more as a show would.
  void ShowOnce(HWND window) {
    EXPECT_TRUE(test::ShowUntilFirstPaint(*form));
    form->Redraw(false, true);
    ComposeIntoComposite(window);
    presenter.Clear();
  }

  // One cross-fade tick, as the timer would deliver it.
  void Tick(HWND window) { SendMessageW(window, WM_TIMER, kCrossFadeTimerId, 0); }

  static BackgroundChange FadeTo(COLORREF color) {
    BackgroundChange change;
    change.color = color;
    change.crossFade = true;
    change.interval = 100000;  // the test delivers the ticks
    return change;
  }

  // The whole pictures presented, each what the form showed then.
  std::vector<test::PixelBuffer> Frames() const {
    std::vector<test::PixelBuffer> frames;
    for (const test::RecordingPresenter::Call& call : presenter.Of({Kind::kLayered, Kind::kCopy}))
      frames.push_back(call.pixels);
    return frames;
  }

  std::unique_ptr<BackgroundForm> form;
  test::RecordingPresenter presenter;
  test::ScopedFormPresenter presenting{presenter};
};

// ---- Cross-fade ----

TEST_F(FormBackgroundTest, CrossFadeShowsTenStepsThenTheNewBackgroundAlone) {
  HWND window = Make(true);
  ShowOnce(window);
  const int livePictures = LiveMemoryDcCount();
  form->SetBackground(FadeTo(kGreenColor));

  EXPECT_EQ(form->crossFade().timerId, kCrossFadeTimerId);
  EXPECT_EQ(Property(window, kCrossFadeRunningProperty), 1);
  EXPECT_EQ(Property(window, kCrossFadeSourceProperty), reinterpret_cast<intptr_t>(form->Background().CrossFadeSourceDc()));
  EXPECT_EQ(Property(window, kCrossFadeAlphaProperty), 25);
  EXPECT_EQ(PixelOf(form->crossFade().source, 60, 40), 0xFFFF0000u) << "the source is the old background";
  EXPECT_EQ(LiveMemoryDcCount(), livePictures + 1);
  EXPECT_TRUE(Frames().empty()) << "nothing is shown before the first tick";

  for (int step = 1; step <= 9; ++step) {
    Tick(window);
    EXPECT_EQ(Property(window, kCrossFadeAlphaProperty), 25 * step);
    EXPECT_EQ(Property(window, kCrossFadeRunningProperty), 1);
    ASSERT_EQ(Frames().size(), static_cast<size_t>(step));
    const uint32_t shown = Frames().back().At(60, 40);
    EXPECT_LE(ChannelDistance(shown, Blend(0xFFFF0000, kGreen, 25 * step)), 2) << step << ": " << std::hex << shown;
  }

  Tick(window);
  ASSERT_EQ(Frames().size(), 10u);
  EXPECT_EQ(Frames().back().At(60, 40), kGreen);
  EXPECT_EQ(PixelOf(form->Painting().Composite(), 60, 40), kGreen);
  for (const wchar_t* name : {kCrossFadeRunningProperty, kCrossFadeSourceProperty, kCrossFadeAlphaProperty})
    EXPECT_EQ(Property(window, name), 0);
  EXPECT_EQ(form->Background().CrossFadeSourceDc(), nullptr);
  EXPECT_EQ(LiveMemoryDcCount(), livePictures);
  EXPECT_FALSE(KillTimer(window, kCrossFadeTimerId)) << "the timer is gone";

  Tick(window);
  EXPECT_EQ(Frames().size(), 10u) << "a late tick finds no fade";
}

TEST_F(FormBackgroundTest, RestartInTheMiddleStartsAgainFromWhatTheCacheShowed) {
  HWND window = Make(true);
  ShowOnce(window);
  const int livePictures = LiveMemoryDcCount();
  form->SetBackground(FadeTo(kGreenColor));
  for (int step = 1; step <= 3; ++step) Tick(window);
  const HDC firstSource = form->Background().CrossFadeSourceDc();

  form->SetBackground(FadeTo(kBlueColor));
  EXPECT_NE(form->Background().CrossFadeSourceDc(), firstSource);
  EXPECT_EQ(LiveMemoryDcCount(), livePictures + 1) << "the first source is gone";
  EXPECT_EQ(Property(window, kCrossFadeAlphaProperty), 25);
  EXPECT_EQ(PixelOf(form->crossFade().source, 60, 40), kGreen) << "the cache, not the blend on screen";

  presenter.Clear();
  Tick(window);
  ASSERT_EQ(Frames().size(), 1u);
  EXPECT_LE(ChannelDistance(Frames()[0].At(60, 40), Blend(kGreen, 0xFF0000FF, 25)), 2);
  for (int step = 2; step <= 10; ++step) Tick(window);
  EXPECT_EQ(Frames().back().At(60, 40), 0xFF0000FFu);
  EXPECT_EQ(LiveMemoryDcCount(), livePictures);
}

TEST_F(FormBackgroundTest, WithoutATimerTheNewBackgroundShowsAtOnce) {
  SetWindowTimerRoutineForTesting(RefusedTimer);
  HWND window = Make(false);
  ShowOnce(window);
  const int livePictures = LiveMemoryDcCount();
  form->SetBackground(FadeTo(kGreenColor));

  ASSERT_EQ(Frames().size(), 1u);
  EXPECT_EQ(Frames()[0].At(60, 40), kGreen);
  for (const wchar_t* name : {kCrossFadeRunningProperty, kCrossFadeSourceProperty, kCrossFadeAlphaProperty})
    EXPECT_EQ(Property(window, name), 0);
  EXPECT_EQ(form->Background().CrossFadeSourceDc(), nullptr);
  EXPECT_EQ(LiveMemoryDcCount(), livePictures);
  Tick(window);
  EXPECT_EQ(Frames().size(), 1u);
}

// ---- What SetBackground changes and whom it tells ----

TEST_F(FormBackgroundTest, OnlyWhatIsGivenChanges) {
  ShowOnce(Make(true));
  const ByteSet image = test::MakeSolidPng(8, 8, 0xFF336699);
  BackgroundChange first;
  first.alpha = 200;
  first.imageBytes = image;
  first.imageMode = 3;
  form->SetBackground(first);
  form->SetBackground(BackgroundChange{});
  EXPECT_EQ(form->GetBackgroundColor(), static_cast<int>(kRedColor));
  EXPECT_EQ(form->GetBackgroundAlpha(), 200);
  EXPECT_EQ(form->GetBackgroundImageBytes(), image);
  EXPECT_EQ(form->GetBackgroundImageMode(), 3);
  EXPECT_EQ(Frames().size(), 2u) << "each change is redrawn and presented";

  form->SetBackgroundImageMode(std::nullopt);
  EXPECT_EQ(form->GetBackgroundImageMode(), 0);
  EXPECT_EQ(Frames().size(), 2u);
  form->SetBackgroundImageMode(2, true);
  EXPECT_EQ(form->GetBackgroundImageMode(), 2);
  EXPECT_EQ(Frames().size(), 3u);
}

TEST_F(FormBackgroundTest, EmbeddedChildrenHearOfTheChangeOnlyFromAFormThatIsNotLayered) {
  for (const bool layered : {false, true}) {
    HWND window = Make(layered);
    ShowOnce(window);
    int told = 0;
    test::TestWindow child(20, 20, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == private_message::kBackgroundChanged) ++told;
      return std::nullopt;
    });
    RegistryEntryOf(window)->embeddedWindows.push_back(child.hwnd());
    form->SetBackground(BackgroundChange{});
    EXPECT_EQ(told, layered ? 0 : 1) << layered;
    EXPECT_EQ(Frames().size(), 1u) << layered;
    RegistryEntryOf(window)->embeddedWindows.clear();
  }
}

TEST_F(FormBackgroundTest, AnEmbeddedFormOnlyAsksForItsNextPaint) {
  for (const bool hostLayered : {false, true}) {
    SCOPED_TRACE(hostLayered);
    Discard();
    form = std::make_unique<BackgroundForm>();
    test::TestWindow host;
    if (hostLayered) SetNumberProperty(host.hwnd(), kLayeredFormProperty, 1);
    test::TestWindow child(kWidth, kHeight, WS_CHILD | WS_VISIBLE, 0, {}, host.hwnd());
    EmbedOptions options;
    options.backgroundColor = kRedColor;
    HWND window = form->TakeOverChildWindow(child.hwnd(), options);
    ASSERT_EQ(window, child.hwnd());
    SendMessageW(window, WM_PAINT, 0, 0);  // its first paint
    ASSERT_FALSE(form->Painting().IsPaintPending());
    ValidateRect(window, nullptr);
    presenter.Clear();
    const uint32_t cached = PixelOf(form->Painting().BackgroundCache(), 60, 40);

    BackgroundChange change;
    change.color = kGreenColor;
    form->SetBackground(change);
    EXPECT_TRUE(form->Painting().IsPaintPending());
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(PixelOf(form->Painting().BackgroundCache(), 60, 40), cached) << "not redrawn by itself";
    MSG posted{};
    EXPECT_EQ(PeekMessageW(&posted, window, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_POSTMESSAGE) != FALSE, hostLayered);
    EXPECT_EQ(GetUpdateRect(window, nullptr, FALSE) != FALSE, !hostLayered);
    Discard();
  }
}

// ---- The prepared image ----

TEST_F(FormBackgroundTest, TheImageIsPreparedAtItsOffsetAndRemovedByEmptyBytes) {
  Make(true);
  // Blue channel = column, so every column is told apart.
  const ByteSet image = test::MakePng(30, 20, [](int x, int) -> uint32_t { return 0xFF000000u | static_cast<uint32_t>(x); });
  form->SetBackgroundImageOffset(10, 0);
  BackgroundChange change;
  change.imageBytes = image;
  change.imageMode = 0;
  form->SetBackground(change);

  const MemoryDc& prepared = form->background().image;
  ASSERT_EQ(prepared.Width(), 30);
  ASSERT_EQ(prepared.Height(), 20);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelOf(prepared, x, 10), 0u) << "uncovered column " << x;
  EXPECT_EQ(PixelOf(prepared, 10, 10), 0xFF000000u);
  EXPECT_EQ(PixelOf(prepared, 29, 10), 0xFF000013u) << "the image's column 19: the last ten are cut off";
  EXPECT_FALSE(form->background().sliced);

  change.imageBytes = ByteSet{};
  form->SetBackground(change);
  EXPECT_FALSE(form->background().image);
  EXPECT_FALSE(form->background().sliced);
  EXPECT_TRUE(form->GetBackgroundImageBytes().empty());
}

TEST_F(FormBackgroundTest, AnImageWithGuideMarksIsDrawnSliced) {
  Make(true);
  // Magenta guides in the second row and column.
  const ByteSet guided = test::MakePng(12, 10, [](int x, int y) -> uint32_t {
    return x == 1 || y == 1 ? 0xFFFF00FF : 0xFF204080;
  });
  BackgroundChange change;
  change.imageBytes = guided;
  form->SetBackground(change);
  EXPECT_TRUE(form->background().sliced);
  EXPECT_TRUE(form->background().painter.IsConfigured());

  change.imageBytes = test::MakeSolidPng(12, 10, 0xFF204080);
  form->SetBackground(change);
  EXPECT_FALSE(form->background().sliced);
  EXPECT_FALSE(form->background().painter.IsConfigured());
}

// ---- Image layers ----

TEST_F(FormBackgroundTest, LayersAreAddedWithTheirDefaultsAndMovedByIndex) {
  ShowOnce(Make(true));
  const ByteSet image = test::MakeSolidPng(6, 6, 0xFF00FF00);
  EXPECT_EQ(form->AddImageLayer(image, 5, 6), 1);
  MemoryDc source = CreateMemoryDc(RECT{0, 0, 10, 10});
  EXPECT_EQ(form->Background().AddDCLayer(source.Dc(), 10, 10, 1, 2, 3, 4, 128), 2);
  EXPECT_TRUE(Frames().empty()) << "no redraw unless asked";

  const std::vector<ImageLayer>& layers = form->background().layers;
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].kind, 0);
  EXPECT_TRUE(layers[0].painter.IsConfigured());
  EXPECT_EQ(layers[0].width, kWidth);
  EXPECT_EQ(layers[0].height, kHeight);
  EXPECT_EQ(layers[0].alpha, 255);
  EXPECT_EQ(layers[1].kind, 1);
  EXPECT_EQ(layers[1].sourceDc, source.Dc());
  EXPECT_EQ(layers[1].width, 3);
  EXPECT_EQ(layers[1].alpha, 128);

  EXPECT_EQ(form->Background().MoveImageLayer(std::nullopt, 40), 1);
  EXPECT_EQ(layers[0].x, 40);
  EXPECT_EQ(layers[0].y, 6) << "what is not given stays";
  EXPECT_EQ(Frames().size(), 1u) << "redrawn unless told not to";
  EXPECT_EQ(form->Background().MoveImageLayer(2, std::nullopt, 9, std::nullopt, 7, false), 1);
  EXPECT_EQ(layers[1].y, 9);
  EXPECT_EQ(layers[1].height, 7);
  EXPECT_EQ(Frames().size(), 1u);
  for (const int bad : {0, 3, -1}) EXPECT_EQ(form->Background().MoveImageLayer(bad, 1, 1), 0) << bad;
  EXPECT_EQ(layers[1].x, 1) << "a bad index changes nothing";
  EXPECT_EQ(Frames().size(), 1u);
}

// A row off by one would call the neighbouring operation.
TEST_F(FormBackgroundTest, LayerOffsetAndFadeOperationsAreReachableByTheirNumbers) {
  HWND window = Make(true);
  MemoryDc source = CreateMemoryDc(RECT{0, 0, 10, 10});
  auto call = [&](int number, const EventArgs& args) {
    const MethodThunk& thunk = form->GetOwnMethodThunk(number, static_cast<int>(args.Count()));
    EXPECT_TRUE(thunk) << number;
    return thunk ? thunk.Call(args) : -1;
  };
  EXPECT_EQ(call(74, {reinterpret_cast<intptr_t>(source.Dc()), 10, 10, 1, 2, 3, 4, 128, 0}), 1);
  EXPECT_EQ(call(75, {1, 40}), 1);
  const ImageLayer& layer = form->background().layers.at(0);
  EXPECT_EQ(layer.x, 40);
  EXPECT_EQ(layer.y, 2) << "not passed, not given";
  EXPECT_EQ(layer.height, 4);
  call(92, {10, 5});
  EXPECT_EQ(form->Background().kept().imageX, 10);
  EXPECT_EQ(form->Background().kept().imageY, 5);
  call(45, {3, 0});
  EXPECT_EQ(form->GetBackgroundImageMode(), 3);
  call(67, {100000});
  EXPECT_EQ(Property(window, kCrossFadeRunningProperty), 1);
  EXPECT_EQ(form->crossFade().timerId, kCrossFadeTimerId);
}

// ---- Brush flattening ----

TEST_F(FormBackgroundTest, BrushFlattenModeReadsSetsAndRefusesAnUnregisteredWindow) {
  HWND window = Make(true);
  ShowOnce(window);
  EXPECT_EQ(form->Background().BrushFlattenMode(), 0);
  EXPECT_EQ(form->Background().BrushFlattenMode(nullptr, 2), 2);
  EXPECT_EQ(RegistryEntryOf(window)->brushFlattenMode, 2);
  EXPECT_EQ(Frames().size(), 1u) << "the form is refreshed";
  EXPECT_EQ(form->Background().BrushFlattenMode(window, 0), 2) << "mode 0 only reads";
  EXPECT_EQ(form->Background().BrushFlattenMode(window, 1, false), 1);
  EXPECT_EQ(Frames().size(), 1u);
  test::TestWindow stranger;
  EXPECT_EQ(form->Background().BrushFlattenMode(stranger.hwnd(), 2), -1);
  EXPECT_EQ(form->Background().BrushFlattenMode(window), 1);
}

// ---- Window region ----

TEST_F(FormBackgroundTest, ARegionCutsOnlyAFormThatIsNotLayered) {
  StatePainter shadow;
  shadow.SetColorMode(0x80000000, 0, 0, 0, 0, 4, 12);
  struct Case {
    const char* name;
    bool layered, rounded, clip;
    const StatePainter* shadow;
    bool region;
  };
  const Case cases[] = {
      {"rounded and clipped", false, true, true, nullptr, true},
      {"rounded only", false, true, false, nullptr, false},
      {"clipped only", false, false, true, nullptr, false},
      {"with a shadow", false, false, false, &shadow, true},
      {"layered", true, true, true, nullptr, false},
  };
  for (const Case& c : cases) {
    FormCreateOptions options;
    options.rounded = c.rounded;
    options.clipToRegion = c.clip;
    options.cornerRadius = 10;
    options.shadowStyle = c.shadow;
    HWND window = Make(c.layered, kRedColor, options);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(window, region);
    EXPECT_EQ(kind != ERROR, c.region) << c.name;
    if (kind != ERROR) {
      EXPECT_FALSE(PtInRegion(region, 0, 0)) << c.name << ": the corner is cut";
      EXPECT_TRUE(PtInRegion(region, kWidth / 2, kHeight / 2)) << c.name;
      EXPECT_TRUE(PtInRegion(region, kWidth - 1, kHeight / 2)) << c.name;
    }
    DeleteObject(region);
  }

  // A region set before stays on a layered form.
  HWND window = Make(true);
  SetWindowRgn(window, CreateRectRgn(0, 0, 7, 7), FALSE);
  form->Background().ApplyWindowRegion();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(window, region), ERROR);
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_EQ(box.right, 7);
  EXPECT_EQ(box.bottom, 7);
  DeleteObject(region);
}

}  // namespace

// ---- A ground kept at full alpha ----

// With no cache to renew the layered picture from, a plain ground is filled in for it.
TEST_F(FormBackgroundTest, APlainGroundIsPresentedFromItsColourWhereTheCacheWouldBe) {
  FormCreateOptions options;
  options.captionShown = false;
  options.backgroundAlpha = 230;
  HWND window = Make(true, RGB(200, 120, 40), options);
  ShowOnce(window);
  form->Background().KeepGroundAtFullAlpha(true);
  form->Redraw(false, false);
  ASSERT_TRUE(form->Painting().HasPlainGround());
  ASSERT_FALSE(form->Painting().BackgroundCache());
  presenter.Clear();

  form->Painting().SetLayered(nullptr, true, true);
  const auto presented = presenter.Of({Kind::kLayeredAt});
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].alpha, 230);
  EXPECT_EQ(presented[0].pixels.At(kWidth / 2, kHeight / 2), 0xFFC87828u) << "the ground at full alpha, as the cache held it";
}

TEST_F(FormBackgroundTest, AnAlphaChangeOfAKeptGroundShowsWhatARebuildAtThatAlphaShows) {
  struct Case {
    const char* name;
    bool rounded;
    int lineAlpha;  // of the border lines; 0 draws none
    bool kept;      // the ground stays at full alpha in the cache
    bool plain;     // one colour over the whole window: no cache, composing fills it in
  };
  const Case cases[] = {
      {"rectangle", false, 0, true, true},
      {"rounded", true, 0, true, false},
      {"rounded with border lines over the ground", true, 255, false, false},
  };
  for (const Case& c : cases) {
    for (const int alpha : {0, 1, 90, 200, 255}) {
      const std::string name = std::string(c.name) + " at " + std::to_string(alpha);
      FormCreateOptions options;
      options.rounded = c.rounded;
      options.clipToRegion = true;
      options.cornerRadius = 14;
      options.borderColor = RGB(20, 40, 60);
      options.captionShown = false;
      options.backgroundAlpha = 230;
      HWND window = Make(true, RGB(200, 120, 40), options);
      ShowOnce(window);
      form->Frame().SetBorderAlpha(c.lineAlpha);
      form->Background().KeepGroundAtFullAlpha(true);
      // Controls over the ground: a half-transparent one across a rounded corner, an opaque one.
      struct Control {
        test::TestComponent element;
        ComponentRegistration registration;
      } controls[2];
      const RECT rects[] = {{0, 0, 30, 20}, {50, 30, 80, 50}};
      const uint32_t colours[] = {0x80102040, 0xFF2040C0};
      for (int i = 0; i < 2; ++i) {
        controls[i].registration = AddComponent(window, controls[i].element, 0, kKindStyledButton, rects[i]);
        ComponentRecord* record = controls[i].registration.Record();
        ASSERT_NE(record, nullptr) << name;
        record->surface = CreateMemoryDc(RECT{0, 0, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top});
        GdiFlush();
        std::fill_n(record->surface.Bits(), record->surface.Width() * record->surface.Height(), colours[i]);
      }
      form->Redraw(false, false);
      presenter.Clear();

      BackgroundChange change;
      change.alpha = alpha;
      form->SetBackground(change);
      ASSERT_EQ(Frames().size(), 1u) << name;
      const test::PixelBuffer changed = Frames().back();
      EXPECT_EQ(form->Painting().HasPlainGround(), c.plain) << name;
      if (c.plain)
        EXPECT_FALSE(form->Painting().BackgroundCache()) << name << ": no picture of the window's size keeps it";
      else
        EXPECT_EQ(static_cast<int>(PixelOf(form->Painting().BackgroundCache(), kWidth / 2, kHeight / 2) >> 24),
                  c.kept ? 255 : alpha)
            << name << ": a kept ground is not painted again";

      form->Background().KeepGroundAtFullAlpha(false);
      form->Redraw(true, false);
      const test::PixelBuffer rebuilt = Frames().back();
      ASSERT_EQ(rebuilt.pixels.size(), changed.pixels.size()) << name;
      int differing = 0;
      for (size_t i = 0; i < rebuilt.pixels.size(); ++i) {
        if (ChannelDistance(rebuilt.pixels[i], changed.pixels[i]) <= 1) continue;
        if (differing++ == 0)
          ADD_FAILURE() << name << ": first at (" << i % kWidth << ", " << i / kWidth << ") " << std::hex
                        << changed.pixels[i] << " against " << rebuilt.pixels[i];
      }
      EXPECT_EQ(differing, 0) << name;
      if (c.rounded && alpha > 0) {
        // The corner is cut out of the ground and the middle shows it at its alpha.
        EXPECT_EQ(rebuilt.At(kWidth - 1, kHeight - 1), 0u) << name;
        EXPECT_EQ(rebuilt.AlphaAt(kWidth / 2, kHeight - 10), alpha) << name;
      }
    }
  }
}

TEST_F(FormBackgroundTest, ACrossFadeOfAKeptGroundShowsTheFramesOfOnePaintedAtItsAlpha) {
  std::vector<test::PixelBuffer> frames[2];
  for (const bool kept : {false, true}) {
    FormCreateOptions options;
    options.captionShown = false;
    options.backgroundAlpha = 120;
    HWND window = Make(true, kRedColor, options);
    ShowOnce(window);
    form->Background().KeepGroundAtFullAlpha(kept);
    form->Redraw(false, false);
    presenter.Clear();
    form->SetBackground(FadeTo(kGreenColor));
    for (int step = 1; step <= 10; ++step) Tick(window);
    frames[kept] = Frames();
  }
  ASSERT_EQ(frames[true].size(), 10u);
  ASSERT_EQ(frames[false].size(), 10u);
  for (size_t step = 0; step < 10; ++step) {
    int largest = 0;
    for (size_t i = 0; i < frames[true][step].pixels.size(); ++i)
      largest = std::max(largest, ChannelDistance(frames[true][step].pixels[i], frames[false][step].pixels[i]));
    EXPECT_LE(largest, 1) << "step " << step + 1;
  }
  EXPECT_EQ(frames[true].back().AlphaAt(kWidth / 2, kHeight / 2), 120);
}
