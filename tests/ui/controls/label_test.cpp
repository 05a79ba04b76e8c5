#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "support/pixels.h"
#include "ui/controls/label.h"
#include "ui/core/component_registry.h"
#include "ui/core/window_support.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_properties.h"

namespace {

using test::ControlTest;
using test::PixelBuffer;

// Where a picture differs from its background: the text's ink.
struct InkBox {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left when there is none
  bool empty() const { return right < left; }
  int centerX() const { return (left + right) / 2; }
  int centerY() const { return (top + bottom) / 2; }
};

bool IsInk(const PixelBuffer& picture, int x, int y, uint32_t background) {
  const uint32_t pixel = picture.At(x, y);
  int distance = 0;
  for (int shift : {0, 8, 16, 24}) distance += std::abs(int((pixel >> shift) & 0xFF) - int((background >> shift) & 0xFF));
  return distance > 120;
}

InkBox FindInk(const PixelBuffer& picture, const RECT& area, uint32_t background = 0) {
  InkBox box{area.right, area.bottom, -1, -1};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (IsInk(picture, x, y, background)) {
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      }
  if (box.right < 0) return InkBox{};
  return box;
}

// The separate bands of rows that hold ink: the text's lines.
int InkLines(const PixelBuffer& picture, const RECT& area, uint32_t background = 0) {
  int lines = 0;
  bool inLine = false;
  for (int y = area.top; y < area.bottom; ++y) {
    bool ink = false;
    for (int x = area.left; x < area.right && !ink; ++x) ink = IsInk(picture, x, y, background);
    if (ink && !inLine) ++lines;
    inLine = ink;
  }
  return lines;
}

class LabelTest : public ControlTest {
 protected:
  std::unique_ptr<Label> MakeLabel(LabelCreateOptions options) {
    auto label = std::make_unique<Label>();
    label->Create(window, options);
    return label;
  }
  ComponentRecord* RecordOf(const Label& label) { return entry()->Component(label.GetComponentIndex()); }
  PixelBuffer Surface(const Label& label) {
    GdiFlush();
    return test::ReadDibPixels(RecordOf(label)->surface.Bitmap());
  }
  static RECT Whole(const PixelBuffer& picture) { return RECT{0, 0, picture.width, picture.height}; }
};

TEST_F(LabelTest, CreationNeedsALibraryWindowAndHappensOnce) {
  Label label;
  EXPECT_EQ(label.Create(GetDesktopWindow()), 0);
  EXPECT_FALSE(label.IsCreated());
  ASSERT_TRUE(CreateForm());
  const int index = label.Create(window, {.caption = "倒计时"});
  ASSERT_GT(index, 0);
  EXPECT_EQ(label.Create(window, {.caption = "again"}), index);
  EXPECT_EQ(label.Text(), "倒计时");
  EXPECT_EQ(GetComponentKind(window, index), kKindLabel);
  EXPECT_EQ(label.Width(), 100);
  EXPECT_EQ(label.Height(), 30);
  EXPECT_FALSE(Surface(label).empty()) << "painted at creation";
}

TEST_F(LabelTest, TextLiesWhereTheAlignmentsPutIt) {
  ASSERT_TRUE(CreateForm(true, 300, 200));
  const int w = 200, h = 70;
  auto defaults = MakeLabel({.place = {.width = w, .height = h}, .caption = "倒计时"});
  const InkBox byDefault = FindInk(Surface(*defaults), RECT{0, 0, w, h});
  ASSERT_FALSE(byDefault.empty());
  EXPECT_LT(byDefault.left, 8) << "left";
  EXPECT_NEAR(byDefault.centerY(), h / 2, 6) << "and vertically centred";

  for (int horizontal = kAlignNear; horizontal <= kAlignFar; ++horizontal)
    for (int vertical = kAlignNear; vertical <= kAlignFar; ++vertical) {
      SCOPED_TRACE(testing::Message() << "alignment " << horizontal << ", line alignment " << vertical);
      auto label = MakeLabel({.place = {.width = w, .height = h}, .caption = "倒计时", .alignment = horizontal,
                              .lineAlignment = vertical});
      const InkBox ink = FindInk(Surface(*label), RECT{0, 0, w, h});
      ASSERT_FALSE(ink.empty());
      const int expectedX[] = {ink.left, w / 2, w - 1};
      const int actualX[] = {ink.left, ink.centerX(), ink.right};
      const int expectedY[] = {0, h / 2, h - 1};
      const int actualY[] = {ink.top, ink.centerY(), ink.bottom};
      EXPECT_NEAR(actualX[horizontal], horizontal == kAlignNear ? 0 : expectedX[horizontal], 8);
      EXPECT_NEAR(actualY[vertical], expectedY[vertical], 9);
    }
}

TEST_F(LabelTest, AlignmentSettersRedrawOnlyForValidValues) {
  ASSERT_TRUE(CreateForm());
  auto label = MakeLabel({.place = {.width = 200}, .caption = "倒计时"});
  struct Case {
    bool line;
    int value;
    int answer;
    bool redrawn;
  };
  const Case cases[] = {
      {false, kAlignFar, kAlignFar, true}, {false, -1, kAlignFar, false}, {false, 3, kAlignFar, false},
      {true, kAlignNear, kAlignNear, true}, {true, 3, kAlignNear, false},
  };
  for (const Case& c : cases) {
    presenter.calls.clear();
    EXPECT_EQ(c.line ? label->LineAlignment(c.value) : label->Alignment(c.value), c.answer) << c.value;
    PresentPendingNow();
    EXPECT_EQ(!presenter.calls.empty(), c.redrawn) << c.value;
  }
  EXPECT_EQ(label->Alignment(), kAlignFar);
  EXPECT_GT(FindInk(Surface(*label), RECT{0, 0, 200, 30}).right, 190) << "the redraw shows the new alignment";
}

// What the label hands GDI+ for its text, as its draw hook is offered it.
struct DrawnText {
  std::string text;
  Gdiplus::StringTrimming trimming = Gdiplus::StringTrimmingNone;
  INT flags = 0;
  Gdiplus::StringAlignment alignment = Gdiplus::StringAlignmentNear;
  Gdiplus::StringAlignment lineAlignment = Gdiplus::StringAlignmentNear;
};

UserRoutine RecordingDrawnText(std::vector<DrawnText>* drawn) {
  return [drawn](const EventArgs& args) -> intptr_t {
    const DrawHookArgs hook = DrawHookArgs::FromEventArgs(args);
    if (hook.code != static_cast<intptr_t>(DrawOpCode::DrawString)) return 0;
    auto* format = reinterpret_cast<Gdiplus::GpStringFormat*>(hook.operation[4]);
    DrawnText seen;
    seen.text = reinterpret_cast<const char*>(hook.operation[1]);
    Gdiplus::DllExports::GdipGetStringFormatTrimming(format, &seen.trimming);
    Gdiplus::DllExports::GdipGetStringFormatFlags(format, &seen.flags);
    Gdiplus::DllExports::GdipGetStringFormatAlign(format, &seen.alignment);
    Gdiplus::DllExports::GdipGetStringFormatLineAlign(format, &seen.lineAlignment);
    drawn->push_back(seen);
    return 0;
  };
}

TEST_F(LabelTest, ASingleLineJoinsCrLfPairsAndTrimsWithAnEllipsis) {
  ASSERT_TRUE(CreateForm());
  constexpr INT kSingleLineFlags = Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                                   Gdiplus::StringFormatFlagsLineLimit;
  struct Case {
    bool multiLine;
    bool ellipsis;
    const char* drawn;
    Gdiplus::StringTrimming trimming;
    INT flags;
    int lines;
    int firstLineAtLeast;  // where the ink of the widest line reaches
  };
  const Case cases[] = {
      {false, false, "倒计时开始了\r", Gdiplus::StringTrimmingEllipsisCharacter, kSingleLineFlags, 1, 52},
      {true, false, "倒计时\r\n开始了\r", Gdiplus::StringTrimmingCharacter, 0, 2, 30},
      {true, true, "倒计时\r\n开始了\r", Gdiplus::StringTrimmingEllipsisCharacter, 0, 2, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "multi-line " << c.multiLine << ", ellipsis " << c.ellipsis);
    Label label;
    ASSERT_GT(label.Create(window, {.place = {.width = 70, .height = 60}, .caption = "倒计时\r\n开始了\r",
                                    .multiLine = c.multiLine, .ellipsis = c.ellipsis, .lineAlignment = kAlignNear}),
              0);
    std::vector<DrawnText> drawn;
    label.SetDrawHook(RecordingDrawnText(&drawn), true);
    label.Render();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, c.drawn) << "a lone CR stays";
    EXPECT_EQ(drawn[0].trimming, c.trimming);
    EXPECT_EQ(drawn[0].flags, c.flags);
    EXPECT_EQ(drawn[0].lineAlignment, Gdiplus::StringAlignmentNear);
    const PixelBuffer picture = Surface(label);
    EXPECT_EQ(InkLines(picture, Whole(picture)), c.lines);
    const InkBox ink = FindInk(picture, Whole(picture));
    EXPECT_LT(ink.right, 70) << "inside the label";
    EXPECT_GT(ink.right, c.firstLineAtLeast);
  }
}

