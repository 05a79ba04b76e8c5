// Keys, characters and the mouse through a real form: the form routes them to its focused
// (or pressed) component, as it does for a person's input.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "text_box_fixture.h"
#include "text_box_input.h"

namespace {

using test::HeldKeys;
using test::Paragraphs;
using test::PressKey;
using test::Program;
using test::TypeText;
using Texts = std::vector<std::wstring>;

class TextBoxKeysTest : public test::TextBoxFixture {
 protected:
  std::unique_ptr<TextBox> FocusedBox(TextBoxCreateOptions options, const std::string& text) {
    auto box = MakeBox(options);
    box->Text(text);
    box->SetFocus(false);
    box->SetSelectionChangedHandler([this](const EventArgs& args) -> intptr_t {
      selections.push_back({static_cast<int>(args[2]), static_cast<int>(args[3]), static_cast<int>(args[4]),
                            static_cast<int>(args[5])});
      return 0;
    });
    changes = 0;
    return box;
  }
  std::unique_ptr<TextBox> FocusedMultiLine(const std::string& text) {
    return FocusedBox({.place = {.width = 122, .height = 80}, .multiLine = true}, text);
  }
  // Shift goes down (setting the anchor), then the keys are pressed with it held.
  void ShiftKeys(const std::vector<int>& keys) {
    const HeldKeys shift{VK_SHIFT};
    PressKey(window, VK_SHIFT);
    for (int key : keys) PressKey(window, key);
  }

  std::vector<std::array<int, 4>> selections;  // start paragraph, offset, end paragraph, offset
};

TEST_F(TextBoxKeysTest, ShiftArrowsSelectFromTheAnchorAndDeleteTakesTheSelection) {
  auto box = FocusedBox({.place = {.width = 200, .height = 30}}, "abcdef");
  box->SetCaretOffset(1, 1);
  ShiftKeys({VK_RIGHT, VK_RIGHT, VK_RIGHT});
  EXPECT_EQ(box->GetSelectedText(), "bcd");
  ASSERT_EQ(selections.size(), 3u);
  EXPECT_EQ(selections.back(), (std::array<int, 4>{1, 2, 1, 4})) << "first selected character, end offset";
  PressKey(window, VK_DELETE);
  EXPECT_EQ(box->Text(), "aef");
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 1}));
  EXPECT_EQ(changes, 1);

  // Back and forth over the anchor: one character, then nothing, with no event for nothing.
  selections.clear();
  box->SetCaretOffset(1, 2);
  ShiftKeys({VK_LEFT, VK_RIGHT});
  EXPECT_TRUE(box->Selection().IsEmpty());
  EXPECT_EQ(selections.size(), 1u);
  // Shift+End with the caret at the line's end already selects nothing.
  box->SetCaretOffset(1, 3);
  ShiftKeys({VK_END});
  EXPECT_TRUE(box->Selection().IsEmpty());
  // An arrow without Shift drops the selection.
  ShiftKeys({VK_HOME});
  EXPECT_EQ(box->GetSelectedText(), "aef");
  PressKey(window, VK_RIGHT);
  EXPECT_TRUE(box->Selection().IsEmpty());
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 1}));
}

TEST_F(TextBoxKeysTest, HomeEndAndArrowsMoveTheCaret) {
  auto box = FocusedMultiLine("abcdefghijklm\r\nxyz");  // paragraph 1 wraps after "j"
  struct Step {
    std::vector<int> held;
    int key;
    TextPosition caret;
  };
  box->SetCaretAt(1, 2, 11);
  for (const Step& s : std::vector<Step>{{{}, VK_HOME, {1, 2, 0}},
                                         {{}, VK_END, {1, 2, 3}},
                                         {{}, VK_DOWN, {2, 1, 3}},
                                         {{VK_CONTROL}, VK_HOME, {1, 1, 0}},
                                         {{}, VK_LEFT, {1, 1, 0}},
                                         {{VK_CONTROL}, VK_END, {2, 1, 3}},
                                         {{}, VK_RIGHT, {2, 1, 3}},
                                         {{}, VK_UP, {1, 2, 3}}}) {
    const HeldKeys held(s.held);
    PressKey(window, s.key);
    EXPECT_EQ(box->Caret(), s.caret) << "key " << s.key;
  }
}

