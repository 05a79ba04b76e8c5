#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "first_show.h"
#include "app/shell/window_properties.h"
#include "recording_presenter.h"
#include "support/pixels.h"
#include "ui/core/component_rendering.h"
#include "ui/core/library_fixture.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// A form whose remembered outer size, caption rectangle and host a test may set, and whose
// skin may be left out or replaced by a plain fill, so that what the cache holds does not
// depend on how the skin looks.
class TestableForm : public SkinForm {
 public:
  void SetRememberedSize(int rememberedWidth, int rememberedHeight) { Placement().SetWindowSize(rememberedWidth, rememberedHeight); }
  const MemoryDc& Composite() const { return Painting().Composite(); }

  void DrawSkin(GdipCanvas& canvas) override {
    if (skin == Skin::Real) return SkinForm::DrawSkin(canvas);
    if (skin == Skin::None) return;
    // Left half red, right half green.
    const MemoryDc& cache = Painting().BackgroundCache();
    GdiFlush();
    for (int y = 0; y < cache.Height(); ++y)
      for (int x = 0; x < cache.Width(); ++x) cache.Bits()[y * cache.Width() + x] = x < cache.Width() / 2 ? kRed : kGreen;
  }
  enum class Skin { Real, None, Halves } skin = Skin::Real;
};

// A windowless control that paints its surface one solid colour, ends its paint as every
// control does, and logs its index.
class SolidComponent : public UiElement {
 public:
  int Register(HWND form, const RECT& rect, std::vector<int>* paintLog) {
    log = paintLog;
    hostWindow = form;
    componentRegistration = AddComponent(form, *this, 0, kKindStyledButton, rect);
    componentIndex = componentRegistration.ComponentIndex();
    SetGeometry({.formX = static_cast<int>(rect.left), .formY = static_cast<int>(rect.top),
                 .width = static_cast<int>(rect.right - rect.left),
                 .height = static_cast<int>(rect.bottom - rect.top)});
    return componentIndex;
  }
  ComponentRecord* record() const { return componentRegistration.Record(); }
  void Release() { componentRegistration.Release(); }

  void Paint(PaintReason, intptr_t, intptr_t) override {
    if (log) log->push_back(componentIndex);
    ComponentRecord* own = record();
    if (!own) return;
    own->surface = CreateMemoryDc(RECT{0, 0, own->FormRect().right - own->FormRect().left, own->FormRect().bottom - own->FormRect().top});
    GdiFlush();
    std::fill_n(own->surface.Bits(), own->surface.Width() * own->surface.Height(), kGreen);
    GdipCanvas canvas;
    canvas.FromHdc(own->surface.Dc());
    graphicsGiven = canvas.GetGraphics();
    DrawComponentAndHook(hostWindow, own->DrawHook(), own->DrawHookEnabled() ? 1 : 0, componentIndex,
                         canvas.GetGraphics(), own->surface.Dc());
  }

  std::vector<int>* log = nullptr;
  Gdiplus::GpGraphics* graphicsGiven = nullptr;
};

using Kind = test::RecordingPresenter::Kind;

class FormRenderingTest : public test::LibraryTest {
 protected:
  void TearDown() override {
    if (HWND window = form.WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    LibraryTest::TearDown();
  }

  // Without a caption shown, only the skin reaches the cache.
  HWND CreateForm(bool layered = true, bool captionShown = true, const std::string& title = {}) {
    FormCreateOptions options;
    options.visible = false;
    options.captionShown = captionShown;
    options.title = title;
    options.x = 20;
    options.y = 30;
    options.width = 240;
    options.height = 160;
    options.layered = layered;
    HWND window = form.Create(options);
    // Its pictures are read, and a hidden form never shown draws nothing: it is shown
    // first.
    if (window && !test::ShowUntilFirstPaint(form)) return nullptr;
    return window;
  }
  ComponentRecord* Record(int index) { return RegistryEntryOf(form.WindowHandle())->Component(index); }

  TestableForm form;
  test::RecordingPresenter presenter;
  test::ScopedFormPresenter presenting{presenter};
};

HDC PropertyDc(HWND window, const wchar_t* name) { return reinterpret_cast<HDC>(ReadOwnProperty(window, name)); }

// ---- The background cache ----

TEST_F(FormRenderingTest, RedrawWithoutPresentBuildsTheCacheAndLeavesTheCompositeAlone) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  form.Painting().MutableComposite() = CreateMemoryDc(RECT{0, 0, 240, 160});
  HDC composite = form.Composite().Dc();
  SetNumberProperty(window, kCompositeProperty, reinterpret_cast<intptr_t>(composite));
  presenter.Clear();

