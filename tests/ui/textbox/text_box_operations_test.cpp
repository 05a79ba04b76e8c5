#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text_box_fixture.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/image_encoding.h"

namespace {

using test::Paragraphs;
using test::Program;

class TextBoxOperationsTest : public test::TextBoxFixture {};

// Paragraph 1 wraps after ten characters: "abcdefghij" / "klmno".
const std::wstring kSample = L"abcdefghijklmno\r\n第二段\r\n\r\nxyz";

TEST_F(TextBoxOperationsTest, TextsByParagraphLineAndRange) {
  auto box = MakeMultiLineBox();
  box->Text(Program(kSample));
  EXPECT_EQ(box->GetParagraphsText(2), Program(L"第二段\r\n\r\nxyz"));
  EXPECT_EQ(box->GetParagraphsText(2, true), Program(L"abcdefghijklmno\r\n第二段"));
  EXPECT_EQ(box->GetParagraphsText(9), "");
  EXPECT_EQ(box->GetParagraphsText(0, true), "");
  EXPECT_EQ(box->GetParagraphText(2), Program(L"第二段"));
  EXPECT_EQ(box->GetParagraphText(3), "");
  EXPECT_EQ(box->GetParagraphText(5), "-1");
  EXPECT_EQ(box->GetParagraphText(0), "-1");

  struct LineCase {
    int paragraph, line;
    std::string text;
    int count;
  };
  for (const LineCase& c : std::vector<LineCase>{{1, 1, "abcdefghij", 10},
                                                 {1, 2, "klmno", 5},
                                                 {1, 0, "abcdefghijklmno", -1},
                                                 {1, 3, "", -1},
                                                 {3, 1, "", 0},
                                                 {9, 1, "", -1}}) {
    EXPECT_EQ(box->GetLineText(c.paragraph, c.line), c.text) << c.paragraph << "/" << c.line;
    EXPECT_EQ(box->GetLineCharCount(c.paragraph, c.line), c.count) << c.paragraph << "/" << c.line;
  }
  EXPECT_EQ(box->GetParagraphLineCount(1), 2);
  EXPECT_EQ(box->GetParagraphLineCount(3), 1);
  EXPECT_EQ(box->GetParagraphLineCount(0), -1);
  EXPECT_EQ(box->GetParagraphLineCount(5), -1);
  EXPECT_EQ(box->GetCharacterCount(), 21) << "breaks not counted";
  EXPECT_EQ(box->GetCharacterCount(2), 3);
  EXPECT_EQ(box->GetCharacterCount(9), 0);
  EXPECT_EQ(box->GetRangeText({1, 2, 0}, {2, 1, 2}), Program(L"klmno\r\n第二"));
  EXPECT_EQ(box->GetRangeText({2, 1, 2}, {1, 2, 0}), Program(L"klmno\r\n第二")) << "either order";
  EXPECT_EQ(box->GetRangeText({0, 1, 0}, {2, 1, 2}), "");
  EXPECT_EQ(box->CountParagraphs(), 4);
}

TEST_F(TextBoxOperationsTest, HasTextLooksAtEveryParagraph) {
  auto box = MakeMultiLineBox();
  for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{
           {"", false}, {"\r\n", false}, {"\r\nx", true}, {"\r\n\r\n\r\nx\r\n\r\n\r\n", true}, {"x\r\n", true}}) {
    box->Text(text);
    EXPECT_EQ(box->HasText(), expected) << text;
  }
}

TEST_F(TextBoxOperationsTest, SelectionAsValues) {
  auto box = MakeMultiLineBox();
  box->SetSelection(1, 1, 0, 1, 1, 0);
  EXPECT_TRUE(box->Selection().IsEmpty());
  EXPECT_EQ(box->SelectAll(), 0) << "nothing to select";

  box->Text(Program(kSample));
  box->SetSelection(1, 2, 0, 4, 1, 1);
  EXPECT_EQ(box->Selection().start, (TextPoint{1, 10}));
  EXPECT_EQ(box->GetSelectedText(), Program(L"klmno\r\n第二段\r\n\r\nx"));
  EXPECT_TRUE(box->IsInSelection(1, 11)) << "k";
  EXPECT_FALSE(box->IsInSelection(1, 10)) << "j";
  EXPECT_TRUE(box->IsInSelection(4, 1));
  EXPECT_FALSE(box->IsInSelection(4, 2));
  EXPECT_FALSE(box->IsInSelection(1, 0));

  EXPECT_EQ(box->SelectAll(), 1);
  EXPECT_EQ(box->GetSelectedText(), Program(kSample));
  EXPECT_EQ(box->ClearSelection(), 1);
  EXPECT_EQ(box->ClearSelection(), 0) << "once per selection";
  EXPECT_EQ(box->GetSelectedText(), "");

  box->Disabled(1);
  box->SelectAll();
  EXPECT_TRUE(box->Selection().IsEmpty());
  box->SetSelection(1, 1, 0, 1, 1, 3);
  EXPECT_TRUE(box->Selection().IsEmpty()) << "a disabled box selects nothing";
}

