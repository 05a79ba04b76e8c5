#include "ui/controls/tool_tip.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/test_windows.h"

namespace {

// What the system control holds for one tool, read back through its own wide messages: the
// texts are compared as UTF-16, so a tip that got code page 936 bytes through an ANSI path
// fails wherever the system code page is not 936.
struct ToolState {
  bool found = false;
  RECT rect{};
  UINT flags = 0;
  std::wstring text;
};

ToolState ReadTool(HWND tip, HWND owner, int toolId) {
  ToolState state;
  wchar_t text[256] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V1_SIZE;
  tool.hwnd = owner;
  tool.uId = static_cast<UINT_PTR>(toolId);
  state.found = SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
  if (!state.found) return state;
  state.rect = tool.rect;
  state.flags = tool.uFlags;
  tool.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
  state.text = text;
  return state;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// Records the tool messages that reach a tip window. Under code page 936 an ANSI message with
// code page 936 text reads back the same as a wide one: only the messages tell them apart.
class ToolMessageRecorder {
 public:
  explicit ToolMessageRecorder(HWND tip) : tip_(tip) {
    Messages().clear();
    Original() = SetWindowLongPtrW(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Record));
  }
  ~ToolMessageRecorder() { SetWindowLongPtrW(tip_, GWLP_WNDPROC, Original()); }
  ToolMessageRecorder(const ToolMessageRecorder&) = delete;
  ToolMessageRecorder& operator=(const ToolMessageRecorder&) = delete;

  bool Saw(UINT message) const { return std::count(Messages().begin(), Messages().end(), message) > 0; }

 private:
  static LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Messages().push_back(message);
    return CallWindowProcW(reinterpret_cast<WNDPROC>(Original()), window, message, wParam, lParam);
  }
  static std::vector<UINT>& Messages() {
    static std::vector<UINT> messages;
    return messages;
  }
  static LONG_PTR& Original() {
    static LONG_PTR procedure = 0;
    return procedure;
  }
  HWND tip_;
};

class ToolTipTest : public testing::Test {
 protected:
  test::TestWindow form{320, 200};
};

TEST_F(ToolTipTest, ToolsAreReadBackFromTheSystemControl) {
  ToolTip tip;
  ASSERT_TRUE(tip.Create(form.hwnd()));
  const ToolMessageRecorder messages(tip.GetWindow());
  const std::string start = "开始计时";
  const RECT button{10, 20, 90, 50};
  ASSERT_TRUE(tip.AddTool(3, start, button));
  ASSERT_TRUE(tip.AddTool(7, "关闭", RECT{200, 0, 242, 21}));
  EXPECT_EQ(tip.GetToolCount(), 2);

  ToolState tool = ReadTool(tip.GetWindow(), form.hwnd(), 3);
  ASSERT_TRUE(tool.found);
  EXPECT_TRUE(SameRect(tool.rect, button));
  EXPECT_EQ(tool.text, L"开始计时") << "code page 936 text arrives as its UTF-16";
  EXPECT_FALSE(tool.flags & TTF_SUBCLASS) << "the form relays its pointer: no tip window subclasses it";

  const RECT moved{30, 40, 130, 70};
  tip.SetToolRect(3, moved);
  tip.SetToolText(3, "暂停\r\n第二行");
  tool = ReadTool(tip.GetWindow(), form.hwnd(), 3);
  EXPECT_TRUE(SameRect(tool.rect, moved));
  EXPECT_EQ(tool.text, L"暂停\r\n第二行");
  EXPECT_EQ(ReadTool(tip.GetWindow(), form.hwnd(), 7).text, L"关闭") << "the other tool is left alone";

  tip.SetToolRect(3, RECT{});
  EXPECT_TRUE(SameRect(ReadTool(tip.GetWindow(), form.hwnd(), 3).rect, RECT{})) << "unreachable, still there";
  EXPECT_EQ(tip.GetToolCount(), 2);

  tip.DeleteTool(7);
  EXPECT_EQ(tip.GetToolCount(), 1);
  EXPECT_FALSE(ReadTool(tip.GetWindow(), form.hwnd(), 7).found);

  for (UINT wide : {TTM_ADDTOOLW, TTM_UPDATETIPTEXTW, TTM_NEWTOOLRECTW, TTM_DELTOOLW}) EXPECT_TRUE(messages.Saw(wide));
  for (UINT ansi : {TTM_ADDTOOLA, TTM_UPDATETIPTEXTA, TTM_NEWTOOLRECTA, TTM_DELTOOLA})
    EXPECT_FALSE(messages.Saw(ansi)) << "texts travel as UTF-16, whatever the system code page";
}