  form.Redraw(false, false);

  RECT client{};
  GetClientRect(window, &client);
  ASSERT_NE(form.GetBackgroundCacheDC(), nullptr);
  EXPECT_EQ(PropertyDc(window, kBackgroundCacheProperty), form.GetBackgroundCacheDC());
  EXPECT_TRUE(presenter.Presents().empty());
  EXPECT_EQ(form.Composite().Dc(), composite);
  EXPECT_EQ(PropertyDc(window, kCompositeProperty), composite);
  BITMAP bitmap{};
  ASSERT_NE(GetObjectW(GetCurrentObject(form.GetBackgroundCacheDC(), OBJ_BITMAP), sizeof bitmap, &bitmap), 0);
  EXPECT_EQ(bitmap.bmWidth, client.right);
  EXPECT_EQ(bitmap.bmHeight, client.bottom);
  EXPECT_EQ(bitmap.bmBitsPixel, 32);

  // Once the show animation has started, every redraw ends the pending paint.
  form.Painting().MarkPaintPending();
  ASSERT_TRUE(form.Painting().IsPaintPending());
  SetNumberProperty(window, kShowAnimationStartedProperty, 1);
  form.Redraw(false, false);
  EXPECT_FALSE(form.Painting().IsPaintPending());
}

TEST_F(FormRenderingTest, RememberedSizeReplacesTheClientSizeOnlyWhenBothAreGiven) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  RECT client{};
  GetClientRect(window, &client);
  struct Case {
    int width, height;
    LONG expectedWidth, expectedHeight;
  };
  const Case cases[] = {
      {0, 0, client.right, client.bottom},
      {250, 0, client.right, client.bottom},
      {0, 180, client.right, client.bottom},
      {250, 180, 250, 180},
  };
  for (const Case& c : cases) {
    form.SetRememberedSize(c.width, c.height);
    form.Redraw(false, false);
    BITMAP bitmap{};
    ASSERT_NE(GetObjectW(GetCurrentObject(form.GetBackgroundCacheDC(), OBJ_BITMAP), sizeof bitmap, &bitmap), 0);
    EXPECT_EQ(bitmap.bmWidth, c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(bitmap.bmHeight, c.expectedHeight) << c.width << "x" << c.height;
  }
}

TEST_F(FormRenderingTest, CaptionBackgroundIsTheSkinUnderTheCaptionBeforeItsText) {
  // A title long enough to reach across the middle at 120.
  HWND window = CreateForm(true, true, "一个长得多的标题 Long Title");
  ASSERT_NE(window, nullptr);
  form.skin = TestableForm::Skin::Halves;
  form.Redraw(false, false);
  const RECT rect = form.Caption().state().textRect;
  ASSERT_LT(rect.left, 120);
  ASSERT_GT(rect.right, 121);
  const MemoryDc& background = form.Caption().state().background;
  ASSERT_EQ(background.Width(), rect.right - rect.left);
  ASSERT_EQ(background.Height(), rect.bottom - rect.top);
  GdiFlush();
  const test::PixelBuffer pixels = test::ReadDibPixels(background.Bitmap());
  const int middle = 120 - rect.left, bottom = background.Height() - 1;
  EXPECT_EQ(pixels.At(0, 0), kRed);
  EXPECT_EQ(pixels.At(middle - 1, bottom), kRed);
  EXPECT_EQ(pixels.At(middle, 0), kGreen);
  EXPECT_EQ(pixels.At(background.Width() - 1, bottom), kGreen);

  // A caption that is not shown has no title to put back: nothing is kept for it.
  form.Caption().Reset();
  form.Redraw(false, false);
  EXPECT_FALSE(form.Caption().state().background);
}

