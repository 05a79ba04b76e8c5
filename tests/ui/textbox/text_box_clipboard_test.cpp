#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "text_box_fixture.h"
#include "text_box_input.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/textbox/clipboard.h"

namespace {

using test::Program;

// The real clipboard under the test form's window; these tests run one at a time.
class TextBoxClipboardTest : public test::TextBoxFixture {
 protected:
  // The clipboard holding only this block of a format.
  void PutOnClipboard(UINT format, const void* data, std::size_t size) {
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    if (!SetClipboardData(format, block)) GlobalFree(block);
    CloseClipboard();
  }

  std::optional<std::string> PlainClipboardBytes() {
    if (!OpenClipboard(window)) return std::nullopt;
    std::optional<std::string> bytes;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
      bytes = std::string(static_cast<const char*>(GlobalLock(block)));
      GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
  }
};

TEST_F(TextBoxClipboardTest, RoundTripOfChineseAndLatinText) {
  const std::wstring text = L"Hello 你好\r\n第二行 end";
  auto source = MakeMultiLineBox();
  source->Text(Program(text));
  source->SelectAll();
  ASSERT_TRUE(source->Copy());
  EXPECT_EQ(ReadClipboardText(window), text);
  EXPECT_EQ(PlainClipboardBytes(), Program(text)) << "the plain form in code page 936";

  auto target = MakeMultiLineBox();
  target->Text("[]");
  target->SetCaretOffset(1, 1);
  changes = 0;
  ASSERT_TRUE(target->Paste());
  EXPECT_EQ(target->Text(), Program(L"[Hello 你好\r\n第二行 end]"));
  EXPECT_EQ(changes, 1);

  // Text another program left in the plain form only comes in through code page 936.
  const std::string plain = Program(L"外来 text");
  PutOnClipboard(CF_TEXT, plain.c_str(), plain.size() + 1);
  target->Text("");
  ASSERT_TRUE(target->Paste());
  EXPECT_EQ(target->Text(), plain);
}

TEST_F(TextBoxClipboardTest, NothingToPasteChangesNothing) {
  auto box = MakeBox({.place = {.width = 200, .height = 30}, .text = "keep"});
  box->SetSelection(1, 1, 0, 1, 1, 2);
  const uint32_t pixel = 0x00FF00;
  const UINT custom = RegisterClipboardFormatW(L"TextBoxTestBlock");
  PutOnClipboard(custom, &pixel, sizeof pixel);
  changes = 0;
  EXPECT_FALSE(box->Paste()) << "no text on the clipboard";
  PutOnClipboard(CF_TEXT, "", 1);
  EXPECT_FALSE(box->Paste()) << "an empty text";
  // A block without its terminator is read no further than it reaches.
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  PutOnClipboard(CF_TEXT, unterminated, sizeof unterminated);
  const std::optional<std::wstring> read = ReadClipboardText(window);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->starts_with(L"abc")) << "the block's own characters";
  EXPECT_LE(read->size(), 16u) << "no further than the block";

  PutOnClipboard(custom, &pixel, sizeof pixel);
  EXPECT_EQ(box->Text(), "keep");
  EXPECT_EQ(box->GetSelectedText(), "ke") << "the selection stays";
  EXPECT_EQ(changes, 0);

  box->ClearSelection();
  EXPECT_FALSE(box->Copy()) << "nothing selected";
  EXPECT_EQ(ReadClipboardText(window), std::nullopt) << "the clipboard untouched";
}

TEST_F(TextBoxClipboardTest, PasteIsCutToTheMaximumLengthAndFiltered) {
  struct Case {
    std::wstring clipboard;
    TextBoxCreateOptions options;
    std::string before, after;
  };
  for (const Case& c : std::vector<Case>{
           {L"XYZ", {.place = {.width = 200, .height = 30}, .maxLength = 5}, "abc", "abcXY"},
           {L"中文字", {.place = {.width = 200, .height = 30}, .maxLength = 5}, "abc", Program(L"abc中文")},
           {L"1A", {.place = {.width = 200, .height = 30}, .inputMode = kInputDigits}, "", "1"},
           {L"x\r\ny", {.place = {.width = 200, .height = 30}}, "", "xy"}}) {
    ASSERT_TRUE(WriteClipboardText(window, c.clipboard));
    auto box = MakeBox(c.options);
    box->Text(c.before);
    EXPECT_TRUE(box->Paste());
    EXPECT_EQ(box->Text(), c.after) << Program(c.clipboard);
  }

  auto full = MakeBox({.place = {.width = 200, .height = 30}, .maxLength = 3});
  full->Text("abc");
  full->SetSelection(1, 1, 0, 1, 1, 1);
  ASSERT_TRUE(WriteClipboardText(window, L"XY"));
  EXPECT_TRUE(full->Paste()) << "the selection makes room for one";
  EXPECT_EQ(full->Text(), "Xbc");
}

