#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "first_show.h"
#include "../drawing/image_samples.h"
#include "app/shell/text.h"
#include "app/shell/window_properties.h"
#include "form_test_access.h"
#include "recording_presenter.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/drawing/dc_canvas.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/text_measure.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

constexpr uint32_t kBackground = 0xFF204060;
constexpr uint32_t kIconColour = 0xFFE0C020;

RECT TestWorkArea() { return RECT{0, 0, 1024, 728}; }

// A form whose skin is one opaque colour, so that what the caption draws shows. It counts
// its skin paints: each is the whole form drawn again.
class CaptionForm : public SkinForm {
 public:
  void DrawSkin(GdipCanvas&) override {
    ++skinPaints;
    const MemoryDc& cache = Painting().BackgroundCache();
    GdiFlush();
    std::fill(cache.Bits(), cache.Bits() + cache.Width() * cache.Height(), kBackground);
  }

  void SetBorderWidth(int pixels) { Frame().SetBorderWidth(pixels); }
  void SetIcon(const ByteSet& bytes) {
    FormTestAccess::State(Caption()).iconBytes = bytes;
    FormTestAccess::Kept(Caption()).iconRect = {};
  }
  const MemoryDc& Cache() const { return Painting().BackgroundCache(); }
  const FormCaption::State& CaptionState() const { return Caption().state(); }

  int skinPaints = 0;
};

// The cache's pixel at (x, y) counted from the top.
uint32_t PixelAt(const MemoryDc& picture, int x, int y) {
  GdiFlush();
  return picture.Bits()[static_cast<size_t>(picture.Height() - 1 - y) * picture.Width() + x];
}

// Whether any pixel of the rectangle differs from the background.
bool AnyDrawn(const MemoryDc& picture, const RECT& rect) {
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if (PixelAt(picture, x, y) != kBackground) return true;
  return false;
}

class FormCaptionTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetWorkAreaRoutineForTesting(TestWorkArea);
    icon = test::MakeSolidPng(17, 17, kIconColour);
  }
  void TearDown() override {
    for (const auto& made : forms)
      if (HWND window = made->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    forms.clear();
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }

  // A new hidden form at (50, 50); nullptr when it could not be made.
  CaptionForm* CreateForm(const std::string& title, int width = 300, int height = 200, bool shown = true) {
    FormCreateOptions options;
    options.visible = false;
    options.x = 50;
    options.y = 50;
    options.width = width;
    options.height = height;
    options.title = title;
    options.captionShown = shown;
    forms.push_back(std::make_unique<CaptionForm>());
    HWND window = forms.back()->Create(options);
    if (!window) return nullptr;
    // Its pictures are read, and a hidden form never shown draws nothing: it is shown
    // first and draws once more as a show would.
    if (!test::ShowUntilFirstPaint(*forms.back())) return nullptr;
    forms.back()->Redraw(false, true);
    return forms.back().get();
  }

  // Presents of the form's window.
  size_t PresentsOf(const SkinForm& form) const {
    size_t count = 0;
    for (const test::RecordingPresenter::Call& call : presenter.Presents()) count += call.window == form.WindowHandle();
    return count;
  }

  std::vector<std::unique_ptr<CaptionForm>> forms;
  ByteSet icon;
  test::RecordingPresenter presenter;
  test::ScopedFormPresenter presenting{presenter};
};

TEST(MeasureText, RoundsDownAddsOneAndAnUnknownFamilyMeasuresInTheMessageFont) {
  test::StartGdiplusForTest();
  if (LibraryFontName.empty()) LibraryFontName = "微软雅黑";
  int height = 0;
  Gdiplus::RectF box;
  const int width = MeasureText("倒计时 12:00", LibraryFontName, 13, 0, nullptr, &height, &box);
  EXPECT_GT(box.Width, 30.0f);
  EXPECT_EQ(width, static_cast<int>(std::floor(box.Width)) + 1);
  EXPECT_EQ(height, static_cast<int>(std::floor(box.Height)) + 1);
  EXPECT_GT(MeasureText("倒计时 12:00:00", LibraryFontName, 13), width);
  EXPECT_GT(MeasureText("倒计时 12:00", LibraryFontName, 20), width);

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  int messageFontHeight = 0;
  const int messageFontWidth = MeasureText("倒计时", FromWide(metrics.lfMessageFont.lfFaceName), 13, 0, nullptr, &messageFontHeight);
  EXPECT_GT(messageFontWidth, 1);
  EXPECT_EQ(MeasureText("倒计时", "No Such Family 7", 13, 0, nullptr, &height), messageFontWidth);
  EXPECT_EQ(height, messageFontHeight);
}