TEST_F(TextBoxOperationsTest, DeleteSelectionIsOneRoadWithOneEvent) {
  struct Case {
    int p1, l1, c1, p2, l2, c2;
    std::wstring left;
    TextPosition caret;
  };
  for (const Case& c : std::vector<Case>{
           {1, 1, 3, 3, 1, 1, L"abcyz", {1, 1, 3}},                                 // across paragraphs
           {1, 2, 0, 1, 2, 2, L"abcdefghijmno\r\n第二段\r\nxyz", {1, 2, 0}},         // a wrapped line's start
           {2, 1, 0, 2, 1, 3, L"abcdefghijklmno\r\n\r\nxyz", {2, 1, 0}},             // a whole paragraph's text
           {1, 2, 5, 3, 1, 0, L"abcdefghijklmnoxyz", {1, 2, 5}}}) {                   // the breaks only
    auto box = MakeMultiLineBox();
    box->Text(Program(L"abcdefghijklmno\r\n第二段\r\nxyz"));
    box->SetSelection(c.p1, c.l1, c.c1, c.p2, c.l2, c.c2);
    changes = 0;
    box->DeleteSelection();
    EXPECT_EQ(box->Text(), Program(c.left));
    EXPECT_EQ(box->Caret(), c.caret) << Program(c.left);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(box->Selection().IsEmpty());
    box->DeleteSelection();
    EXPECT_EQ(changes, 1) << "no selection, no event";
  }

  auto box = MakeMultiLineBox();
  box->Text("abc");
  box->SelectAll();
  box->Disabled(1);
  changes = 0;
  box->DeleteSelection(1);
  EXPECT_EQ(box->Text(), "abc");
  EXPECT_EQ(changes, 0);
}

TEST_F(TextBoxOperationsTest, CaretAsValues) {
  auto box = MakeMultiLineBox();
  box->Text(Program(kSample));
  int paragraph = 0, offset = 0;
  ASSERT_EQ(box->GetCaretOffset(paragraph, offset), 1);
  EXPECT_EQ(paragraph, 4);
  EXPECT_EQ(offset, 3);

  struct Case {
    int paragraph, line, offset, result;
    TextPosition caret;
  };
  for (const Case& c : std::vector<Case>{{1, 2, 10, 1, {1, 2, 0}},   // the wrap offset on the line given
                                         {1, 1, 10, 1, {1, 1, 10}},
                                         {1, 1, 99, 1, {1, 2, 5}},   // capped at the paragraph's end
                                         {2, 1, 1, 1, {2, 1, 1}},
                                         {9, 1, 0, 0, {2, 1, 1}}}) {  // refused: the caret stays
    EXPECT_EQ(box->SetCaretAt(c.paragraph, c.line, c.offset), c.result);
    EXPECT_EQ(box->Caret(), c.caret) << c.paragraph << "/" << c.line << "/" << c.offset;
  }
  ASSERT_EQ(box->GetCaretOffset(paragraph, offset), 1);
  EXPECT_EQ(paragraph, 2);
  EXPECT_EQ(offset, 1);
}