TEST_F(LabelTest, TheBackgroundIsFilledOnlyWithAColourAndAnAlpha) {
  ASSERT_TRUE(CreateForm());
  struct Case {
    int32_t color;
    int alpha;
    uint32_t expected;  // premultiplied, as the surface holds it
  };
  const Case cases[] = {
      {kNoBackColor, 255, 0},
      {static_cast<int32_t>(RGB(0, 0, 0)), 0, 0},
      {static_cast<int32_t>(RGB(0, 0, 0)), 1, 0x01000000},
      {static_cast<int32_t>(RGB(0, 0, 200)), 255, 0xFF0000C8},
  };
  for (const Case& c : cases) {
    auto label = MakeLabel({.place = {.width = 60, .height = 20}, .backColor = c.color, .backAlpha = c.alpha});
    EXPECT_EQ(Surface(*label).At(30, 10), c.expected) << std::hex << c.color << " at " << c.alpha;
  }
}

TEST_F(LabelTest, AFrameStyleClipsTheFillToItsRoundedInside) {
  ASSERT_TRUE(CreateForm());
  StatePainter style;
  style.SetBorder(2, 6);
  const int w = 80, h = 40;
  auto label = MakeLabel({.place = {.width = w, .height = h}, .backColor = static_cast<int32_t>(RGB(200, 0, 0)),
                          .backAlpha = 255, .style = &style});
  const PixelBuffer picture = Surface(*label);
  struct Point {
    int x, y;
    bool filled;
  };
  const Point points[] = {{1, h / 2, false}, {w / 2, 1, false},     {2, 2, false},         {3, h / 2, true},
                          {w / 2, 3, true},  {w - 3, h / 2, true}, {w - 1, h / 2, false}, {w / 2, h - 1, false},
                          {w / 2, h / 2, true}};
  for (const Point& p : points) EXPECT_EQ(picture.AlphaAt(p.x, p.y) == 255, p.filled) << p.x << "," << p.y;
}