TEST_F(FormCaptionTest, TextRectangleStartsWhereTheTextIsDrawnRightOfTheIcon) {
  struct Case {
    const char* name;
    int border;
    bool withIcon;
    POINT text;
    Gdiplus::RectF icon;
  };
  const Case cases[] = {
      {"no icon, no border", 0, false, {6, 6}, {}},
      {"icon, border 5", 5, true, {28, 8}, {8, 8, 17, 17}},
      // The margin is at least 3, the icon's inset only the border: the text follows the icon.
      {"icon, no border", 0, true, {23, 6}, {3, 3, 17, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptionForm* made = CreateForm("倒计时");
    ASSERT_NE(made, nullptr);
    CaptionForm& form = *made;
    form.SetBorderWidth(c.border);
    form.SetIcon(c.withIcon ? icon : ByteSet{});
    const int bottom = form.Caption().LayoutCaptionText();
    form.Redraw(false, false);

    const FormCaption::State& caption = form.CaptionState();
    const FormCaption::Kept& kept = form.Caption().kept();
    const RECT& rect = caption.textRect;
    EXPECT_EQ(rect.left, c.text.x);
    EXPECT_EQ(rect.top, c.text.y);
    EXPECT_EQ(rect.right - rect.left, form.Caption().MeasureCaptionText());
    EXPECT_EQ(rect.bottom, c.text.y + 13 + 3);
    EXPECT_EQ(bottom, rect.bottom);
    EXPECT_TRUE(AnyDrawn(form.Cache(), rect)) << "the title is drawn in its rectangle";
    if (c.withIcon) {
      EXPECT_EQ(kept.iconRect.X, c.icon.X);
      EXPECT_EQ(kept.iconRect.Y, c.icon.Y);
      EXPECT_EQ(kept.iconRect.Width, c.icon.Width);
      EXPECT_EQ(kept.iconRect.Height, c.icon.Height);
      EXPECT_EQ(kept.iconDrawnMark, 4);
      EXPECT_EQ(PixelAt(form.Cache(), static_cast<int>(c.icon.X) + 8, static_cast<int>(c.icon.Y) + 8), kIconColour);
    }
  }
}

TEST_F(FormCaptionTest, LongTitleStopsShortOfTheCaptionButtons) {
  const std::string title(80, 'W');
  CaptionForm* made = CreateForm(title, 300, 200);
  ASSERT_NE(made, nullptr);
  CaptionForm& form = *made;
  const RECT rect = form.CaptionState().textRect;
  EXPECT_GT(rect.left + form.Caption().MeasureCaptionText(), 200);
  EXPECT_EQ(rect.right, 300 - 100);
  // Cut at the rectangle: the rest of the row is untouched background.
  EXPECT_TRUE(AnyDrawn(form.Cache(), rect));
  EXPECT_FALSE(AnyDrawn(form.Cache(), RECT{rect.right, 0, 300, rect.bottom + 4}));
}

TEST_F(FormCaptionTest, CaptionOffDrawsNoTextButStillTheIcon) {
  CaptionForm* made = CreateForm("倒计时", 300, 200, false);
  ASSERT_NE(made, nullptr);
  CaptionForm& form = *made;
  form.SetIcon(icon);
  const int bottom = form.Caption().LayoutCaptionText();
  form.Redraw(false, false);
  const RECT rect = form.CaptionState().textRect;
  EXPECT_EQ(bottom, rect.bottom);
  EXPECT_EQ(rect.left, 23);
  EXPECT_EQ(rect.right, rect.left) << "a title that is not drawn is not measured";
  EXPECT_FALSE(AnyDrawn(form.Cache(), RECT{rect.left, rect.top, 300 - 100, rect.bottom}));
  EXPECT_EQ(PixelAt(form.Cache(), 10, 10), kIconColour);
}

// A caption laid out while hidden is measured at the redraw that shows it, and looks as if it
// had been shown all along: the same rectangle and the same pixels.
TEST_F(FormCaptionTest, CaptionShownLaterIsLaidOutAndDrawnAsOneShownFromTheStart) {
  CaptionForm* shown = CreateForm("倒计时 Title", 300, 200, true);
  CaptionForm* hidden = CreateForm("倒计时 Title", 300, 200, false);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(hidden, nullptr);
  FormTestAccess::State(hidden->Caption()).shown = true;
  hidden->Redraw(false, false);
  shown->Redraw(false, false);
  const RECT& expected = shown->CaptionState().textRect;
  const RECT& got = hidden->CaptionState().textRect;
  EXPECT_EQ(got.left, expected.left);
  EXPECT_EQ(got.right, expected.right);
  EXPECT_EQ(got.bottom, expected.bottom);
  EXPECT_GT(got.right, got.left);
  GdiFlush();
  const size_t count = static_cast<size_t>(shown->Cache().Width()) * shown->Cache().Height();
  EXPECT_TRUE(std::equal(shown->Cache().Bits(), shown->Cache().Bits() + count, hidden->Cache().Bits()));

  // A new title then draws alone over the background the redraw kept under it.
  presenter.Clear();
  const int paintsBefore = hidden->skinPaints;
  hidden->Text("短");
  EXPECT_EQ(hidden->skinPaints, paintsBefore) << "drawn alone";
  EXPECT_TRUE(AnyDrawn(hidden->Cache(), hidden->CaptionState().textRect));
}

// A new title drawn alone must leave the cache exactly as a full redraw with that title
// would: nothing of a longer title before it stays.
TEST_F(FormCaptionTest, ShorterTitleLeavesNoGhostOfTheLongerOne) {
  for (const bool withIcon : {false, true}) {
    SCOPED_TRACE(withIcon ? "with icon" : "without icon");
    CaptionForm* made = CreateForm("短");
    ASSERT_NE(made, nullptr);
    CaptionForm& form = *made;
    if (withIcon) {
      form.SetIcon(icon);
      form.Caption().LayoutCaptionText();
      form.Redraw(false, false);
    }
    // Shown once (by CreateForm): a title drawn alone is presented from the cache.
    const int paintsBefore = form.skinPaints;
    presenter.Clear();
    form.Text("一个长得多的标题 Long Title");
    EXPECT_EQ(form.skinPaints, paintsBefore + 1) << "what was kept does not reach under the longer title";
    EXPECT_EQ(PresentsOf(form), 1u);
    const RECT longRect = form.CaptionState().textRect;

    presenter.Clear();
    form.Text("短");
    EXPECT_EQ(form.skinPaints, paintsBefore + 1) << "the shorter title is drawn alone";
    EXPECT_EQ(PresentsOf(form), 1u);
    const RECT shortRect = form.CaptionState().textRect;
    EXPECT_LT(shortRect.right, longRect.right);
    EXPECT_TRUE(AnyDrawn(form.Cache(), shortRect));
    EXPECT_FALSE(AnyDrawn(form.Cache(), RECT{shortRect.right, 0, 300, longRect.bottom + 4}));

    const MemoryDc& cache = form.Cache();
    std::vector<uint32_t> alone(cache.Bits(), cache.Bits() + cache.Width() * cache.Height());
    form.Redraw(false, false);
    GdiFlush();
    const std::vector<uint32_t> full(form.Cache().Bits(), form.Cache().Bits() + alone.size());
    EXPECT_EQ(alone, full);
  }
}

// The same through the form's own redraw, over its own opaque background.
TEST_F(FormCaptionTest, ShorterTitleThroughTheFormsOwnRedrawLeavesNoGhost) {
  struct OwnRedrawForm : SkinForm {
    const MemoryDc& Cache() const { return Painting().BackgroundCache(); }
  } form;
  FormCreateOptions options;
  options.visible = false;
  options.x = 50;
  options.y = 50;
  options.width = 300;
  options.height = 200;
  options.title = "一个长得多的标题 Long Title";
  options.backgroundColor = 0x604020;
  options.captionIcon = icon;
  HWND window = form.Create(options);
  ASSERT_NE(window, nullptr);
  // Its cache is read, and a hidden form never shown draws nothing: it shows once first.
  ASSERT_TRUE(test::ShowUntilFirstPaint(form));
  form.Redraw(false, true);
  const RECT longRect = form.Caption().state().textRect;

  form.Text("短");
  const RECT shortRect = form.Caption().state().textRect;
  ASSERT_LT(shortRect.right, longRect.right);
  const MemoryDc& cache = form.Cache();
  ASSERT_TRUE(cache);
  GdiFlush();
  const std::vector<uint32_t> alone(cache.Bits(), cache.Bits() + cache.Width() * cache.Height());
  const uint32_t background = PixelAt(cache, 250, 100);
  for (int x = shortRect.right; x < longRect.right; ++x)
    EXPECT_EQ(PixelAt(cache, x, shortRect.top + 6), background) << x;

  form.Redraw(false, false);
  GdiFlush();
  const std::vector<uint32_t> full(form.Cache().Bits(), form.Cache().Bits() + alone.size());
  EXPECT_EQ(alone, full);
  DestroyWindow(form.WindowHandle());
}

TEST_F(FormCaptionTest, CaptionFontTakesWhatIsGivenAndRedrawsOnlyARegisteredForm) {
  CaptionForm unregistered;
  unregistered.SetCaptionFont("", 0x0000FF, 0, std::nullopt, false, std::nullopt, std::nullopt, true);
  EXPECT_EQ(unregistered.CaptionState().fontName, LibraryFontName);
  EXPECT_EQ(unregistered.CaptionState().fontSize, 14);
  EXPECT_EQ(unregistered.skinPaints, 0);
  EXPECT_TRUE(presenter.Presents().empty());

  CaptionForm* made = CreateForm("倒计时");
  ASSERT_NE(made, nullptr);
  CaptionForm& form = *made;
  presenter.Clear();
  form.SetCaptionFont("宋体", std::nullopt, -3, 1);
  const FormCaption::State& caption = form.CaptionState();
  EXPECT_EQ(caption.fontName, "宋体");
  EXPECT_EQ(caption.fontSize, 14);
  EXPECT_EQ(caption.fontStyle, 1);
  EXPECT_EQ(caption.fontColor, 0xFFFFFFu) << "kept";
  EXPECT_TRUE(caption.glow) << "kept";
  EXPECT_TRUE(presenter.Presents().empty()) << "nothing drawn without redraw";

  // Larger type no longer fits what was kept: the whole form is drawn again.
  const int paints = form.skinPaints;
  form.SetCaptionFont("宋体", 0x00FF00, 20, 0, false, std::nullopt, std::nullopt, true);
  EXPECT_EQ(form.skinPaints, paints + 1);
  EXPECT_EQ(PresentsOf(form), 1u);
  EXPECT_EQ(caption.textRect.bottom - caption.textRect.top, 23);
}

TEST_F(FormCaptionTest, CaptionHeightZeroOnlyReads) {
  CaptionForm* made = CreateForm("倒计时");
  ASSERT_NE(made, nullptr);
  CaptionForm& form = *made;
  EXPECT_EQ(form.CaptionHeight(30), 30);
  EXPECT_EQ(form.CaptionHeight(0), 30);
  EXPECT_EQ(form.CaptionHeight(), 30);
}

}  // namespace