TEST_F(ToolTipTest, ToolOverTheClientAreaAndCallbackTool) {
  ToolTip tip;
  ASSERT_TRUE(tip.Create(form.hwnd()));
  const std::optional<RECT> area = tip.AddToolOverClientArea(1, "窗口");
  ASSERT_TRUE(area);
  EXPECT_TRUE(SameRect(*area, RECT{0, 0, 320, 200}));
  EXPECT_TRUE(SameRect(ReadTool(tip.GetWindow(), form.hwnd(), 1).rect, *area));

  // A callback tool asks the owner, a Unicode window, for its text in UTF-16 whenever the
  // text is wanted.
  static wchar_t answer[] = L"回调";
  static std::vector<UINT> asked;
  form.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY) return std::nullopt;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    asked.push_back(header->code);
    if (header->code == TTN_GETDISPINFOW) reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = answer;
    return 0;
  });
  ASSERT_TRUE(tip.AddCallbackTool(2, RECT{5, 5, 25, 25}));
  EXPECT_EQ(tip.GetToolCount(), 2);
  const ToolState tool = ReadTool(tip.GetWindow(), form.hwnd(), 2);
  EXPECT_TRUE(SameRect(tool.rect, RECT{5, 5, 25, 25}));
  EXPECT_EQ(tool.text, answer);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), TTN_GETDISPINFOA), 0) << "never the ANSI question";
}