TEST_F(LabelTest, TheFrameStylePaintsTheLabelsState) {
  ASSERT_TRUE(CreateForm());
  StatePainter style;
  ASSERT_TRUE(style.SetColorMode(0xFF0000FF, 0xFF00FF00, 0, 0xFFFF0000, 0, 2));
  auto label = MakeLabel({.place = {.width = 80, .height = 40}, .style = &style});
  struct Case {
    const char* state;
    bool hot;
    bool disabled;
    uint32_t outline;
  };
  const Case cases[] = {{"normal", false, false, 0xFF0000FF},
                        {"hot", true, false, 0xFF00FF00},
                        {"disabled", true, true, 0xFFFF0000}};
  for (const Case& c : cases) {
    SendToFormProcedure(window, private_message::kWriteHotField, c.hot ? label->GetComponentIndex() : 0);
    label->Disabled(c.disabled ? 1 : 0);
    label->Render();
    const PixelBuffer picture = Surface(*label);
    EXPECT_EQ(picture.At(40, 0), c.outline) << c.state;
    EXPECT_EQ(picture.At(0, 20), c.outline) << c.state;
  }
}

// An invalidation paints only its rectangle, also past the clips the label sets and resets
// itself: the rest of the surface keeps its pixels, and what is painted again is not drawn
// over its old self.
TEST_F(LabelTest, AnInvalidationPaintsOnlyItsRectangle) {
  ASSERT_TRUE(CreateForm());
  StatePainter style;
  ASSERT_TRUE(style.SetColorMode(0xFF0000FF, 0xFF00FF00, 0, 0xFFFF0000, 0, 2));
  style.SetBorder(2, 6);
  auto label = MakeLabel({.place = {.width = 80, .height = 40}, .caption = "倒计时", .alignment = kAlignCenter,
                          .backColor = static_cast<int32_t>(RGB(200, 0, 0)), .backAlpha = 120, .style = &style});
  const PixelBuffer before = Surface(*label);
  SendToFormProcedure(window, private_message::kWriteHotField, label->GetComponentIndex());
  const RECT area{0, 10, 30, 30};
  label->Invalidate(area);
  const PixelBuffer after = Surface(*label);
  int changed = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      const POINT at{x, y};
      if (PtInRect(&area, at)) {
        changed += after.At(x, y) != before.At(x, y);
      } else {
        ASSERT_EQ(after.At(x, y), before.At(x, y)) << x << ", " << y;
      }
    }
  EXPECT_EQ(after.At(0, 20), 0xFF00FF00u) << "the hot outline inside";
  EXPECT_EQ(after.At(40, 0), 0xFF0000FFu) << "the normal one outside";
  EXPECT_GT(changed, 0);
  EXPECT_EQ(after.At(15, 20), before.At(15, 20)) << "the background once, not twice";
}

