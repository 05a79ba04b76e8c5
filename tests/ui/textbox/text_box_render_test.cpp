#include <gtest/gtest.h>

#include <algorithm>

#include "support/pixels.h"
#include "text_box_fixture.h"
#include "text_box_input.h"
#include "ui/drawing/canvas_geometry.h"
#include "ui/drawing/draw_hook_args.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/state_painter.h"
#include "ui/forms/form_painting.h"

namespace {

test::PixelBuffer SurfaceOf(const UiControl& control) {
  GdiFlush();
  return test::ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(control.SurfaceDc(), OBJ_BITMAP)));
}

test::PixelBuffer PixelsOf(const MemoryDc& picture) {
  GdiFlush();
  return test::ReadDibPixels(picture.Bitmap());
}

int Brightness(uint32_t pixel) { return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)); }

// The pixels of an area that satisfy a test.
template <typename Test>
int Count(const test::PixelBuffer& pixels, const RECT& area, Test test) {
  int found = 0;
  for (int y = std::max(0L, area.top); y < std::min<LONG>(pixels.height, area.bottom); ++y)
    for (int x = std::max(0L, area.left); x < std::min<LONG>(pixels.width, area.right); ++x)
      found += test(pixels.At(x, y)) ? 1 : 0;
  return found;
}

constexpr COLORREF kBlue = 0xB26600;  // the default selection colour, RGB(0, 102, 178)
constexpr uint32_t kBandRgb = 0x0066B2;

class TextBoxRenderTest : public test::TextBoxFixture {
 protected:
  // A white, opaque box whose characters are 16 pixels apart in a 20-pixel black font.
  std::unique_ptr<TextBox> MakeWideBox(TextBoxCreateOptions options) {
    options.backColor = 0xFFFFFF;
    options.backAlpha = 255;
    auto box = MakeBox(options);
    box->SetMeasurer(&wide);
    box->SetFont({.colour = RGB(0, 0, 0), .size = 20});
    return box;
  }

  test::FixedWidthMeasurer wide{16};
};