TEST_F(ToolTipTest, CreationMakesAnOwnedTopmostTipThatWrapsAndReplacesTheLastOne) {
  struct Case {
    bool balloon;
  };
  for (const Case& c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.balloon);
    ToolTip tip;
    HWND first = tip.Create(form.hwnd(), c.balloon);
    ASSERT_TRUE(first);
    EXPECT_EQ(GetWindow(first, GW_OWNER), form.hwnd());
    EXPECT_EQ(GetParent(first), form.hwnd()) << "owned, not a child";
    EXPECT_TRUE(GetWindowLongPtrW(first, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const LONG_PTR style = GetWindowLongPtrW(first, GWL_STYLE);
    EXPECT_TRUE(style & TTS_ALWAYSTIP);
    EXPECT_EQ((style & TTS_BALLOON) != 0, c.balloon);
    EXPECT_EQ(SendMessageW(first, TTM_GETMAXTIPWIDTH, 0, 0), 600);
    EXPECT_EQ(tip.SetMaxWidth(300), 600);

    ASSERT_TRUE(tip.AddTool(1, "一", RECT{0, 0, 10, 10}));
    HWND second = tip.Create(form.hwnd(), c.balloon);
    ASSERT_TRUE(second);
    EXPECT_FALSE(IsWindow(first)) << "the old window is destroyed";
    EXPECT_EQ(tip.GetToolCount(), 0) << "its tools went with it";
    tip.DestroyTipWindow();
    EXPECT_FALSE(IsWindow(second));
    tip.DestroyTipWindow();
    EXPECT_EQ(tip.GetWindow(), nullptr);
  }
}

TEST_F(ToolTipTest, OneOwnerDestroysTheTipWindowOnce) {
  auto first = std::make_unique<ToolTip>();
  HWND window = first->Create(form.hwnd());
  ASSERT_TRUE(window);
  ASSERT_TRUE(first->AddTool(4, "四", RECT{0, 0, 20, 20}));

  ToolTip moved(std::move(*first));
  EXPECT_EQ(first->GetWindow(), nullptr);
  EXPECT_EQ(first->GetToolCount(), 0);
  first.reset();
  ASSERT_TRUE(IsWindow(window)) << "the moved-from object gave the window away";
  EXPECT_EQ(moved.GetWindow(), window);
  EXPECT_EQ(moved.GetToolCount(), 1);

  ToolTip assigned;
  assigned.Create(form.hwnd());
  HWND replaced = assigned.GetWindow();
  assigned = std::move(moved);
  EXPECT_FALSE(IsWindow(replaced)) << "the window it held before is destroyed";
  EXPECT_EQ(assigned.GetWindow(), window);
}

TEST_F(ToolTipTest, TheTipWindowGoesWithItsForm) {
  auto owner = std::make_unique<test::TestWindow>(200, 100);
  ToolTip tip;
  HWND window = tip.Create(owner->hwnd());
  ASSERT_TRUE(window);
  ASSERT_TRUE(tip.AddTool(1, "按钮", RECT{0, 0, 50, 20}));
  owner.reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(tip.GetWindow(), nullptr);
  EXPECT_EQ(tip.GetToolCount(), 0);
  tip.DestroyTipWindow();  // nothing left to destroy
}

TEST_F(ToolTipTest, AToolTipNeverCreatedChangesNothing) {
  ToolTip tip;
  EXPECT_EQ(tip.GetWindow(), nullptr);
  EXPECT_FALSE(tip.AddTool(1, "一", RECT{0, 0, 10, 10}));
  EXPECT_FALSE(tip.AddToolOverClientArea(2, "二"));
  EXPECT_FALSE(tip.AddCallbackTool(3, RECT{0, 0, 10, 10}));
  tip.SetToolRect(1, RECT{0, 0, 5, 5});
  tip.SetToolText(1, "三");
  tip.DeleteTool(1);
  EXPECT_EQ(tip.GetToolCount(), 0);
  EXPECT_EQ(tip.SetBackColor(RGB(1, 2, 3)), 0);
  EXPECT_EQ(tip.SetTextColor(RGB(1, 2, 3)), 0);
  EXPECT_EQ(tip.SetMaxWidth(100), 0);
}

// A control that may never show its tip asks for the window at first need: the tools, texts
// and rectangles given before are in the window once it is made, and later changes go to it.
TEST_F(ToolTipTest, ToolsGivenBeforeTheWindowIsMadeAtFirstNeedReachIt) {
  static wchar_t answer[] = L"回调";
  form.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY) return std::nullopt;
    if (reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW)
      reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = answer;
    return 0;
  });
  ToolTip tip;
  tip.CreateAtFirstNeed(form.hwnd(), true);
  EXPECT_EQ(tip.GetWindow(), nullptr) << "nothing is made before the need";
  EXPECT_TRUE(tip.HasTips());
  EXPECT_EQ(tip.Owner(), form.hwnd());

  ASSERT_TRUE(tip.AddTool(3, "开始", RECT{}));
  ASSERT_TRUE(tip.AddTool(4, "删除", RECT{0, 0, 5, 5}));
  EXPECT_FALSE(tip.AddTool(3, "又一个", RECT{})) << "one tool to an id, as the system's control has it";
  ASSERT_TRUE(tip.AddCallbackTool(5, RECT{40, 40, 60, 60}));
  const std::optional<RECT> area = tip.AddToolOverClientArea(6, "窗口");
  ASSERT_TRUE(area);
  EXPECT_TRUE(SameRect(*area, RECT{0, 0, 320, 200}));
  const RECT button{10, 20, 90, 50};
  tip.SetToolRect(3, button);
  tip.SetToolText(3, "暂停\r\n第二行");
  tip.DeleteTool(4);
  tip.SetToolText(9, "无");  // no such tool: nothing
  EXPECT_EQ(tip.GetToolCount(), 3) << "kept until the window comes";
  EXPECT_EQ(tip.GetWindow(), nullptr);

  HWND window = tip.EnsureWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(tip.GetWindow(), window);
  EXPECT_EQ(tip.EnsureWindow(), window) << "made once";
  EXPECT_EQ(GetWindow(window, GW_OWNER), form.hwnd());
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & TTS_BALLOON) << "the shape asked for";
  EXPECT_EQ(SendMessageW(window, TTM_GETMAXTIPWIDTH, 0, 0), 600);
  EXPECT_EQ(tip.GetToolCount(), 3);
  const ToolState moved = ReadTool(window, form.hwnd(), 3);
  ASSERT_TRUE(moved.found);
  EXPECT_TRUE(SameRect(moved.rect, button));
  EXPECT_EQ(moved.text, L"暂停\r\n第二行");
  EXPECT_FALSE(moved.flags & TTF_SUBCLASS);
  EXPECT_FALSE(ReadTool(window, form.hwnd(), 4).found) << "deleted before the window came";
  EXPECT_EQ(ReadTool(window, form.hwnd(), 5).text, answer) << "still asks its owner";
  EXPECT_TRUE(SameRect(ReadTool(window, form.hwnd(), 6).rect, *area));

  tip.SetToolText(3, "继续");
  EXPECT_EQ(ReadTool(window, form.hwnd(), 3).text, L"继续") << "later changes go to the window";

  tip.DestroyTipWindow();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(tip.HasTips());
  EXPECT_EQ(tip.EnsureWindow(), nullptr) << "nothing waits once the window went";

  // An owner gone before the need took its tools with it.
  auto owner = std::make_unique<test::TestWindow>(200, 100);
  ToolTip orphan;
  orphan.CreateAtFirstNeed(owner->hwnd());
  ASSERT_TRUE(orphan.AddTool(1, "一", RECT{0, 0, 10, 10}));
  owner.reset();
  EXPECT_EQ(orphan.EnsureWindow(), nullptr);
  EXPECT_EQ(orphan.GetToolCount(), 0);
}