TEST_F(TextBoxOperationsTest, ReplaceParagraphTextMeasuresAndWraps) {
  auto box = MakeMultiLineBox();
  box->Text("ab\r\ncd");
  const int secondTop = box->Document().At(2).top;
  changes = 0;
  box->ReplaceParagraphText(1, "0123456789012345678901234");
  const TextParagraph& first = box->Document().At(1);
  EXPECT_EQ(first.widths.size(), 25u);
  EXPECT_EQ(first.LineCount(), 3);
  EXPECT_GT(box->Document().At(2).top, secondTop) << "what follows moves down";
  EXPECT_EQ(box->GetParagraphText(2), "cd");
  EXPECT_EQ(changes, 1);
  box->ReplaceParagraphText(1, "");
  EXPECT_EQ(Paragraphs(*box), (std::vector<std::wstring>{L"", L"cd"}));
  box->ReplaceParagraphText(3, "x");
  EXPECT_EQ(box->Text(), "\r\ncd") << "no such paragraph";

  auto single = MakeBox({.place = {.width = 200, .height = 30}, .text = "abc", .inputMode = kInputDigits});
  single->ReplaceParagraphText(1, "1A2\r\n3");
  EXPECT_EQ(single->Text(), "123") << "through the digits filter, on one line";
}

TEST_F(TextBoxOperationsTest, InputModeAndPasswordMask) {
  auto box = MakeBox({.place = {.width = 200, .height = 30}, .text = "secret"});
  EXPECT_EQ(box->InputMode(kInputPassword), kInputPassword);
  EXPECT_EQ(Paragraphs(*box), std::vector<std::wstring>{L"******"});
  EXPECT_EQ(box->Text(), "secret");
  EXPECT_EQ(box->PasswordChar("#"), "#");
  EXPECT_EQ(Paragraphs(*box), std::vector<std::wstring>{L"######"}) << "shown in the new mask at once";
  EXPECT_EQ(box->PasswordChar(), "#");
  EXPECT_FALSE(box->FindText("secret")) << "a password is not searched";
  EXPECT_EQ(box->InputMode(7), kInputPassword) << "no such mode";
  EXPECT_EQ(box->InputMode(kInputAny), kInputAny);
  EXPECT_EQ(Paragraphs(*box), std::vector<std::wstring>{L"secret"});

  auto multi = MakeMultiLineBox();
  EXPECT_EQ(multi->InputMode(kInputPassword), kInputAny) << "a multi-line box takes no password";
  EXPECT_EQ(multi->InputMode(kInputDigits), kInputDigits);
}

TEST_F(TextBoxOperationsTest, SmallProperties) {
  auto box = MakeBox();
  box->SetSelectionColors(0x123456, std::nullopt, std::nullopt, std::nullopt, false);
  EXPECT_EQ(box->Look().selectionColor, 0x123456u);
  EXPECT_EQ(box->Look().selectedTextColor, 0xFFFFFFu) << "not given, kept";
  box->SetSelectionColors(std::nullopt, 90, 0x654321, 80, true);
  EXPECT_EQ(box->Look().selectionColor, 0x123456u);
  EXPECT_EQ(box->Look().selectionAlpha, 90);
  EXPECT_EQ(box->Look().selectedTextAlpha, 80);
  EXPECT_EQ(box->CaretColor(0x0000FF), 0x0000FFu);
  EXPECT_EQ(box->CaretAlpha(), 254);
  EXPECT_EQ(box->MaxLength(), 0);
  EXPECT_EQ(box->MaxLength(-3), 0);
  EXPECT_EQ(box->MaxLength(8), 8);
  EXPECT_EQ(box->LeftPadding(0), 3) << "0 is not stored";
  EXPECT_EQ(box->LeftPadding(6), 6);
  EXPECT_EQ(box->TopPadding(), 0);
  EXPECT_EQ(box->SetSpacing(0, 7), 7);
  EXPECT_EQ(box->Metrics().lineSpacing, 1) << "at least 1";
  box->SetAlignment(kTextAlignRight);
  box->SetAlignment(5);
  EXPECT_EQ(box->Metrics().alignment, kTextAlignRight);
  box->SetAccentColor(0x00FF00, 60, 70);
  EXPECT_EQ(box->Frame().borderColor, 0x00FF00u);
  EXPECT_EQ(box->Look().caretColor, 0x00FF00u);
  EXPECT_EQ(box->Look().selectionAlpha, 60);
  EXPECT_EQ(box->Look().caretAlpha, 70);
  box->SetDisabledTextColor(0x111111, 33);
  EXPECT_EQ(box->Look().disabledTextAlpha, 33);
  box->SetShortcutsDisabled(true);
  EXPECT_TRUE(box->Look().shortcutsDisabled);
}

