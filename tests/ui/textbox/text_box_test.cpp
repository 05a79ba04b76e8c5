#include "ui/textbox/text_box.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text_box_fixture.h"
#include "ui/core/input_helpers.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/glow_text.h"

namespace {

using test::Paragraphs;

class TextBoxTest : public test::TextBoxFixture {};

TEST_F(TextBoxTest, CreationDefaults) {
  auto box = MakeBox();
  const int index = box->GetComponentIndex();
  ASSERT_GE(index, 1);
  EXPECT_EQ(GetComponentKind(window, index), kKindTextBox);
  EXPECT_EQ(box->Width(), 100);
  EXPECT_EQ(box->Height(), 80);
  EXPECT_EQ(box->GetBackAlpha(), 200);
  EXPECT_EQ(box->GetCursor(), LoadStockCursor(3)) << "the I-beam";
  const TextBoxLook& look = box->Look();
  EXPECT_EQ(look.selectionColor, kTextSelectionColor);
  EXPECT_EQ(look.selectionAlpha, 255);
  EXPECT_EQ(look.selectedTextColor, 0xFFFFFFu) << "the back colour";
  EXPECT_EQ(look.caretColor, kTextGreyColor);
  EXPECT_EQ(look.caretAlpha, 254);
  EXPECT_EQ(look.leftPadding, 3);
  EXPECT_EQ(box->Frame().borderWidth, 2);
  EXPECT_EQ(box->Metrics().lineSpacing, 1);
  EXPECT_EQ(box->Metrics().paragraphSpacing, 0);
  EXPECT_EQ(box->Metrics().fontSize, 12) << "the default font";
  EXPECT_EQ(Paragraphs(*box), std::vector<std::wstring>{L""});
  EXPECT_EQ(box->Document().At(1).LineCount(), 1);
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 0}));
  EXPECT_EQ(box->Text(), "");
  // The companions are the box's children; a single-line box never shows its scroll bar.
  EXPECT_EQ(box->GetScrollBar().GetParentIndex(), index);
  EXPECT_EQ(box->GetScrollBar().TopLayer(false, false), 0) << "the box's own, not the form's top layer";
  EXPECT_EQ(box->GetSpinButton().GetParentIndex(), index);
  EXPECT_FALSE(box->Frame().scrollBarShown);
  EXPECT_EQ(box->GetScrollBar().Visible(), 0);
  EXPECT_EQ(box->GetSpinButton().Visible(), 0);

  EXPECT_EQ(box->Create(window, {.place = {.width = 300}, .text = "x"}), index) << "created once";
  EXPECT_EQ(box->Width(), 100);
  EXPECT_EQ(box->Text(), "");
}

// The countdown window's time fields.
TEST_F(TextBoxTest, TimeFieldForm) {
  const StatePainter painter;
  auto box = MakeBox({.place = {.x = 195, .y = 10, .width = 150, .height = 120},
                      .text = "05",
                      .backColor = 0xFFFFFF,
                      .backAlpha = 0,
                      .borderShown = false,
                      .borderColor = 0xECECEC,
                      .style = &painter,
                      .inputMode = kInputDigits,
                      .selectionColor = 0,
                      .selectionAlpha = 50,
                      .spacing = 12,
                      .alignment = kTextAlignCentre,
                      .caretColor = 0xFFFFFF,
                      .caretAlpha = 255,
                      .maxLength = 2,
                      .topPadding = -20});
  EXPECT_EQ(box->InputMode(), kInputDigits);
  EXPECT_EQ(box->Look().maxLength, 2);
  EXPECT_EQ(box->Look().alignment, kTextAlignCentre);
  EXPECT_EQ(box->Look().leftPadding, 3);
  EXPECT_EQ(box->Look().caretColor, 0xFFFFFFu);
  EXPECT_EQ(box->Frame().borderWidth, 0);
  EXPECT_EQ(box->Frame().borderColor, static_cast<COLORREF>(-1));
  EXPECT_EQ(box->Metrics().lineSpacing, 12);
  EXPECT_EQ(box->Metrics().paragraphSpacing, 12);
  EXPECT_EQ(box->Text(), "05");
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 2})) << "behind the initial text";
  // Text rectangle -19..119, one 12-pixel line centred in it, the 20-pixel text centred across.
  EXPECT_EQ(box->Metrics().textRect.top, -19);
  EXPECT_EQ(box->Document().At(1).top, 44);
  const RECT line = box->GetLineRect(1, 1);
  EXPECT_EQ(line.left, box->Metrics().textRect.left + (box->Metrics().TextWidth() - 20) / 2);

  EXPECT_EQ(box->Text("1A"), "1A");
  EXPECT_EQ(box->Text(), "1") << "a digits field never takes a letter";
}