TEST_F(FormRenderingTest, EmbeddedFormStartsFromItsForeignHostsBackground) {
  HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  // At (20, 30) in the host.
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 20, 30, 240, 160, host, nullptr, nullptr, nullptr);
  ASSERT_EQ(form.TakeOverChildWindow(child), child);
  MemoryDc hostBackground = CreateMemoryDc(RECT{0, 0, 400, 300});
  GdiFlush();
  std::fill_n(hostBackground.Bits(), 400 * 300, kGreen);
  hostBackground.Bits()[(299 - 34) * 400 + 23] = kRed;  // host (23, 34): the form's (3, 4)
  SetPropW(host, kHostBackgroundProperty, hostBackground.Dc());
  form.skin = TestableForm::Skin::None;

  struct Case {
    intptr_t hostIndex;
    uint32_t at34, at00;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{5, kRed, kGreen}}) {
    SetNumberProperty(host, kForeignHostIndexProperty, c.hostIndex);
    form.Redraw(false, false);
    GdiFlush();
    const test::PixelBuffer pixels =
        test::ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(form.GetBackgroundCacheDC(), OBJ_BITMAP)));
    EXPECT_EQ(pixels.At(3, 4), c.at34) << c.hostIndex;
    EXPECT_EQ(pixels.At(0, 0), c.at00) << c.hostIndex;
  }
  RemovePropW(host, kHostBackgroundProperty);
  RemovePropW(host, kForeignHostIndexProperty);
  DestroyWindow(host);
}

TEST_F(FormRenderingTest, PaintComponentsRepaintsVisibleLiveComponentsInIndexOrder) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  std::vector<int> log;
  SolidComponent components[4];
  for (int i = 0; i < 4; ++i) components[i].Register(window, RECT{10 * i, 0, 10 * i + 8, 8}, &log);
  RegistryEntryOf(window)->zOrder = {3, 1, 2};
  Record(2)->element->SetVisibleFlag(false);
  components[3].Release();

  form.Redraw(false, false);
  EXPECT_TRUE(log.empty());

  form.Redraw(false, true);
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  EXPECT_TRUE(Record(1)->surface);
  EXPECT_FALSE(Record(2)->surface);
}

TEST_F(FormRenderingTest, DrawingNeverChangesWhetherAFormIsLayered) {
  for (bool layered : {false, true}) {
    HWND window = CreateForm(layered);
    ASSERT_NE(window, nullptr);
    form.Redraw(true, true);
    EXPECT_EQ(form.IsLayered(), layered);
    EXPECT_EQ(ReadOwnProperty(window, kLayeredFormProperty), layered ? 1 : 0);
    EXPECT_EQ(IsLayeredWindow(window), layered);
    DestroyWindow(window);
  }
}

TEST_F(FormRenderingTest, PresentGoesLayeredOrCopiesTheClientArea) {
  for (bool layered : {false, true}) {
    HWND window = CreateForm(layered);
    ASSERT_NE(window, nullptr);
    presenter.Clear();
    form.Redraw(true, false);
    EXPECT_EQ(presenter.WindowsOf(Kind::kLayered), layered ? std::vector<HWND>{window} : std::vector<HWND>{});
    EXPECT_EQ(presenter.WindowsOf(Kind::kCopy), layered ? std::vector<HWND>{} : std::vector<HWND>{window});
    const std::vector<test::RecordingPresenter::Call> copies = presenter.Of(Kind::kCopy);
    if (!layered && !copies.empty()) {
      EXPECT_EQ(copies.back().width, 240);
      EXPECT_EQ(copies.back().height, 160);
      EXPECT_TRUE(copies.back().clientArea);
    }
    DestroyWindow(window);
  }
}