// Backspace and Delete at a paragraph's edge join it to its neighbour; a selected paragraph
// break is deleted like any character.
TEST_F(TextBoxKeysTest, BackspaceAndDeleteJoinParagraphs) {
  struct Case {
    const char* name;
    int paragraph, offset;
    std::vector<int> shiftKeys;
    int key;
    TextPosition caret;
  };
  for (const Case& c : std::vector<Case>{Case{"Backspace at the start of cd", 2, 0, {}, VK_BACK, {1, 1, 2}},
                        Case{"Delete at the end of ab", 1, 2, {}, VK_DELETE, {1, 1, 2}},
                        Case{"the break selected rightwards", 1, 2, {VK_RIGHT}, VK_DELETE, {1, 1, 2}},
                        Case{"the break selected leftwards", 2, 0, {VK_LEFT}, VK_DELETE, {1, 1, 2}},
                        Case{"Backspace over the selected break", 2, 0, {VK_LEFT}, VK_BACK, {1, 1, 2}}}) {
    auto box = FocusedMultiLine("ab\r\ncd");
    box->SetCaretOffset(c.paragraph, c.offset);
    if (!c.shiftKeys.empty()) {
      ShiftKeys(c.shiftKeys);
      EXPECT_EQ(box->GetSelectedText(), "\r\n") << c.name;
    }
    PressKey(window, c.key);
    EXPECT_EQ(Paragraphs(*box), Texts{L"abcd"}) << c.name;
    EXPECT_EQ(box->Caret(), c.caret) << c.name;
    EXPECT_EQ(changes, 1) << c.name << ": one change, told once";
  }

  // Over three paragraphs, from after "a" to after "h".
  auto box = FocusedMultiLine("abc\r\ndef\r\nghi");
  box->SetCaretOffset(1, 1);
  ShiftKeys({VK_DOWN, VK_DOWN, VK_RIGHT});
  EXPECT_EQ(box->GetSelectedText(), "bc\r\ndef\r\ngh");
  PressKey(window, VK_DELETE);
  EXPECT_EQ(Paragraphs(*box), Texts{L"ai"});
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 1}));

  // At the text's two ends there is nothing to take, and nothing is told.
  changes = 0;
  box->SetCaretOffset(1, 0);
  PressKey(window, VK_BACK);
  box->SetCaretOffset(1, 2);
  PressKey(window, VK_DELETE);
  EXPECT_EQ(Paragraphs(*box), Texts{L"ai"});
  EXPECT_EQ(changes, 0);

  // Backspace at column 0 of a wrapped line takes the last character of the line above.
  auto wrapped = FocusedMultiLine("abcdefghijklm");
  wrapped->SetCaretAt(1, 2, 10);
  ASSERT_EQ(wrapped->Caret(), (TextPosition{1, 2, 0}));
  PressKey(window, VK_BACK);
  EXPECT_EQ(Paragraphs(*wrapped), Texts{L"abcdefghiklm"});
  EXPECT_EQ(wrapped->Caret().paragraph, 1);
  EXPECT_EQ(wrapped->Document().LineColumnToOffset(wrapped->Caret()), 9);
}