TEST_F(TextBoxTest, CreationRules) {
  // A multi-line box takes no password mode but keeps the mask, cut to one character.
  auto multi = MakeBox({.inputMode = kInputPassword, .multiLine = true, .alignment = kTextAlignRight,
                        .scrollBarShown = true, .passwordMask = "#$"});
  EXPECT_EQ(multi->InputMode(), kInputAny);
  EXPECT_EQ(multi->Look().passwordMask, L"#");
  EXPECT_EQ(multi->Look().alignment, kTextAlignLeft) << "alignment is for single lines";
  EXPECT_TRUE(multi->Frame().scrollBarShown);
  EXPECT_EQ(multi->GetScrollBar().Visible(), 1);
  EXPECT_NE(multi->GetScrollBar().Disabled(), 0) << "nothing to scroll yet";

  auto single = MakeBox({.place = {.y = 100}, .spacing = 0, .scrollBarShown = true, .caretColor = 0, .caretAlpha = 0,
                         .leftPadding = 0});
  EXPECT_FALSE(single->Frame().scrollBarShown);
  EXPECT_EQ(single->Look().caretColor, kTextGreyColor);
  EXPECT_EQ(single->Look().caretAlpha, 254);
  EXPECT_EQ(single->Metrics().lineSpacing, 1);
  EXPECT_EQ(single->Metrics().paragraphSpacing, 0);
}

TEST_F(TextBoxTest, CreateStopsWhenTheControlBaseRefuses) {
  TextBox stray;
  stray.SetMeasurer(&measurer);
  EXPECT_EQ(stray.Create(GetDesktopWindow(), {.text = "abc"}), 0);
  EXPECT_EQ(stray.GetParagraphCount(), 0);
  EXPECT_FALSE(stray.GetScrollBar().IsCreated());
  EXPECT_EQ(stray.Text(), "");
  EXPECT_EQ(measurer.measured, 0);
}

// A freed component index taken again carries nothing of the control that held it.
TEST_F(TextBoxTest, ReusedIndexStartsFromACleanRecord) {
  auto earlier = MakeControl({});
  const int index = earlier->index();
  earlier->SetFont({.name = "宋体", .size = 30});
  earlier->SetDrawHook([](const EventArgs&) -> intptr_t { return 0; }, true);
  earlier->SetGlowEffect({.size = 4, .normalColour = 0xFF00FF00u});
  ASSERT_FALSE(entry()->Component(index)->font.IsEmpty());
  earlier->CloseComponent();

  auto box = MakeBox({.text = "ab"});
  ASSERT_EQ(box->GetComponentIndex(), index);
  const ComponentRecord* record = entry()->Component(index);
  EXPECT_TRUE(record->font.IsEmpty());
  EXPECT_FALSE(record->DrawHook());
  EXPECT_FALSE(record->glow.IsActive());
  EXPECT_EQ(box->GetFont().size, 12);
  EXPECT_EQ(box->Metrics().fontSize, 12);
}