// ---- Draw hooks ----

struct HookCall {
  intptr_t window, component, graphics, dc, code, state;
};

UserRoutine RecordingHook(std::vector<HookCall>& calls, intptr_t answer = 0) {
  return [&calls, answer](const EventArgs& args) -> intptr_t {
    const DrawHookArgs hook = DrawHookArgs::FromEventArgs(args);
    calls.push_back({hook.window, hook.component, hook.graphics, hook.dc, hook.code, hook.visualState});
    return answer;
  };
}

TEST_F(FormRenderingTest, FormHookOfModeZeroIsCalledOncePerRedrawWithItsWindow) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  const intptr_t own = reinterpret_cast<intptr_t>(window);
  std::vector<HookCall> calls;
  form.SetDrawHook(RecordingHook(calls));
  form.Redraw(false, false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].window, own);
  EXPECT_EQ(calls[0].component, own);
  EXPECT_EQ(calls[0].state, 0);
  EXPECT_NE(calls[0].graphics, 0);
  EXPECT_EQ(calls[0].dc, reinterpret_cast<intptr_t>(form.GetBackgroundCacheDC()));

  // Mode 1 is the canvas's per-operation hook: the end-of-paint call leaves it alone.
  calls.clear();
  form.SetDrawHook(RecordingHook(calls), true);
  form.Redraw(false, false);
  for (const HookCall& call : calls) EXPECT_NE(call.component, own);
}

TEST_F(FormRenderingTest, ComponentHookRunsOnlyInModeZeroAndItsAnswerIsTurned) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  SolidComponent component;
  const int index = component.Register(window, RECT{5, 5, 25, 15}, nullptr);
  Record(index)->visualState = kVisualPressed;
  struct Case {
    int mode;
    bool withHook;
    intptr_t answer;
    size_t calls;
    int result;
  };
  const Case cases[] = {
      {0, true, 0, 1, 1}, {0, true, 7, 1, 0}, {1, true, 0, 0, 1}, {2, true, 0, 0, 1}, {0, false, 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<HookCall> calls;
    const UserRoutine hook = c.withHook ? RecordingHook(calls, c.answer) : UserRoutine();
    MemoryDc surface = CreateMemoryDc(RECT{0, 0, 20, 10});
    EXPECT_EQ(DrawComponentAndHook(window, hook, c.mode, index, nullptr, surface.Dc()), c.result) << c.mode;
    ASSERT_EQ(calls.size(), c.calls) << c.mode << c.withHook;
    if (c.calls == 1) {
      EXPECT_EQ(calls[0].component, index);
      EXPECT_EQ(calls[0].state, kVisualPressed);
      EXPECT_EQ(calls[0].dc, reinterpret_cast<intptr_t>(surface.Dc()));
    }
  }
}

// ---- Glow frames ----

