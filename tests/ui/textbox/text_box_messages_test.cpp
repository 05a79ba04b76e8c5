// The box's message table: the input method through a fake, the batched input-method
// characters, focus, the wheel, the private messages and the text helpers.
#include <windows.h>
#include <imm.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_windows.h"
#include "text_box_fixture.h"
#include "text_box_input.h"
#include "ui/core/component_registry.h"
#include "ui/core/input_method.h"
#include "ui/core/private_messages.h"

namespace {

using test::Paragraphs;
using test::Program;

// The input method as tests drive it: the result a composition ends with, and where the
// composition window was put.
class FakeInputMethod : public InputMethod {
 public:
  void MoveCompositionWindow(HWND, POINT at) override { points.push_back(at); }
  std::optional<std::wstring> ReadResult(HWND) override { return result; }

  std::optional<std::wstring> result;
  std::vector<POINT> points;
};

class TextBoxMessagesTest : public test::TextBoxFixture {
 protected:
  void SetUp() override {
    TextBoxFixture::SetUp();
    InstallInputMethod(&inputMethod);
  }
  void TearDown() override {
    InstallInputMethod(nullptr);
    TextBoxFixture::TearDown();
  }
  std::unique_ptr<TextBox> FocusedBox(TextBoxCreateOptions options, const std::string& text) {
    auto box = MakeBox(options);
    box->Text(text);
    box->SetFocus(false);
    changes = 0;
    return box;
  }
  LRESULT Composition(const std::wstring& result, LPARAM parts = GCS_RESULTSTR | GCS_RESULTCLAUSE) {
    inputMethod.result = result;
    return SendMessageW(window, WM_IME_COMPOSITION, 0, parts);
  }
  void ImeChars(std::wstring_view text) {
    for (wchar_t c : text) SendMessageW(window, WM_IME_CHAR, c, 1);
  }