TEST_F(TextBoxOperationsTest, ScrollPositionCanDetachTheText) {
  auto box = MakeMultiLineBox(80);
  std::string text;
  for (int i = 1; i <= 30; ++i) text += std::to_string(i) + "\r\n";
  box->Text(text);
  std::vector<std::vector<intptr_t>> scrolls;
  box->SetScrollHandler([&](const EventArgs& args) -> intptr_t {
    scrolls.push_back({args[2], args[3], args[4]});
    return 0;
  });
  const int maximum = box->GetScrollSettings().maximum;
  ASSERT_GT(maximum, 40);

  EXPECT_EQ(box->ScrollPosition(10), 10);
  EXPECT_EQ(box->Metrics().verticalOffset, 0) << "the thumb moves, the text stays";
  box->ScrollDown();
  const int followed = box->Metrics().verticalOffset;
  EXPECT_EQ(followed, box->ScrollPosition() - 1) << "the bar scrolls the text again";
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0], (std::vector<intptr_t>{box->ScrollPosition(), maximum, 1}));

  box->ScrollPosition(5, true);
  box->ScrollDown();
  box->ScrollDown();
  EXPECT_EQ(box->Metrics().verticalOffset, followed) << "detached: only the thumb moves";
  EXPECT_GT(box->ScrollPosition(), 5);
  EXPECT_EQ(scrolls.size(), 1u);
  box->ScrollPosition(30, false);
  box->ScrollUp();
  EXPECT_EQ(box->Metrics().verticalOffset, box->ScrollPosition() - 1);
  EXPECT_EQ(scrolls.back()[2], 0) << "up";

  box->SetScrollSettings(std::nullopt, std::nullopt, 3, std::nullopt, 9);
  const TextScrollSettings settings = box->GetScrollSettings();
  EXPECT_EQ(settings.maximum, maximum);
  EXPECT_EQ(settings.lineStep, 3);
  EXPECT_EQ(settings.wheelStep, 9);
}

// A square PNG of one colour.
ByteSet SolidPng(int size, Gdiplus::ARGB color) {
  const OwnedGdipBitmap bitmap = NewArgbBitmap(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) Gdiplus::DllExports::GdipBitmapSetPixel(bitmap.get(), x, y, color);
  return EncodeImage(bitmap.get(), kPngFormatText);
}

TEST_F(TextBoxOperationsTest, ImageAndAttachedComponentNarrowTheText) {
  auto box = MakeMultiLineBox(80);
  box->Text("abcdefghijklmno");
  const RECT before = box->Metrics().textRect;
  EXPECT_EQ(box->SetImage(SolidPng(20, 0xFFFF0000)), 1);
  EXPECT_EQ(box->Metrics().textRect.left, before.left + 22);
  EXPECT_EQ(box->GetLineCharCount(1, 1), 7) << "wrapped again to the narrower text";

  auto single = MakeBox({.place = {.x = 10, .y = 10, .width = 200, .height = 30}});
  const RECT text = single->Metrics().textRect;
  auto attached = MakeControl({.place = {.parent = single->GetComponentIndex(), .width = 20, .height = 10}});
  EXPECT_EQ(single->AttachComponent(999), 0);
  EXPECT_EQ(single->AttachComponent(single->GetComponentIndex()), 0) << "not itself";
  ASSERT_EQ(single->AttachComponent(attached->GetComponentIndex()), 1);
  EXPECT_EQ(single->AttachComponent(attached->GetComponentIndex()), 0) << "once";
  EXPECT_EQ(single->Metrics().textRect.right, text.right - 22);
  EXPECT_EQ(attached->Left(), 200 - 2 - 20 - 2);
  EXPECT_EQ(attached->Top(), text.top + (text.bottom - text.top - 10) / 2) << "centred on the text";
}