TEST_F(FormRenderingTest, GlowFrameGrowsTheSurfaceAndReleasesTheOldOne) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  struct Case {
    int size;
    uint32_t colour;
    int width, height;  // of the surface afterwards
    bool replaced;
  };
  const Case cases[] = {
      {0, kRed, 30, 20, false},
      {4, 0, 30, 20, false},  // colour mode without a colour: no frame
      {4, kRed, 38, 28, true},
  };
  for (const Case& c : cases) {
    SolidComponent component;
    const int index = component.Register(window, RECT{10, 10, 40, 30}, nullptr);
    ComponentRecord* record = Record(index);
    record->glow.size = c.size;
    record->glow.normalColour = static_cast<int32_t>(c.colour);
    // A first paint without a glow gives the surface the control hands over.
    const int size = record->glow.size;
    record->glow.size = 0;
    component.Paint(PaintReason::Render, 0, 0);
    record->glow.size = size;
    HDC before = record->surface.Dc();
    HBITMAP beforeBitmap = record->surface.Bitmap();

    DrawComponentAndHook(window, {}, 0, index, nullptr, before);

    ASSERT_TRUE(record->surface) << c.size;
    EXPECT_EQ(record->surface.Width(), c.width) << c.size << " " << c.colour;
    EXPECT_EQ(record->surface.Height(), c.height) << c.size << " " << c.colour;
    EXPECT_EQ(record->surface.Dc() != before, c.replaced);
    EXPECT_EQ(GetObjectType(before) == 0, c.replaced);
    EXPECT_EQ(GetObjectType(beforeBitmap) == 0, c.replaced);
    if (c.replaced) {
      GdiFlush();
      const test::PixelBuffer pixels = test::ReadDibPixels(record->surface.Bitmap());
      EXPECT_EQ(pixels.At(1, 1), kRed);                    // the band
      EXPECT_EQ(pixels.At(c.size + 5, c.size + 5), kGreen);  // the control's own pixels
    }
    component.Release();
  }
}

TEST_F(FormRenderingTest, ImageGlowWithoutAStateImageGivesATransparentFrame) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  SolidComponent component;
  const int index = component.Register(window, RECT{0, 0, 20, 10}, nullptr);
  component.Paint(PaintReason::Render, 0, 0);
  ComponentRecord* record = Record(index);
  record->glow.mode = GlowMode::Image;
  record->glow.size = 3;
  DrawComponentAndHook(window, {}, 0, index, nullptr, record->surface.Dc());
  ASSERT_EQ(record->surface.Width(), 26);
  GdiFlush();
  const test::PixelBuffer pixels = test::ReadDibPixels(record->surface.Bitmap());
  EXPECT_EQ(pixels.At(0, 0), 0u);
  EXPECT_EQ(pixels.At(3, 3), kGreen);
}

TEST_F(FormRenderingTest, HookAfterAGlowDrawsOnTheNewSurface) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  SolidComponent component;
  const int index = component.Register(window, RECT{10, 10, 40, 30}, nullptr);
  ComponentRecord* record = Record(index);
  record->glow.size = 2;
  record->glow.normalColour = static_cast<int32_t>(kRed);

  HDC seenDc = nullptr;
  Gdiplus::GpGraphics* seenGraphics = nullptr;
  int seenType = 0;
  component.SetDrawHook([&](const EventArgs& args) -> intptr_t {
    const DrawHookArgs hook = DrawHookArgs::FromEventArgs(args);
    seenDc = reinterpret_cast<HDC>(hook.dc);
    seenGraphics = reinterpret_cast<Gdiplus::GpGraphics*>(hook.graphics);
    seenType = static_cast<int>(GetObjectType(seenDc));
    OwnedGdipBrush brush = NewSolidBrush(kBlue);
    Gdiplus::DllExports::GdipFillRectangleI(seenGraphics, brush.get(), 0, 0, 2, 2);
    Gdiplus::DllExports::GdipFlush(seenGraphics, Gdiplus::FlushIntentionSync);
    return 0;
  });
  component.Paint(PaintReason::Render, 0, 0);

  EXPECT_EQ(seenDc, record->surface.Dc());
  EXPECT_EQ(seenType, OBJ_MEMDC);
  EXPECT_NE(seenGraphics, nullptr);
  EXPECT_NE(seenGraphics, component.graphicsGiven);
  GdiFlush();
  const test::PixelBuffer pixels = test::ReadDibPixels(record->surface.Bitmap());
  EXPECT_EQ(pixels.At(0, 0), kBlue);
  EXPECT_EQ(pixels.At(1, 1), kBlue);
  EXPECT_EQ(pixels.At(10, 10), kGreen);
}