TEST_F(TextBoxTest, DestroyResetsAndTheBoxCanBeMadeAgain) {
  auto box = MakeBox({.text = "secret", .inputMode = kInputPassword});
  const int index = box->GetComponentIndex();
  box->SetSelection({1, 1}, {1, 3});
  box->CloseComponent();
  EXPECT_EQ(box->GetParagraphCount(), 0);
  EXPECT_EQ(box->Text(), "");
  EXPECT_TRUE(box->Selection().IsEmpty());
  EXPECT_EQ(box->Caret(), TextPosition{});
  EXPECT_EQ(box->InputMode(), kInputAny);
  EXPECT_FALSE(box->GetScrollBar().IsCreated()) << "the children go with the box";

  EXPECT_EQ(box->Create(window, {.text = "again"}), index);
  EXPECT_EQ(box->Text(), "again");
}

// Characters typed one by one with a line break among them: the break splits the paragraph
// at the caret, and the caret stays behind what went in.
TEST_F(TextBoxTest, MultiLineInsertion) {
  auto box = MakeMultiLineBox();
  box->Text("XY");
  ASSERT_TRUE(box->SetCaretOffset(1, 1));
  changes = 0;
  for (const char* typed : {"a", "b", "c", "\r\n", "d"}) EXPECT_EQ(box->InsertText(typed), 1) << typed;
  EXPECT_EQ(Paragraphs(*box), (std::vector<std::wstring>{L"Xabc", L"dY"}));
  EXPECT_EQ(box->Caret(), (TextPosition{2, 1, 1}));
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(box->Text(), "Xabc\r\ndY");

  // A lone CR is a break; a text ending in CR LF at the very end adds an empty paragraph.
  ASSERT_TRUE(box->SetCaretOffset(2, 2));
  EXPECT_EQ(box->InsertText("\r"), 1);
  EXPECT_EQ(Paragraphs(*box), (std::vector<std::wstring>{L"Xabc", L"dY", L""}));
  EXPECT_EQ(box->Caret(), (TextPosition{3, 1, 0}));
  // Widths come with the characters: each measured once, when it went in.
  EXPECT_EQ(box->Document().At(1).widths, std::vector<float>(4, 10));
  EXPECT_EQ(measurer.measured, 2 + 4) << "X, Y, a, b, c, d";

  EXPECT_EQ(box->InsertText("p\r\nq\r\nr", 1, 1), 1) << "into a paragraph at an offset";
  EXPECT_EQ(Paragraphs(*box), (std::vector<std::wstring>{L"Xp", L"q", L"rabc", L"dY", L""}));
  EXPECT_EQ(box->Caret(), (TextPosition{5, 1, 0})) << "the caret moved down with its paragraph";
  EXPECT_EQ(box->Document().At(3).widths, std::vector<float>(4, 10)) << "the tail kept its widths";
}

TEST_F(TextBoxTest, SingleLineTakesNoBreaks) {
  auto box = MakeBox();
  EXPECT_EQ(box->InsertText("a\r\nb"), 1);
  EXPECT_EQ(box->Text(), "ab");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(box->InsertText("\r"), 0);
  EXPECT_EQ(box->InsertText("\r\n"), 0);
  EXPECT_EQ(box->InsertText(""), 0);
  EXPECT_EQ(changes, 1) << "a refusal raises no change event";
  EXPECT_EQ(box->Text(), "ab");
  EXPECT_EQ(box->GetLastInsertedText(), "");
}