// The band covers exactly the selected characters of each line; an empty paragraph inside a
// selection shows half a font size of band, one where the selection ends shows none.
TEST_F(TextBoxRenderTest, SelectionBandFollowsTheSelectedCharacters) {
  auto box = MakeMultiLineBox(120);  // 10 characters of 10 pixels a line
  box->Text("abcdefghijkl\r\n\r\nxyz\r\n");
  const RECT line1 = box->GetLineRect(1, 1), line2 = box->GetLineRect(1, 2);
  const RECT empty = box->GetLineRect(2, 1), xyz = box->GetLineRect(3, 1);
  const int extra = 2;  // the border's: a band row reaches two pixels below its line
  struct Case {
    TextPoint from, to;
    std::vector<RECT> band;
  };
  const Case cases[] = {
      // From "c" in the first line to "k" in the wrapped second one.
      {{1, 2}, {1, 11}, {{line1.left + 20, line1.top, line1.right, line1.bottom + extra},
                         {line2.left, line2.top, line2.left + 10, line2.bottom + extra}}},
      // Over the empty paragraph into "xy".
      {{1, 11}, {3, 2}, {{line2.left + 10, line2.top, line2.right, line2.bottom + extra},
                         {empty.left, empty.top, empty.left + static_cast<int>(box->Metrics().fontSize / 2),
                          empty.bottom + extra},
                         {xyz.left, xyz.top, xyz.left + 20, xyz.bottom + extra}}},
      // Ending at the start of the empty paragraph: its break is not selected.
      {{1, 11}, {2, 0}, {{line2.left + 10, line2.top, line2.right, line2.bottom + extra}}},
  };
  for (const Case& c : cases) {
    box->SetSelection(c.from, c.to);
    const std::vector<RECT> band = box->SelectionBand();
    ASSERT_EQ(band.size(), c.band.size()) << c.from.offset << ".." << c.to.offset;
    for (std::size_t i = 0; i < band.size(); ++i) EXPECT_TRUE(EqualRect(&band[i], &c.band[i])) << i;
  }
  // The fractions of the line's gradient: "c" starts 21 of 101 pixels along line 1.
  box->SetSelection(TextPoint{1, 2}, TextPoint{1, 11});
  EXPECT_FLOAT_EQ(box->GetSelectionStartInLine(1, 1), 21.0f / 101.0f);
  EXPECT_FLOAT_EQ(box->GetSelectionEndInLine(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(box->GetSelectionEndInLine(1, 2), 11.0f / 21.0f);
  EXPECT_EQ(box->GetSelectionStartInLine(3, 1), -1.0f);
  EXPECT_EQ(box->GetSelectionStartInLine(2, 1), -1.0f) << "an empty line has no span to colour";
}

// Inside the band the selected characters take the selected-text colour (the back colour,
// white) and the band shows blue around them; outside it the characters stay black.
TEST_F(TextBoxRenderTest, SelectedTextTakesItsColourInsideTheBand) {
  auto box = MakeWideBox({.place = {.width = 300, .height = 80}, .multiLine = true});
  box->Text("HHHHHH\r\nHHHHHH");
  box->SetSelection(TextPoint{1, 2}, TextPoint{2, 3});
  box->Redraw();
  const test::PixelBuffer pixels = SurfaceOf(*box);
  const std::vector<RECT> band = box->SelectionBand();
  ASSERT_EQ(band.size(), 2u);
  for (const RECT& row : band) {
    RECT inside = row;
    InflateRect(&inside, -1, -1);
    EXPECT_GT(Count(pixels, inside, [](uint32_t p) { return (p & 0xFFFFFF) == kBandRgb; }), 20) << "band";
    EXPECT_GT(Count(pixels, inside, [](uint32_t p) { return Brightness(p) > 600; }), 10) << "white letters";
    EXPECT_EQ(Count(pixels, inside, [](uint32_t p) { return Brightness(p) < 120; }), 0) << "no black letters";
  }
  // The unselected "HH" left of the band on line 1 and right of it on line 2.
  const RECT left{box->GetLineRect(1, 1).left, band[0].top, band[0].left - 1, band[1].top};
  const RECT right{band[1].right + 1, band[0].bottom, box->GetLineRect(2, 1).right, band[1].bottom - 2};
  for (const RECT& plain : {left, right}) {
    EXPECT_GT(Count(pixels, plain, [](uint32_t p) { return Brightness(p) < 120; }), 10) << "black letters";
    EXPECT_EQ(Count(pixels, plain, [](uint32_t p) { return (p & 0xFFFFFF) == kBandRgb; }), 0);
  }
}

// Text never leaves the text rectangle: a line longer than the box stops at its right edge,
// and the border keeps its two lines.
TEST_F(TextBoxRenderTest, TextIsClippedToTheTextArea) {
  auto box = MakeWideBox({.place = {.width = 120, .height = 40}, .borderColor = RGB(255, 0, 0)});
  box->Text("HHHHHHHHHHHHHHHH");
  box->Redraw();
  const test::PixelBuffer pixels = SurfaceOf(*box);
  const RECT text = box->Metrics().textRect;
  EXPECT_GT(Count(pixels, text, [](uint32_t p) { return Brightness(p) < 120; }), 50);
  const RECT margin{text.right + 1, 2, 118, 38};
  EXPECT_EQ(Count(pixels, margin, [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }), 0);
  EXPECT_EQ(pixels.RgbAt(0, 20), 0xFF3737u) << "the border colour's line at alpha 200";
  EXPECT_EQ(pixels.RgbAt(1, 20), 0xFFFFFFu) << "the selected-text colour's line inside it";
}

// The darkest pixel of the text: black while enabled, the disabled grey while disabled; an
// empty box draws no text at all.
TEST_F(TextBoxRenderTest, DisabledAndEmptyBoxes) {
  auto box = MakeWideBox({.place = {.width = 200, .height = 40}, .borderShown = false});
  auto darkest = [&] {
    box->Redraw();
    const test::PixelBuffer pixels = SurfaceOf(*box);
    int least = 765;
    for (uint32_t p : pixels.pixels) least = std::min(least, Brightness(p));
    return least;
  };
  EXPECT_EQ(darkest(), 765) << "empty: only the white background";
  box->Text("HHHH");
  EXPECT_LT(darkest(), 60);
  box->Disabled(1);
  EXPECT_NEAR(darkest(), 3 * 0x80, 30) << "the disabled text colour";
}

// A glow radius of 0 has no halo to spread and still draws the text; a select-all whose first
// paragraph is empty draws its band.
TEST_F(TextBoxRenderTest, GlowRadiusZeroAndEmptyFirstParagraph) {
  auto box = MakeWideBox({.place = {.width = 200, .height = 80}, .multiLine = true});
  box->Text("\r\nHHH");
  box->SetFont({.glowOn = true, .glowColour = RGB(255, 0, 0), .glowRadius = 0});
  box->Redraw();
  EXPECT_GT(Count(SurfaceOf(*box), box->Metrics().textRect, [](uint32_t p) { return Brightness(p) < 120; }), 10);
  box->SetFont({.glowOn = false});
  ASSERT_EQ(box->SelectAll(), 1);
  const std::vector<RECT> band = box->SelectionBand();
  ASSERT_EQ(band.size(), 2u);
  EXPECT_EQ(band[0].right - band[0].left, 10) << "half the font size for the empty paragraph";
  const test::PixelBuffer pixels = SurfaceOf(*box);
  EXPECT_EQ(pixels.RgbAt(band[0].left + 3, band[0].top + 5), kBandRgb);
}

// The frame style paints the border in the look of the box's state.
TEST_F(TextBoxRenderTest, FrameStyleFollowsTheState) {
  StatePainter style;
  ASSERT_TRUE(style.SetColorMode(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080, 0, 3, 0));
  auto box = MakeWideBox({.place = {.width = 120, .height = 40}, .style = &style});
  auto edge = [&] {
    box->Redraw();
    return SurfaceOf(*box).RgbAt(1, 20);
  };
  EXPECT_EQ(edge(), 0xFF0000u) << "normal";
  ASSERT_TRUE(box->SetFocus(false));
  EXPECT_EQ(edge(), 0x0000FFu) << "focused: pressed";
  box->Disabled(1);
  EXPECT_EQ(edge(), 0x808080u) << "disabled";
}

// A blink restores the frame under the caret and presents only the caret's pixels; the frame
// itself is never drawn again. Unfocused, the caret neither shows nor blinks.
TEST_F(TextBoxRenderTest, CaretBlinksOverTheKeptFrame) {
  auto box = MakeWideBox({.place = {.width = 200, .height = 40}, .borderShown = false, .caretColor = kBlue,
                          .caretAlpha = 255});
  box->Text("HH");
  box->Redraw();
  EXPECT_FALSE(box->BackBuffer()) << "no copy of the frame without the focus";
  EXPECT_EQ(box->StartCaretBlink(), 0) << "not focused";
  EXPECT_EQ(box->CaretTimer(), 0u);
  EXPECT_FALSE(box->CaretShown());
  EXPECT_FALSE(box->BackBuffer());

  ASSERT_TRUE(box->SetFocus(false));
  box->PlaceCaret(box->Caret());
  box->Redraw();
  const test::PixelBuffer frame = PixelsOf(box->BackBuffer());
  ASSERT_NE(box->StartCaretBlink(), 0);
  const int x = static_cast<int>(box->CaretPoint().x);
  const int y = static_cast<int>(box->CaretPoint().y) + box->CaretPoint().height / 2;
  auto caretDrawn = [&] { return SurfaceOf(*box).RgbAt(x, y) == kBandRgb; };
  EXPECT_TRUE(caretDrawn());

  PresentPendingNow();
  presenter.Clear();
  box->OnTimer(nullptr, WM_TIMER, box->CaretTimer(), 0);
  PresentPendingNow();  // each tick is a batch of its own
  EXPECT_FALSE(box->CaretShown());
  EXPECT_FALSE(caretDrawn());
  EXPECT_EQ(SurfaceOf(*box).pixels, frame.pixels) << "the pixels under the caret are back";
  box->OnTimer(nullptr, WM_TIMER, box->CaretTimer(), 0);
  PresentPendingNow();
  EXPECT_TRUE(caretDrawn());
  const auto presents = presenter.Presents();
  ASSERT_EQ(presents.size(), 2u);
  for (const auto& call : presents) {
    EXPECT_LE(call.area.right - call.area.left, 4) << "only the caret's columns";
    EXPECT_LE(call.area.bottom - call.area.top, box->CaretPoint().height + 6);
  }

  // A repaint while it blinks keeps the caret; losing the focus stops the blink at the next
  // tick, takes the caret off and lets the copy of the frame go.
  box->Redraw();
  EXPECT_TRUE(caretDrawn());
  auto other = MakeBox({.place = {.y = 50}});
  ASSERT_TRUE(other->SetFocus(false));
  box->OnTimer(nullptr, WM_TIMER, box->CaretTimer(), 0);
  EXPECT_EQ(box->CaretTimer(), 0u);
  EXPECT_FALSE(caretDrawn());
  EXPECT_FALSE(box->BackBuffer());
  box->Redraw();
  EXPECT_FALSE(box->BackBuffer()) << "a repaint without the focus makes none";
  EXPECT_EQ(SurfaceOf(*box).pixels, frame.pixels) << "the same frame, drawn without the copy";

  // The focus back: the copy comes with the caret and the blink works over it again.
  ASSERT_TRUE(box->SetFocus(false));
  box->PlaceCaret(box->Caret());
  ASSERT_NE(box->StartCaretBlink(), 0);
  ASSERT_TRUE(box->BackBuffer());
  EXPECT_EQ(PixelsOf(box->BackBuffer()).pixels, frame.pixels);
  EXPECT_TRUE(caretDrawn());
  box->OnTimer(nullptr, WM_TIMER, box->CaretTimer(), 0);
  EXPECT_EQ(SurfaceOf(*box).pixels, frame.pixels);
}

// A capture through the paint encodes the box without the image beside the text, presents
// nothing and leaves the kept frame alone.
TEST_F(TextBoxRenderTest, CaptureLeavesOutTheImageAndPresentsNothing) {
  auto box = MakeWideBox({.place = {.width = 160, .height = 40}, .borderShown = false});
  const OwnedGdipBitmap red = NewArgbBitmap(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) Gdiplus::DllExports::GdipBitmapSetPixel(red.get(), x, y, 0xFFFF0000);
  ASSERT_EQ(box->SetImage(EncodeImage(red.get(), kPngFormatText)), 1);
  box->Text("HH");
  // Focused, the box keeps a copy of its frame for the caret.
  ASSERT_TRUE(box->SetFocus(false));
  box->Redraw();
  ASSERT_TRUE(box->BackBuffer());
  const test::PixelBuffer frame = PixelsOf(box->BackBuffer());
  const int imageX = 1 + 5, imageY = 20;
  ASSERT_EQ(frame.RgbAt(imageX, imageY), 0xFF0000u) << "the image in an ordinary frame";

  presenter.Clear();
  const test::PixelBuffer captured = test::DecodeImage(box->Snapshot({}, std::nullopt, std::nullopt, true));
  ASSERT_EQ(captured.width, 160);
  EXPECT_EQ(captured.RgbAt(imageX, imageY), 0xFFFFFFu) << "no image";
  EXPECT_GT(Count(captured, box->Metrics().textRect, [](uint32_t p) { return Brightness(p) < 120; }), 10) << "text";
  EXPECT_TRUE(presenter.Presents().empty());
  EXPECT_EQ(PixelsOf(box->BackBuffer()).pixels, frame.pixels);
}

// What a paint hands the platform for each line it draws: the characters and their points.
struct DrawnRun {
  std::wstring text;
  PointList points;
};

UserRoutine RecordingRuns(std::vector<DrawnRun>* runs) {
  return [runs](const EventArgs& args) -> intptr_t {
    const DrawHookArgs hook = DrawHookArgs::FromEventArgs(args);
    if (hook.code != static_cast<intptr_t>(DrawOpCode::DrawDriverStringW)) return 0;
    runs->push_back({reinterpret_cast<const wchar_t*>(hook.operation[1]), *reinterpret_cast<const PointList*>(hook.operation[0])});
    return 0;
  };
}

// A line far wider than its box hands the platform only the characters that reach the text
// rectangle: drawn whole, every paint costs the whole line's length in time and memory (the
// platform draws a run through buffers as wide as the run). It shows what a box holding only
// the start of the line shows, its selection included, and scrolled to its end the last
// characters, drawn where the caret stands.
TEST_F(TextBoxRenderTest, ALongLineHandsOnOnlyWhatReachesTheBox) {
  std::wstring line;
  for (int i = 0; i < 5000; ++i) line += static_cast<wchar_t>(L'a' + i % 26);
  auto box = MakeWideBox({.place = {.width = 200, .height = 40}, .borderShown = false});  // 12 characters fit
  auto start = MakeWideBox({.place = {.y = 50, .width = 200, .height = 40}, .borderShown = false});
  box->Text(test::Program(line));
  start->Text(test::Program(line.substr(0, 40)));
  for (TextBox* b : {box.get(), start.get()}) b->SetSelection(TextPoint{1, 3}, TextPoint{1, 7});
  std::vector<DrawnRun> runs;
  box->SetDrawHook(RecordingRuns(&runs), true);
  box->Redraw();
  start->Redraw();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LT(runs[0].text.size(), 20u);
  EXPECT_EQ(runs[0].text, line.substr(0, runs[0].text.size())) << "from the line's start";
  EXPECT_EQ(SurfaceOf(*box).pixels, SurfaceOf(*start).pixels);

  runs.clear();
  ASSERT_TRUE(box->SetFocus(false));
  box->ClearSelection();
  test::PressKey(window, VK_END);
  ASSERT_FALSE(runs.empty());
  const DrawnRun& last = runs.back();
  EXPECT_LT(last.text.size(), 20u);
  EXPECT_EQ(last.text, line.substr(line.size() - last.text.size())) << "to the line's end";
  ASSERT_EQ(last.points.size(), last.text.size());
  EXPECT_EQ(last.points.back().X + 16, box->CaretPoint().x) << "the last character ends at the caret";
  EXPECT_LE(box->CaretPoint().x, box->Metrics().textRect.right);
}

}  // namespace