TEST_F(TextBoxOperationsTest, FindSelectsAndMapsPositions) {
  auto box = MakeMultiLineBox();
  box->Text(Program(L"abcdefghijklmno\r\n第二段\r\nXyz乤"));
  struct Case {
    std::wstring find;
    bool ignoreCase;
    std::optional<TextRange> range;
  };
  for (const Case& c : std::vector<Case>{
           {L"def", false, TextRange{{1, 1, 3}, {1, 1, 6}}},
           {L"abc", false, TextRange{{1, 1, 0}, {1, 1, 3}}},      // at the very start
           {L"jk", false, TextRange{{1, 1, 9}, {1, 2, 1}}},       // over the wrap
           {L"klm", false, TextRange{{1, 2, 0}, {1, 2, 3}}},      // from a wrapped line's start
           {L"no\r\n第二", false, TextRange{{1, 2, 3}, {2, 1, 2}}},
           {L"段\r\n", false, TextRange{{2, 1, 2}, {3, 1, 0}}},    // ending with the break
           {L"xYZ", true, TextRange{{3, 1, 0}, {3, 1, 3}}},
           {L"乤", false, TextRange{{3, 1, 3}, {3, 1, 4}}},
           {L"xYZ", false, std::nullopt},
           {L"\nX", false, std::nullopt},                          // between CR and LF
           {L"", false, std::nullopt}}) {
    box->ClearSelection();
    TextRange range{};
    const bool found = box->FindText(Program(c.find), c.ignoreCase, &range);
    ASSERT_EQ(found, c.range.has_value()) << Program(c.find);
    if (!found) {
      EXPECT_TRUE(box->Selection().IsEmpty());
      continue;
    }
    EXPECT_EQ(range.start, c.range->start) << Program(c.find);
    EXPECT_EQ(range.end, c.range->end) << Program(c.find);
    if (!c.ignoreCase) { EXPECT_EQ(box->GetSelectedText(), Program(c.find)); }
  }

  // The trail byte of 乤 is "a" in code page 936: no match inside it, with or without case.
  auto decoy = MakeBox({.place = {.width = 200, .height = 30}, .text = Program(L"X乤Y")});
  EXPECT_FALSE(decoy->FindText("a"));
  EXPECT_FALSE(decoy->FindText("A", true));
  EXPECT_TRUE(decoy->FindText("y", true));

  TextRange range{};
  EXPECT_TRUE(box->FindText("cd", false, &range, std::nullopt, 3)) << "a match taken where it is said to be";
  EXPECT_EQ(range.start, (TextPosition{1, 1, 2}));
  EXPECT_FALSE(box->FindText("cd", false, &range, std::nullopt, 99));
  EXPECT_TRUE(box->FindText("B", true, &range, std::string("xb"))) << "searched in a text given";
  EXPECT_EQ(range.start, (TextPosition{1, 1, 1}));
}

TEST_F(TextBoxOperationsTest, SpinModeStepsTheNumberInTheText) {
  auto box = MakeBox({.place = {.width = 120, .height = 28}, .inputMode = kInputDigits});
  std::vector<intptr_t> steps;
  box->SetValueChangedHandler([&](const EventArgs& args) -> intptr_t {
    steps.push_back(args[2]);
    return 0;
  });
  const RECT wide = box->Metrics().textRect;
  box->OnSpinStep(-1);
  EXPECT_EQ(box->Text(), "") << "off: no value moves";
  EXPECT_EQ(steps, std::vector<intptr_t>{-1}) << "the event all the same";

  EXPECT_EQ(box->SpinMode(1), 1);
  const RECT narrow = box->Metrics().textRect;
  EXPECT_EQ(narrow.right, wide.right - 20);
  SpinButton& spin = box->GetSpinButton();
  EXPECT_EQ(spin.Visible(), 1);
  EXPECT_EQ(spin.Left(), narrow.right + 3);
  EXPECT_EQ(spin.Top(), narrow.top);
  EXPECT_EQ(spin.Width(), 16);
  EXPECT_EQ(spin.Height(), narrow.bottom - narrow.top);

  box->Text("50");
  box->OnSpinStep(-1);
  EXPECT_EQ(box->Text(), "51") << "the typed number is where the step starts";
  box->OnSpinStep(1);
  box->OnSpinStep(1);
  EXPECT_EQ(box->Text(), "49");

  box->SpinMode(1, -2, 3);
  for (const auto& [typed, step, expected] : std::vector<std::tuple<std::string, int, std::string>>{
           {"3", -1, "3"}, {"-2", 1, "-2"}, {"99999999999", 1, "3"}, {"", -1, "3"}, {"1-", 1, "2"}}) {
    box->Text(typed);
    box->OnSpinStep(step);
    EXPECT_EQ(box->Text(), expected) << "'" << typed << "' " << step;
  }

  EXPECT_EQ(box->SpinMode(0), 0);
  EXPECT_EQ(spin.Visible(), 0) << "off hides the button";
  EXPECT_EQ(box->Metrics().textRect.right, wide.right);

  auto multi = MakeMultiLineBox();
  EXPECT_EQ(multi->SpinMode(1), 0) << "single-line boxes only";
  EXPECT_EQ(multi->Frame().spinAreaWidth, 0);
}

}  // namespace