TEST_F(TextBoxTest, InsertRefusesPlacesOutsideTheText) {
  auto box = MakeMultiLineBox();
  box->Text("abc");
  changes = 0;
  struct Case {
    int paragraph, offset, result;
  };
  // One past a paragraph's end is its end; the paragraph grows with each accepted insert.
  const Case cases[] = {{1, 0, 1}, {1, 5, 1}, {1, 6, 1}, {1, 8, 0}, {0, 0, 0}, {2, 0, 0}, {1, -1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(box->InsertText("x", c.paragraph, c.offset), c.result) << c.paragraph << ", " << c.offset;
  EXPECT_EQ(box->Text(), "xabcxx");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(box->AppendToParagraph("!", 4), 1) << "no such paragraph: nothing done";
  EXPECT_EQ(box->AppendToParagraph("!"), 1);
  EXPECT_EQ(box->Text(), "xabcxx!");
}

TEST_F(TextBoxTest, PasswordKeepsTheRealTextApart) {
  auto box = MakeBox({.inputMode = kInputPassword, .passwordMask = "**"});
  EXPECT_EQ(box->Look().passwordMask, L"*") << "a two-character mask is cut to one";
  box->Text("XY");
  EXPECT_EQ(box->InsertText("ab", 1, 1), 1);
  EXPECT_EQ(box->Text(), "XabY");
  EXPECT_EQ(Paragraphs(*box), std::vector<std::wstring>{L"****"});
  EXPECT_EQ(box->GetLastInsertedText(), "") << "a password is not kept as the last inserted text";

  box->SetSelection({1, 1}, {1, 3});
  EXPECT_EQ(box->InsertText("Z"), 1) << "the typed character replaces the selection";
  EXPECT_EQ(box->Text(), "XZY");
  EXPECT_EQ(Paragraphs(*box), std::vector<std::wstring>{L"***"});

  box->DeleteHiddenText(3, 2);
  EXPECT_EQ(box->Text(), "XZY") << "a negative length removes nothing";
  box->DeleteHiddenText(0, 1);
  EXPECT_EQ(box->Text(), "ZY");
  box->Clear();
  EXPECT_EQ(box->Text(), "");
}

// The maximum length counts what is there and what comes; a selection the text replaces does
// not count. Characters, not bytes, and no width mapping.
TEST_F(TextBoxTest, MaximumLength) {
  auto box = MakeBox({.maxLength = 2});
  box->Text("12");
  changes = 0;
  EXPECT_EQ(box->InsertText("3"), 0);
  EXPECT_EQ(box->Text(), "12");
  EXPECT_EQ(changes, 0);
  box->SetSelection({1, 0}, {1, 2});
  EXPECT_EQ(box->InsertText("3"), 1);
  EXPECT_EQ(box->Text(), "3");
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 1}));

  box->Text("中文字");
  EXPECT_EQ(box->Text(), "中文") << "two double-byte characters fill it";
  EXPECT_EQ(box->InsertText("x"), 0);
  box->Text("ＡＢＣ");
  EXPECT_EQ(box->Text(), "ＡＢ") << "full-width letters stay full-width";
  box->SetSelection({1, 1}, {1, 2});
  EXPECT_EQ(box->InsertText("xyz"), 1);
  EXPECT_EQ(box->Text(), "Ａx") << "cut to the room the selection leaves";
}

// A digits field never takes a letter, by whatever road the text comes.
TEST_F(TextBoxTest, DigitsFieldRefusesLettersByEveryRoad) {
  auto box = MakeBox({.text = "1A", .inputMode = kInputDigits});
  EXPECT_EQ(box->Text(), "1") << "the initial text";
  EXPECT_EQ(box->InsertText("2B"), 1);
  EXPECT_EQ(box->InsertWideText(L"3C"), 1);
  EXPECT_EQ(box->AppendToParagraph("4D"), 1);
  EXPECT_EQ(box->Text(), "1234");
  EXPECT_EQ(box->InsertText("E"), 0);
  EXPECT_EQ(box->InsertText("中"), 0);
  EXPECT_EQ(box->Text("5F"), "5F");
  EXPECT_EQ(box->Text(), "5") << "the text property";
  EXPECT_EQ(box->GetLastInsertedText(), "5F") << "kept as handed in";

  auto letters = MakeBox({.place = {.y = 100}, .text = "x9y", .inputMode = kInputLetters});
  EXPECT_EQ(letters->Text(), "xy");
}

