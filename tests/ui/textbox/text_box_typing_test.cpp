#include <gtest/gtest.h>

#include "support/pixels.h"
#include "text_box_fixture.h"

namespace {

test::PixelBuffer SurfaceOf(const UiControl& control) {
  GdiFlush();
  return test::ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(control.SurfaceDc(), OBJ_BITMAP)));
}

using TextBoxTypingTest = test::TextBoxFixture;

// Characters typed into the focused box go through the input filter and the maximum length;
// Backspace takes the character before the caret, or the selection.
TEST_F(TextBoxTypingTest, TypedCharactersAndBackspaceEditAtTheCaret) {
  auto box = MakeBox({.place = {.width = 150, .height = 40}, .inputMode = kInputDigits, .maxLength = 2});
  box->Text("00");
  SendMessageW(window, WM_CHAR, L'\b', 0);
  EXPECT_EQ(box->Text(), "00") << "the form keeps the keys while no box has the focus";
  box->SetFocus(false);
  const int before = changes;
  struct Step {
    wchar_t character;
    const char* expected;
  };
  const Step steps[] = {{L'5', "00"},   // full: cut by the maximum length
                        {L'\b', "0"},   {L'\b', ""}, {L'\b', ""},  // nothing left to take
                        {L'x', ""},     // not a digit
                        {L'4', "4"},    {L'2', "42"}, {L'\t', "42"}};
  for (const Step& step : steps) {
    // As a keyboard sends them: Backspace is a key first, then a character the box ignores.
    if (step.character == L'\b') SendMessageW(window, WM_KEYDOWN, VK_BACK, 0x000E0001);
    SendMessageW(window, WM_CHAR, step.character, 0x000E0001);
    EXPECT_EQ(box->Text(), step.expected) << static_cast<int>(step.character);
  }
  EXPECT_EQ(changes - before, 4) << "one change for each character taken or removed";
  box->SetSelection(TextPoint{1, 0}, TextPoint{1, 2});
  SendMessageW(window, WM_KEYDOWN, VK_BACK, 0x000E0001);
  EXPECT_EQ(box->Text(), "");
}

// The visible line is drawn in the box's font colour inside the text rectangle.
TEST_F(TextBoxTypingTest, TheVisibleTextIsDrawnInTheFontColour) {
  auto box = MakeBox({.place = {.width = 200, .height = 60}, .backColor = 0, .backAlpha = 255, .borderShown = false});
  box->SetFont({.colour = RGB(255, 255, 0), .size = 30});
  box->Text("88");
  box->Redraw();
  const test::PixelBuffer pixels = SurfaceOf(*box);
  ASSERT_EQ(pixels.width, 200);
  int yellow = 0, outside = 0;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const bool lit = ((pixels.At(x, y) >> 16) & 0xFF) > 150 && ((pixels.At(x, y) >> 8) & 0xFF) > 150;
      if (lit && x < 80) ++yellow;
      if (lit && x >= 80) ++outside;
    }
  EXPECT_GT(yellow, 60) << "two digits at the left";
  EXPECT_EQ(outside, 0) << "nothing right of the text";
  box->Text("");
  box->Redraw();
  const test::PixelBuffer empty = SurfaceOf(*box);
  int lit = 0;
  for (uint32_t p : empty.pixels) lit += ((p >> 16) & 0xFF) > 150 ? 1 : 0;
  EXPECT_EQ(lit, 0);
}

}  // namespace