TEST_F(LabelTest, OnlyRenderAndRedrawPaint) {
  ASSERT_TRUE(CreateForm());
  auto label = MakeLabel({.caption = "倒计时"});
  const HDC before = RecordOf(*label)->surface.Dc();
  presenter.calls.clear();
  label->Paint(static_cast<PaintReason>(5));  // a number the paint thunk may carry
  EXPECT_EQ(RecordOf(*label)->surface.Dc(), before) << "the surface stays";
  EXPECT_FALSE(FindInk(Surface(*label), RECT{0, 0, 100, 30}).empty());
  EXPECT_TRUE(presenter.calls.empty());
}

TEST_F(LabelTest, ASnapshotThroughPaintIsTheLabelsOwnPicture) {
  ASSERT_TRUE(CreateForm());
  auto label = MakeLabel({.place = {.width = 90, .height = 26}, .caption = "倒计时"});
  const HDC surface = RecordOf(*label)->surface.Dc();
  presenter.calls.clear();
  const PixelBuffer snapshot = test::DecodeImage(label->Snapshot({}, std::nullopt, std::nullopt, true));
  ASSERT_EQ(snapshot.width, 90);
  ASSERT_EQ(snapshot.height, 26);
  EXPECT_EQ(snapshot.AlphaAt(0, 0), 0) << "transparent around the text";
  EXPECT_FALSE(FindInk(snapshot, Whole(snapshot)).empty());
  EXPECT_TRUE(presenter.calls.empty()) << "nothing reaches the screen";
  EXPECT_EQ(RecordOf(*label)->surface.Dc(), surface);
}