TEST_F(TextBoxKeysTest, TypedCharactersPassTheModeAndReplaceTheSelection) {
  struct Case {
    int mode;
    wchar_t character;
    LRESULT answer;
    const char* text;
  };
  for (const Case& c : {Case{kInputDigits, L'1', 1, "1"}, Case{kInputDigits, L'.', 1, "."},
                        Case{kInputDigits, L'-', 1, "-"}, Case{kInputDigits, L'a', 0, ""},
                        Case{kInputLetters, L'a', 1, "a"}, Case{kInputLetters, L'1', 0, ""},
                        Case{kInputAny, L'\t', 0, ""}, Case{kInputAny, 27, 0, ""},
                        Case{kInputReadOnly, L'a', 1, ""}, Case{kInputAny, L'\r', 1, ""}}) {
    auto box = FocusedBox({.place = {.width = 200, .height = 30}, .inputMode = c.mode}, "");
    EXPECT_EQ(box->OnChar(c.character, 0x001E0001), c.answer) << c.mode << " " << static_cast<int>(c.character);
    EXPECT_EQ(box->Text(), c.text) << c.mode << " " << static_cast<int>(c.character);
  }

  // A double-byte character from the input method never enters a digits box.
  auto digits = FocusedBox({.place = {.width = 200, .height = 30}, .inputMode = kInputDigits}, "");
  EXPECT_EQ(digits->OnChar(L'中', 1), 1);
  digits->FlushPendingInput();
  EXPECT_EQ(digits->Text(), "");

  // Typing over a selection replaces it only when the character is taken.
  auto box = FocusedBox({.place = {.width = 200, .height = 30}, .inputMode = kInputDigits}, "1234");
  box->SetSelection(TextPoint{1, 1}, TextPoint{1, 3});
  TypeText(window, L"x");
  EXPECT_EQ(box->Text(), "1234") << "a refused character leaves the selection standing";
  TypeText(window, L"9");
  EXPECT_EQ(box->Text(), "194");
  EXPECT_EQ(changes, 1);

  // The character routine may drop any character, Enter too.
  auto lines = FocusedMultiLine("ab");
  lines->SetCharHandler([](const EventArgs& args) -> intptr_t { return args[2] == L'\r' ? 0 : 1; });
  TypeText(window, L"\rc");
  EXPECT_EQ(Paragraphs(*lines), Texts{L"abc"});
  lines->SetCharHandler({});
  {
    const HeldKeys ctrl{VK_CONTROL};
    TypeText(window, L"\n");  // Ctrl+Enter
    TypeText(window, L"\x16");  // Ctrl+V's echo
  }
  EXPECT_EQ(Paragraphs(*lines), (Texts{L"abc", L""}));
  {
    const HeldKeys alt{VK_MENU};
    TypeText(window, L"q");
  }
  EXPECT_EQ(Paragraphs(*lines), (Texts{L"abc", L""}));
}

// At the maximum length a character goes in only over a selection; characters count, not bytes.
TEST_F(TextBoxKeysTest, TheMaximumLengthGateCountsCharacters) {
  auto box = FocusedBox({.place = {.width = 200, .height = 30}, .maxLength = 2}, "12");
  TypeText(window, L"3");
  EXPECT_EQ(box->Text(), "12");
  box->SelectAll();
  TypeText(window, L"3");
  EXPECT_EQ(box->Text(), "3");
  box->Text(Program(L"中文"));
  TypeText(window, L"x");
  EXPECT_EQ(box->Text(), Program(L"中文"));
}