TEST_F(TextBoxClipboardTest, CutFromAWrappedLineStartTakesWhatItRemoves) {
  auto box = MakeMultiLineBox();
  box->Text("abcdefghijklmno\r\nxyz");
  box->SetSelection(1, 2, 0, 2, 1, 1);  // from "k" at column 0 of line 2 through "x"
  changes = 0;
  ASSERT_TRUE(box->Cut());
  EXPECT_EQ(ReadClipboardText(window), L"klmno\r\nx");
  EXPECT_EQ(box->Text(), "abcdefghijyz");
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(box->Cut()) << "nothing selected any more";
}

TEST_F(TextBoxClipboardTest, ReadOnlyDisabledAndPasswordBoxesKeepTheirText) {
  ASSERT_TRUE(WriteClipboardText(window, L"before"));
  auto readOnly = MakeBox({.place = {.width = 200, .height = 30}, .text = "fixed", .inputMode = kInputReadOnly});
  auto disabled = MakeBox({.place = {.width = 200, .height = 30}, .text = "fixed"});
  disabled->SelectAll();
  disabled->Disabled(1);
  readOnly->SelectAll();
  for (TextBox* box : {readOnly.get(), disabled.get()}) {
    changes = 0;
    EXPECT_FALSE(box->Paste());
    EXPECT_FALSE(box->Cut());
    EXPECT_EQ(box->Text(), "fixed");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ReadClipboardText(window), L"before");
  }
  EXPECT_TRUE(readOnly->Copy()) << "a read-only text may be copied";
  EXPECT_EQ(ReadClipboardText(window), L"fixed");

  auto password = MakeBox({.place = {.width = 200, .height = 30}, .text = "secret", .inputMode = kInputPassword});
  password->SelectAll();
  EXPECT_FALSE(password->Copy());
  EXPECT_FALSE(password->Cut());
  EXPECT_EQ(password->Text(), "secret");
  EXPECT_EQ(ReadClipboardText(window), L"fixed");
}

// The Ctrl shortcuts and the private messages reach the same operations.
TEST_F(TextBoxClipboardTest, ShortcutsAndMessagesCopyCutAndPaste) {
  auto box = MakeBox({.place = {.width = 200, .height = 30}, .text = "abcd"});
  box->SetFocus(false);
  box->SetSelection(TextPoint{1, 1}, TextPoint{1, 3});
  {
    const test::HeldKeys ctrl{VK_CONTROL};
    test::PressKey(window, 'C');
    EXPECT_EQ(ReadClipboardText(window), L"bc");
    test::PressKey(window, 'X');
    EXPECT_EQ(box->Text(), "ad");
    box->SetCaretOffset(1, 2);
  }
  {
    const test::HeldKeys ctrlShift{VK_CONTROL, VK_SHIFT};
    test::PressKey(window, 'V');
  }
  EXPECT_EQ(box->Text(), "adbc");
  test::PressKey(window, 'V');
  EXPECT_EQ(box->Text(), "adbc") << "V without Ctrl pastes nothing";
  const int index = box->GetComponentIndex();
  box->SetSelection(TextPoint{1, 0}, TextPoint{1, 1});
  EXPECT_EQ(SendComponentMessage(index, window, private_message::kCopy, 0, 0), 1);
  EXPECT_EQ(ReadClipboardText(window), L"a");
  EXPECT_EQ(SendComponentMessage(index, window, private_message::kCut, 0, 0), 1);
  EXPECT_EQ(box->Text(), "dbc");
  box->SetCaretOffset(1, 3);
  EXPECT_EQ(SendComponentMessage(index, window, private_message::kPaste, 0, 0), 1);
  EXPECT_EQ(box->Text(), "dbca");
}

// Ctrl+V through the keys changes nothing in a read-only or a disabled box.
TEST_F(TextBoxClipboardTest, CtrlVInAReadOnlyOrDisabledBoxChangesNothing) {
  ASSERT_TRUE(WriteClipboardText(window, L"pasted"));
  auto readOnly = MakeBox({.place = {.width = 200, .height = 30}, .text = "fixed", .inputMode = kInputReadOnly});
  auto disabled = MakeBox({.place = {.y = 40, .width = 200, .height = 30}, .text = "fixed"});
  for (TextBox* box : {readOnly.get(), disabled.get()}) {
    box->SetFocus(false);
    if (box == disabled.get()) box->Disabled(1);
    changes = 0;
    {
      const test::HeldKeys ctrl{VK_CONTROL};
      box->SendKey('V');
      test::PressKey(window, 'V');
    }
    EXPECT_EQ(box->Text(), "fixed");
    EXPECT_EQ(changes, 0);
  }
}

}  // namespace