// Moves take what waits to be made along; a window made at once replaces it.
TEST_F(ToolTipTest, AWaitingWindowMovesWithItsToolsAndGivesWayToCreate) {
  ToolTip first;
  first.CreateAtFirstNeed(form.hwnd());
  ASSERT_TRUE(first.AddTool(2, "二", RECT{0, 0, 20, 20}));
  ToolTip moved(std::move(first));
  EXPECT_FALSE(first.HasTips());
  EXPECT_EQ(first.EnsureWindow(), nullptr);
  EXPECT_EQ(moved.GetToolCount(), 1);
  ToolTip assigned;
  assigned = std::move(moved);
  ASSERT_TRUE(assigned.EnsureWindow());
  EXPECT_EQ(ReadTool(assigned.GetWindow(), form.hwnd(), 2).text, L"二");

  ToolTip replaced;
  replaced.CreateAtFirstNeed(form.hwnd());
  ASSERT_TRUE(replaced.AddTool(1, "一", RECT{}));
  ASSERT_TRUE(replaced.Create(form.hwnd()));
  EXPECT_EQ(replaced.GetToolCount(), 0) << "the kept tools went with what waited";
}

TEST_F(ToolTipTest, ColoursReachTheSystemControl) {
  ToolTip tip;
  ASSERT_TRUE(tip.Create(form.hwnd()));
  tip.SetBackColor(RGB(10, 20, 30));
  tip.SetTextColor(RGB(200, 100, 50));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip.GetWindow(), TTM_GETTIPBKCOLOR, 0, 0)), RGB(10, 20, 30));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip.GetWindow(), TTM_GETTIPTEXTCOLOR, 0, 0)), RGB(200, 100, 50));
}

}  // namespace
