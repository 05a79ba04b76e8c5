#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "support/pixels.h"
#include "text_box_fixture.h"
#include "text_box_input.h"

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

// A typed edit is on the screen, text and caret, before the change handler hears of it: a
// handler that waits with messages flowing (a message shown for a while) finds the character
// drawn, and one during which the focus goes elsewhere finds no caret drawn after it.
TEST_F(TextBoxTypingTest, TheChangeHandlerFindsTheEditDrawnAndNoCaretFollowsAFocusItMoved) {
  test::FixedWidthMeasurer wide{16};
  constexpr uint32_t kCaretRgb = 0x0000FF;
  auto box = MakeBox({.place = {.width = 150, .height = 40}, .backColor = 0, .backAlpha = 255, .borderShown = false,
                      .inputMode = kInputDigits, .caretColor = RGB(0, 0, 255), .caretAlpha = 255});
  box->SetMeasurer(&wide);
  box->SetFont({.colour = RGB(255, 255, 0), .size = 20});
  auto other = MakeBox({.place = {.y = 50}});
  auto lit = [](const test::PixelBuffer& p) {
    return static_cast<int>(std::count_if(p.pixels.begin(), p.pixels.end(), [](uint32_t c) {
      return ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) > 150;
    }));
  };
  auto caretPixels = [](const test::PixelBuffer& p, std::optional<int> column = std::nullopt) {
    int found = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = column.value_or(0); x < (column ? *column + 1 : p.width); ++x) found += p.RgbAt(x, y) == kCaretRgb;
    return found;
  };
  // The two texts as an unfocused box draws them.
  box->Text("61");
  box->Redraw();
  const int litTyped = lit(SurfaceOf(*box));
  box->Text("6");
  box->Redraw();
  const int litBefore = lit(SurfaceOf(*box));
  ASSERT_GT(litTyped, litBefore + 20);

  ASSERT_TRUE(box->SetFocus(false));
  test::PressKey(window, VK_END);
  std::function<void()> onChange;
  box->SetTextChangedHandler([&](const EventArgs&) -> intptr_t {
    if (onChange) onChange();
    return 0;
  });
  test::PixelBuffer seen;
  TextBoxCaret caretSeen{};
  onChange = [&] {
    seen = SurfaceOf(*box);
    caretSeen = box->CaretPoint();
  };
  test::TypeText(window, L"1");
  ASSERT_EQ(box->Text(), "61");
  EXPECT_EQ(lit(seen), litTyped) << "the typed digit drawn when the handler runs";
  EXPECT_EQ(caretSeen.x, box->CaretPoint().x) << "the caret placed behind it";
  EXPECT_GT(caretPixels(seen, static_cast<int>(box->CaretPoint().x)), box->CaretPoint().height / 2) << "and drawn";

  // The focus goes to another box while the handler runs.
  onChange = [&] { ASSERT_TRUE(other->SetFocus(false)); };
  test::PressKey(window, VK_BACK);
  ASSERT_EQ(box->Text(), "6");
  EXPECT_FALSE(box->CaretShown());
  EXPECT_EQ(caretPixels(SurfaceOf(*box)), 0) << "no caret left behind";
  onChange = [&] { ASSERT_TRUE(other->SetFocus(false)); };
  ASSERT_TRUE(box->SetFocus(false));
  test::TypeText(window, L"1");
  ASSERT_EQ(box->Text(), "61");
  EXPECT_EQ(caretPixels(SurfaceOf(*box)), 0) << "no caret left behind";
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