TEST_F(TextBoxKeysTest, ReadOnlyAndDisabledBoxesKeepTheirTextButReadOnlyStillMoves) {
  auto box = FocusedBox({.place = {.width = 200, .height = 30}, .inputMode = kInputReadOnly}, "fixed");
  box->SetCaretOffset(1, 2);
  PressKey(window, VK_BACK);
  PressKey(window, VK_DELETE);
  TypeText(window, L"x");
  EXPECT_EQ(box->Text(), "fixed");
  PressKey(window, VK_LEFT);
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 1}));
  {
    const HeldKeys ctrl{VK_CONTROL};
    PressKey(window, 'A');
  }
  EXPECT_EQ(box->GetSelectedText(), "fixed");
  box->SetShortcutsDisabled(true);
  box->ClearSelection();
  {
    const HeldKeys ctrl{VK_CONTROL};
    PressKey(window, 'A');
  }
  EXPECT_TRUE(box->Selection().IsEmpty()) << "shortcuts off";
  EXPECT_EQ(changes, 0);

  auto disabled = FocusedBox({.place = {.width = 200, .height = 30}}, "keep");
  disabled->SetCaretOffset(1, 4);
  disabled->Disabled(1);
  disabled->OnKeyDown(VK_BACK);
  disabled->OnKeyDown(VK_LEFT);
  EXPECT_EQ(disabled->OnChar(L'x', 0x001E0001), 1);
  EXPECT_EQ(disabled->Text(), "keep");
  EXPECT_EQ(disabled->Caret(), (TextPosition{1, 1, 4}));
}

// A press places the caret at the nearest place of the text; a drag selects from the press
// point to the pointer.
TEST_F(TextBoxKeysTest, PressesAndDragsPlaceTheCaretAndSelect) {
  MoveFormAwayFromPointer();
  auto box = MakeBox({.place = {.x = 20, .y = 20, .width = 122, .height = 80}, .multiLine = true});
  box->Text("abcdefghijklm\r\nxyz");
  const RECT area = box->Metrics().textRect;
  const int left = 20 + area.left, top = 20 + box->GetLineRect(1, 1).top;
  const int secondLineY = 20 + box->GetLineRect(1, 2).top + 2;
  const int lastLineY = 20 + box->GetLineRect(2, 1).top + 2;
  const int rightOfText = 20 + area.right;  // between the text and the scroll bar
  auto press = [&](int x, int y) {
    SendMessageW(window, WM_MOUSEMOVE, 0, test::At(x, y));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, test::At(x, y));
  };
  auto release = [&](int x, int y) { SendMessageW(window, WM_LBUTTONUP, 0, test::At(x, y)); };
  struct Case {
    const char* name;
    int x, y;
    TextPosition caret;
  };
  for (const Case& c : {Case{"on c", left + 22, top + 2, {1, 1, 2}},
                        Case{"right of the first line", rightOfText, top + 2, {1, 1, 10}},
                        Case{"right of the last line", rightOfText, lastLineY, {2, 1, 3}},
                        Case{"below the text", left + 12, 20 + 78, {2, 1, 1}},
                        Case{"left of the second line", 20 + 1, secondLineY, {1, 2, 0}}}) {
    press(c.x, c.y);
    release(c.x, c.y);
    EXPECT_EQ(box->Caret(), c.caret) << c.name;
    EXPECT_TRUE(box->Selection().IsEmpty()) << c.name;
  }
  EXPECT_EQ(form->GetFocusedComponent(), box->GetComponentIndex());

  // Drag from after "b" down to after "y", back to the press point, then out again.
  press(left + 20, top + 2);
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, test::At(left + 20, lastLineY));
  EXPECT_EQ(box->GetSelectedText(), "cdefghijklm\r\nxy");
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 2})) << "the logical caret stays at the press point";
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, test::At(left + 20, top + 2));
  EXPECT_TRUE(box->Selection().IsEmpty());
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, test::At(left + 1, top + 2));
  release(left + 1, top + 2);
  EXPECT_EQ(box->GetSelectedText(), "ab");
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 0})) << "the release point";
  EXPECT_FALSE(box->IsSelecting());
  SendMessageW(window, WM_MOUSEMOVE, 0, test::At(left + 60, top + 2));
  EXPECT_EQ(box->GetSelectedText(), "ab") << "moves after the release select nothing";
  // Shift and an arrow go on from the press point.
  {
    const HeldKeys shift{VK_SHIFT};
    PressKey(window, VK_RIGHT);
  }
  EXPECT_EQ(box->GetSelectedText(), "b");
}

}  // namespace