// ---- Geometry and copies ----

TEST(WindowGeometry, VisibleRectInAncestorAndRelativeRect) {
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 100, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  struct Case {
    int x, y, width, height;
    RECT relative, visible;
  };
  const Case cases[] = {
      {10, 20, 30, 30, {10, 20, 40, 50}, {10, 20, 40, 50}},
      {-20, 10, 50, 40, {-20, 10, 30, 50}, {0, 10, 30, 50}},       // sticks out left
      {170, 130, 50, 40, {170, 130, 220, 170}, {170, 130, 200, 150}},  // cut right and below
      {250, 10, 50, 40, {250, 10, 300, 50}, {250, 10, 200, 50}},   // wholly outside: right < left
  };
  for (const Case& c : cases) {
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, c.x, c.y, c.width, c.height, parent, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(child, nullptr);
    const RECT relative = GetWindowRectRelativeTo(child, parent);
    const RECT visible = VisibleRectInAncestor(child);
    EXPECT_TRUE(EqualRect(&relative, &c.relative)) << c.x << "," << c.y;
    EXPECT_TRUE(EqualRect(&visible, &c.visible))
        << c.x << "," << c.y << ": " << visible.left << " " << visible.top << " " << visible.right << " "
        << visible.bottom;
    const RECT given = VisibleRectInAncestor(child, parent);
    EXPECT_TRUE(EqualRect(&given, &visible));
    DestroyWindow(child);
  }
  DestroyWindow(parent);
}

TEST(DeviceContextCopies, CopyDCToBitmapCopiesAndReleasesTheSourceUnlessKept) {
  struct Case {
    std::optional<bool> deleteSource;
    bool kept;
  };
  const Case cases[] = {{std::nullopt, false}, {true, false}, {false, true}};
  for (const Case& c : cases) {
    MemoryDc source = CreateMemoryDc(RECT{0, 0, 6, 4});
    GdiFlush();
    std::fill_n(source.Bits(), 24, kGreen);
    source.Bits()[0] = kRed;  // bottom-left
    const OwnedBitmap copy = CopyDCToBitmap(source, 4, 3, c.deleteSource);
    ASSERT_TRUE(copy);
    EXPECT_EQ(static_cast<bool>(source), c.kept);
    const test::PixelBuffer pixels = test::ReadDibPixels(copy.get());
    ASSERT_EQ(pixels.width, 4);
    ASSERT_EQ(pixels.height, 3);
    EXPECT_EQ(pixels.At(1, 1), kGreen);
    // The source's top three rows: its bottom row, where the red pixel is, is not copied.
    EXPECT_EQ(pixels.At(0, 2), kGreen);
  }
}

TEST_F(FormRenderingTest, ClipHelpersFollowTopLevelComponents) {
  HWND window = CreateForm();
  ASSERT_NE(window, nullptr);
  SolidComponent first, second;
  first.Register(window, RECT{0, 0, 20, 20}, nullptr);
  second.Register(window, RECT{40, 0, 60, 20}, nullptr);
  MemoryDc dc = CreateMemoryDc(RECT{0, 0, 100, 100});
  RECT box{};

  EXPECT_EQ(form.Painting().IntersectClipWithComponents(dc.Dc()), 2);
  EXPECT_EQ(GetClipBox(dc.Dc(), &box), NULLREGION);

  SelectClipRgn(dc.Dc(), nullptr);
  Record(2)->element->SetVisibleFlag(false);
  EXPECT_EQ(form.Painting().ExcludeComponentsFromClip(dc.Dc()), 2);
  EXPECT_FALSE(PtVisible(dc.Dc(), 5, 5));   // the visible one is cut out
  EXPECT_TRUE(PtVisible(dc.Dc(), 45, 5));   // the hidden one is not
  EXPECT_TRUE(PtVisible(dc.Dc(), 80, 80));
}

}  // namespace