  FakeInputMethod inputMethod;
};

TEST_F(TextBoxMessagesTest, AnInputMethodResultGoesInOnceWithItsBlanks) {
  auto box = FocusedBox({.place = {.x = 30, .y = 40, .width = 200, .height = 30}}, "ab");
  SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
  ASSERT_FALSE(inputMethod.points.empty()) << "the composition window follows the caret";
  const RECT bounds = box->GetBounds();
  EXPECT_EQ(inputMethod.points.back().x, bounds.left + static_cast<LONG>(box->CaretPoint().x));
  EXPECT_EQ(inputMethod.points.back().y, bounds.top + static_cast<LONG>(box->CaretPoint().y));

  EXPECT_EQ(Composition(L" 你 好 "), 0) << "taken: no default characters for the same result";
  EXPECT_EQ(box->Text(), Program(L"ab 你 好 "));
  EXPECT_EQ(changes, 1);
  // A composition still under way, or one whose result the input method cannot give, inserts nothing.
  Composition(L"x", GCS_COMPSTR);
  inputMethod.result.reset();
  Composition(L"");
  EXPECT_EQ(box->Text(), Program(L"ab 你 好 "));
  EXPECT_EQ(changes, 1);

  struct Case {
    TextBoxCreateOptions options;
    const char* before;
    std::wstring result;
    std::wstring after;
  };
  for (const Case& c : std::vector<Case>{
           {{.place = {.width = 200, .height = 30}, .maxLength = 5}, "abc", L"XYZ", L"abcXY"},
           {{.place = {.width = 200, .height = 30}, .maxLength = 5}, "abc", L"中文字", L"abc中文"},
           {{.place = {.width = 200, .height = 30}, .inputMode = kInputDigits}, "", L"1a2", L"12"},
           {{.place = {.width = 200, .height = 30}, .inputMode = kInputReadOnly}, "ro", L"x", L"ro"}}) {
    auto other = FocusedBox(c.options, c.before);
    Composition(c.result);
    EXPECT_EQ(other->Text(), Program(c.after)) << Program(c.result);
  }
  // The result replaces the selection.
  auto selected = FocusedBox({.place = {.width = 200, .height = 30}}, "abcd");
  selected->SetSelection(TextPoint{1, 1}, TextPoint{1, 3});
  Composition(L"中");
  EXPECT_EQ(selected->Text(), Program(L"a中d"));
  EXPECT_EQ(changes, 1);
}

// Input-method characters wait until a timer tick finds no new one, then go in as one text;
// a key, a press or the loss of the focus puts them in at once.
TEST_F(TextBoxMessagesTest, InputMethodCharactersAreBatched) {
  auto box = FocusedBox({.place = {.width = 200, .height = 30}}, "");
  ImeChars(L"你好");
  EXPECT_EQ(box->Text(), "") << "still gathering";
  EXPECT_EQ(box->PendingInput(), L"你好");
  test::PumpUntil([&] { return !box->Text().empty(); }, 2000);
  EXPECT_EQ(box->Text(), Program(L"你好"));
  EXPECT_EQ(changes, 1) << "one insertion, told once";

  ImeChars(L"世");
  test::PressKey(window, VK_LEFT);
  EXPECT_EQ(box->Text(), Program(L"你好世")) << "the batch goes in before the key moves the caret";
  EXPECT_EQ(box->Caret(), (TextPosition{1, 1, 2}));

  auto other = MakeBox({.place = {.y = 50, .width = 200, .height = 30}});
  ImeChars(L"界");
  other->SetFocus(false);
  EXPECT_EQ(box->Text(), Program(L"你好界世")) << "flushed on focus loss";
  EXPECT_TRUE(box->PendingInput().empty());
  changes = 0;
  test::PumpMessagesFor(100);
  EXPECT_EQ(changes, 0) << "the batch's timer is gone";
  EXPECT_EQ(box->Text(), Program(L"你好界世"));
}

// Characters waiting in the batch count against the maximum length.
TEST_F(TextBoxMessagesTest, PendingInputCountsAgainstTheMaximumLength) {
  auto box = FocusedBox({.place = {.width = 200, .height = 30}, .maxLength = 3}, "1");
  ImeChars(L"abc");
  EXPECT_EQ(box->PendingInput(), L"ab");
  box->FlushPendingInput();
  EXPECT_EQ(box->Text(), "1ab");
  EXPECT_EQ(changes, 1);
}

TEST_F(TextBoxMessagesTest, PrivateMessagesAndTheWheel) {
  auto box = FocusedBox({.place = {.width = 122, .height = 40}, .multiLine = true}, "ab\r\ncd");
  const int index = box->GetComponentIndex();
  const auto text = reinterpret_cast<const char*>(SendComponentMessage(index, window, private_message::kGetText, 0, 0));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "ab\r\ncd");
  SendComponentMessage(index, window, private_message::kSelectAll, 0, 0);
  EXPECT_EQ(box->GetSelectedText(), "ab\r\ncd");
  SendComponentMessage(index, window, private_message::kDeleteSelection, 0, 0);
  EXPECT_EQ(box->Text(), "");
  EXPECT_EQ(changes, 1);
  EXPECT_STREQ(text, "ab\r\ncd") << "the text handed out stays until the next request";

  box->Text("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8");
  std::vector<std::array<intptr_t, 3>> wheels;
  box->SetMouseWheelHandler([&](const EventArgs& args) -> intptr_t {
    wheels.push_back({args[2], args[3], args[4]});
    return 0;
  });
  const int before = box->ScrollPosition();
  SendComponentMessage(index, window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0][0], before);
  EXPECT_GT(wheels[0][1], 1) << "the scroll maximum";
  EXPECT_EQ(wheels[0][2], 1) << "towards the user: down";
  EXPECT_GT(box->ScrollPosition(), before);
  SendComponentMessage(index, window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(wheels.back()[2], 0);
  EXPECT_EQ(box->ScrollPosition(), before);
}

TEST_F(TextBoxMessagesTest, TextHelpers) {
  struct Case {
    std::wstring text;
    std::optional<int> minimum;
    int count;
  };
  for (const Case& c : std::vector<Case>{{L"", {}, 0},
                                         {L"abc", {}, 3},
                                         {L"中文", {}, 2},
                                         {L"a中b", {}, 3},
                                         {L"a\r\nb", {}, 4},
                                         {L"ab", 5, 5}}) {
    EXPECT_EQ(TextBox::CountTextCharacters(Program(c.text), c.minimum), c.count) << Program(c.text);
  }
  const wchar_t wide[] = L"ab中\0junk";
  ByteSet bytes(sizeof wide);
  std::memcpy(bytes.data(), wide, sizeof wide);
  EXPECT_EQ(TextBox::WideBytesToText(bytes), Program(L"ab中"));
  EXPECT_EQ(TextBox::WideBytesToText({}), "");
}

}  // namespace