// Program text inserted elsewhere moves the selection and the caret with the characters they
// stood at; text landing inside the selection ends it.
TEST_F(TextBoxTest, InsertShiftsOrClearsTheSelection) {
  auto box = MakeMultiLineBox();
  box->Text("abcd");
  box->SetSelection({1, 3}, {1, 1});
  EXPECT_EQ(box->Selection().start, (TextPoint{1, 1})) << "ends put in order";
  ASSERT_TRUE(box->SetCaretOffset(1, 2));
  box->AppendToParagraph("xy");
  EXPECT_EQ(box->Selection().end, (TextPoint{1, 3})) << "text after the selection leaves it";
  box->InsertText("Z\r\n", 1, 0);
  EXPECT_EQ(box->Selection().start, (TextPoint{2, 1}));
  EXPECT_EQ(box->Selection().end, (TextPoint{2, 3}));
  EXPECT_EQ(box->Document().Slice(box->Selection().start, box->Selection().end), L"bc");
  EXPECT_EQ(box->Document().PointOf(box->Caret()), (TextPoint{2, 2}));
  box->InsertText("Q", 2, 2);
  EXPECT_TRUE(box->Selection().IsEmpty());
  EXPECT_EQ(box->Text(), "Z\r\nabQcdxy");

  box->SetSelection({1, 1}, {2, 1});
  EXPECT_EQ(box->InsertText("-"), 1) << "at the caret the text replaces the selection, break included";
  EXPECT_EQ(box->Text(), "Z-bQcdxy");
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 2}));
  box->SetSelection({1, 5}, {1, 5});
  EXPECT_TRUE(box->Selection().IsEmpty()) << "equal ends select nothing";
  box->SetSelection({0, -4}, {9, 99});
  EXPECT_EQ(box->Selection().start, (TextPoint{1, 0}));
  EXPECT_EQ(box->Selection().end, (TextPoint{1, 8})) << "clamped into the text";
}

TEST_F(TextBoxTest, TextComesBackUnchanged) {
  auto single = MakeBox();
  for (const char* text : {"中文ＡＢ", "", "a b  ", "x\ry"}) {
    single->Text(text);
    EXPECT_EQ(single->Text(), text);
  }
  auto multi = MakeMultiLineBox();
  multi->Text("ab\r\n\r\nc中\r\n");
  EXPECT_EQ(multi->GetParagraphCount(), 4);
  EXPECT_EQ(multi->Text(), "ab\r\n\r\nc中\r\n");
}

// A width change wraps everything again; the caret keeps its character.
TEST_F(TextBoxTest, RelayoutKeepsTheCaretOnItsCharacter) {
  auto box = MakeMultiLineBox(200);
  box->Text(std::string(25, 'x'));
  ASSERT_EQ(box->Metrics().TextWidth(), 100);
  ASSERT_EQ(box->Document().At(1).LineCount(), 3);
  ASSERT_TRUE(box->SetCaretOffset(1, 12));
  EXPECT_EQ(box->Caret(), (TextPosition{1, 2, 2}));
  const int measuredBefore = measurer.measured;

  box->Width(222);
  EXPECT_EQ(box->Metrics().TextWidth(), 200);
  EXPECT_EQ(box->Document().At(1).LineCount(), 2);
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 12}));
  EXPECT_EQ(box->CaretPoint().x, box->Metrics().textRect.left + 120);
  EXPECT_EQ(measurer.measured, measuredBefore) << "a re-layout measures nothing";
}

