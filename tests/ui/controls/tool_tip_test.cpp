#include "ui/controls/tool_tip.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/test_windows.h"

namespace {

// What the system control holds for one tool, read back through its own messages.
struct ToolState {
  bool found = false;
  RECT rect{};
  UINT flags = 0;
  std::string text;
};

ToolState ReadTool(HWND tip, HWND owner, int toolId) {
  ToolState state;
  char text[256] = {};
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.hwnd = owner;
  tool.uId = static_cast<UINT_PTR>(toolId);
  state.found = SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
  if (!state.found) return state;
  state.rect = tool.rect;
  state.flags = tool.uFlags;
  tool.lpszText = text;
  SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
  state.text = text;
  return state;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

class ToolTipTest : public testing::Test {
 protected:
  test::TestWindow form{320, 200};
};

TEST_F(ToolTipTest, ToolsAreReadBackFromTheSystemControl) {
  ToolTip tip;
  ASSERT_TRUE(tip.Create(form.hwnd()));
  const std::string start = "开始计时";
  const RECT button{10, 20, 90, 50};
  ASSERT_TRUE(tip.AddTool(3, start, button));
  ASSERT_TRUE(tip.AddTool(7, "关闭", RECT{200, 0, 242, 21}));
  EXPECT_EQ(tip.GetToolCount(), 2);

  ToolState tool = ReadTool(tip.GetWindow(), form.hwnd(), 3);
  ASSERT_TRUE(tool.found);
  EXPECT_TRUE(SameRect(tool.rect, button));
  EXPECT_EQ(tool.text, start) << "code page 936 text arrives whole";
  EXPECT_TRUE(tool.flags & TTF_SUBCLASS) << "the tip window watches the form's mouse itself";

  const RECT moved{30, 40, 130, 70};
  tip.SetToolRect(3, moved);
  tip.SetToolText(3, "暂停\r\n第二行");
  tool = ReadTool(tip.GetWindow(), form.hwnd(), 3);
  EXPECT_TRUE(SameRect(tool.rect, moved));
  EXPECT_EQ(tool.text, "暂停\r\n第二行");
  EXPECT_EQ(ReadTool(tip.GetWindow(), form.hwnd(), 7).text, "关闭") << "the other tool is left alone";

  tip.SetToolRect(3, RECT{});
  EXPECT_TRUE(SameRect(ReadTool(tip.GetWindow(), form.hwnd(), 3).rect, RECT{})) << "unreachable, still there";
  EXPECT_EQ(tip.GetToolCount(), 2);

  tip.DeleteTool(7);
  EXPECT_EQ(tip.GetToolCount(), 1);
  EXPECT_FALSE(ReadTool(tip.GetWindow(), form.hwnd(), 7).found);
}

TEST_F(ToolTipTest, ToolOverTheClientAreaAndCallbackTool) {
  ToolTip tip;
  ASSERT_TRUE(tip.Create(form.hwnd()));
  const std::optional<RECT> area = tip.AddToolOverClientArea(1, "窗口");
  ASSERT_TRUE(area);
  EXPECT_TRUE(SameRect(*area, RECT{0, 0, 320, 200}));
  EXPECT_TRUE(SameRect(ReadTool(tip.GetWindow(), form.hwnd(), 1).rect, *area));

  // A callback tool asks the owner for its text whenever the text is wanted.
  static char answer[] = "回调";
  static wchar_t wideAnswer[] = L"回调";
  form.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY) return std::nullopt;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == TTN_GETDISPINFOA) reinterpret_cast<NMTTDISPINFOA*>(lParam)->lpszText = answer;
    if (header->code == TTN_GETDISPINFOW) reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = wideAnswer;
    return 0;
  });
  ASSERT_TRUE(tip.AddCallbackTool(2, RECT{5, 5, 25, 25}));
  EXPECT_EQ(tip.GetToolCount(), 2);
  const ToolState tool = ReadTool(tip.GetWindow(), form.hwnd(), 2);
  EXPECT_TRUE(SameRect(tool.rect, RECT{5, 5, 25, 25}));
  EXPECT_EQ(tool.text, answer);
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
    EXPECT_TRUE(GetWindowLongPtrA(first, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const LONG_PTR style = GetWindowLongPtrA(first, GWL_STYLE);
    EXPECT_TRUE(style & TTS_ALWAYSTIP);
    EXPECT_EQ((style & TTS_BALLOON) != 0, c.balloon);
    EXPECT_EQ(SendMessageA(first, TTM_GETMAXTIPWIDTH, 0, 0), 600);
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

TEST_F(ToolTipTest, ColoursReachTheSystemControl) {
  ToolTip tip;
  ASSERT_TRUE(tip.Create(form.hwnd()));
  tip.SetBackColor(RGB(10, 20, 30));
  tip.SetTextColor(RGB(200, 100, 50));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(tip.GetWindow(), TTM_GETTIPBKCOLOR, 0, 0)), RGB(10, 20, 30));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(tip.GetWindow(), TTM_GETTIPTEXTCOLOR, 0, 0)), RGB(200, 100, 50));
}

}  // namespace