// The release takes the label's settings back to a new label's, all but the line alignment,
// which its next creation sets anyway: created again, it draws as a new label.
TEST_F(LabelTest, TheReleaseLeavesANewLabelButForTheLineAlignment) {
  ASSERT_TRUE(CreateForm());
  const std::string caption = "倒计时 倒计时 倒计时 倒计时 倒计时";
  auto fresh = MakeLabel({.place = {.x = 10, .y = 100, .width = 120, .height = 40}, .caption = caption});
  auto label = MakeLabel({.place = {.x = 10, .y = 10, .width = 120, .height = 40}, .caption = caption,
                          .alignment = kAlignFar, .multiLine = true, .ellipsis = true, .lineAlignment = kAlignFar});
  label->CloseComponent();
  EXPECT_FALSE(label->IsCreated());
  EXPECT_EQ(label->LineAlignment(), kAlignFar);
  ASSERT_GE(label->Create(window, {.place = {.x = 10, .y = 10, .width = 120, .height = 40}, .caption = caption}), 1);
  EXPECT_EQ(Surface(*label).pixels, Surface(*fresh).pixels);
  EXPECT_EQ(InkLines(Surface(*label), Whole(Surface(*label))), 1) << "one line again";
}

uint8_t Channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

TEST_F(LabelTest, ScreenshotOfAlignedGlowingAndCutLabels) {
  ASSERT_TRUE(CreateForm(true, 320, 230));
  const uint32_t background = test::ReadDibPixels(ComposeWindowImage(window).Bitmap()).At(2, 2);
  const int w = 280, h = 36, x = 20;
  auto make = [&](int row, LabelCreateOptions options) {
    options.place = {.x = x, .y = 10 + row * 42, .width = w, .height = h};
    auto label = MakeLabel(options);
    label->SetFont({.colour = RGB(255, 255, 255), .size = 18});
    return label;
  };
  auto left = make(0, {.caption = "左对齐 倒计时"});
  auto centre = make(1, {.caption = "居中 倒计时", .alignment = kAlignCenter});
  auto right = make(2, {.caption = "右对齐 倒计时", .alignment = kAlignFar});
  auto glowing = make(3, {.caption = "发光的文字", .alignment = kAlignCenter});
  glowing->SetFont({.colour = RGB(255, 255, 255), .size = 18, .glowOn = true, .glowColour = RGB(255, 200, 0),
                    .glowRadius = 4});
  glowing->Redraw();
  auto cut = make(4, {.caption = "这一行文字太长了放不下所以结尾是省略号"});

  form->Redraw(false, true);
  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "labels_aligned_glowing_cut");

  auto row = [&](int n) { return RECT{x, 10 + n * 42, x + w, 10 + n * 42 + h}; };
  const InkBox leftInk = FindInk(picture, row(0), background);
  const InkBox centreInk = FindInk(picture, row(1), background);
  const InkBox rightInk = FindInk(picture, row(2), background);
  ASSERT_FALSE(leftInk.empty() || centreInk.empty() || rightInk.empty());
  EXPECT_LT(leftInk.left, x + 8);
  EXPECT_NEAR(centreInk.centerX(), x + w / 2, 8);
  EXPECT_GT(rightInk.right, x + w - 9);

  int glowPixels = 0;
  const RECT glowRow = row(3);
  for (int py = glowRow.top; py < glowRow.bottom; ++py)
    for (int px = glowRow.left; px < glowRow.right; ++px) {
      const uint32_t pixel = picture.At(px, py);
      if (Channel(pixel, 16) > Channel(pixel, 0) + 60 && Channel(pixel, 8) > Channel(pixel, 0) + 30) ++glowPixels;
    }
  EXPECT_GT(glowPixels, 50) << "the glow colour rings the letters";

  // Wine's GDI+ cuts the line at a whole character but draws no ellipsis character there.
  const InkBox cutInk = FindInk(picture, row(4), background);
  EXPECT_LT(cutInk.right, x + w) << "the text stays inside the label";
  EXPECT_GT(cutInk.right, x + w - 24) << "and fills it";
  EXPECT_EQ(InkLines(picture, row(4), background), 1);
}

}  // namespace