// The scroll range follows the text's height; a position is scrolled into view and the box
// slides back once the text no longer needs it.
TEST_F(TextBoxTest, ScrollRangeAndKeepingTheCaretInView) {
  auto box = MakeMultiLineBox(80);  // text rectangle 3..77: six lines of 12 fit
  ScrollBar& bar = box->GetScrollBar();
  std::string text;
  for (int p = 1; p <= 12; ++p) text += "line" + std::to_string(p) + (p < 12 ? "\r\n" : "");
  box->Text(text);
  const int content = box->Document().At(12).top + box->Document().At(12).height;
  EXPECT_EQ(bar.GetMaximum(), content - box->Metrics().TextHeight());
  EXPECT_EQ(bar.Disabled(), 0) << "something to scroll";

  ASSERT_TRUE(box->SetCaretOffset(12, 2));
  EXPECT_EQ(box->EnsureCaretVisible(box->Caret()), 1);
  const RECT last = box->GetLineRect(12, 1);
  EXPECT_LE(last.bottom, box->Metrics().textRect.bottom);
  EXPECT_GE(last.top, box->Metrics().textRect.top);
  EXPECT_EQ(box->Metrics().verticalOffset, bar.Position() - 1);
  EXPECT_EQ(box->GetVisibleLines().lastParagraph, 12);
  EXPECT_EQ(box->EnsureCaretVisible(box->Caret()), 0) << "already in view";

  // The hit test follows the scrolled text.
  const std::optional<TextPosition> hit = box->HitTest(box->Metrics().textRect.left + 1, last.top + 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->paragraph, 12);

  box->Disabled(1);
  EXPECT_EQ(box->EnsureCaretVisible({1, 1, 0}), 0) << "a disabled box does not scroll";
  box->Disabled(0);
  EXPECT_EQ(box->EnsureCaretVisible({13, 1, 0}), 0) << "no such position";

  box->Clear();
  EXPECT_EQ(bar.GetMaximum(), 1);
  EXPECT_EQ(bar.Position(), 1);
  EXPECT_EQ(box->Metrics().verticalOffset, 0);
  EXPECT_NE(bar.Disabled(), 0);
}

TEST_F(TextBoxTest, ScrollingAWideSingleLine) {
  auto box = MakeBox({.place = {.width = 122}});
  box->Text(std::string(30, 'w'));
  EXPECT_EQ(box->EnsureCaretVisible(box->Caret()), 1);
  EXPECT_EQ(box->Metrics().horizontalOffset, 300 - box->Metrics().TextWidth()) << "the end in view, no further";
  EXPECT_LE(box->CaretPoint().x, box->Metrics().textRect.right);
  ASSERT_TRUE(box->SetCaretOffset(1, 0));
  EXPECT_EQ(box->EnsureCaretVisible(box->Caret()), 1);
  EXPECT_EQ(box->Metrics().horizontalOffset, 0);
  box->Text("short");
  box->ScrollHorizontallyTo(50);
  EXPECT_EQ(box->Metrics().horizontalOffset, 0) << "nothing to scroll to";
}

// The product's measurer asks GDI+ once per font and character.
TEST(GdipCharacterMeasurerTest, MeasuresEachCharacterOncePerFont) {
  ASSERT_TRUE(StartGdiplus());
  if (LibraryFontName.empty()) LibraryFontName = "微软雅黑";
  GdipCharacterMeasurer measurer;
  const TextFont library{LibraryFontName, 12, 0};
  float widths[3] = {};
  measurer.MeasureCharacters(L"a中a", library, widths);
  EXPECT_EQ(measurer.GdipMeasurements(), 2);
  EXPECT_GT(widths[0], 0);
  EXPECT_GT(widths[1], widths[0]);
  EXPECT_EQ(widths[2], widths[0]);
  measurer.MeasureCharacters(L"中a", library, widths);
  EXPECT_EQ(measurer.GdipMeasurements(), 2) << "kept from the first time";
  measurer.MeasureCharacters(L"a", TextFont{LibraryFontName, 24, 0}, widths);
  EXPECT_EQ(measurer.GdipMeasurements(), 3) << "another size is another font";

  // Other families: the estimate, no GDI+.
  measurer.MeasureCharacters(L"a中", TextFont{"宋体", 12, 0}, widths);
  EXPECT_EQ(widths[0], 6);
  EXPECT_EQ(widths[1], 12);
  EXPECT_EQ(measurer.GdipMeasurements(), 3);
  EXPECT_GT(measurer.MeasureTextWidth(L"a a", library), widths[0]);
}

}  // namespace
