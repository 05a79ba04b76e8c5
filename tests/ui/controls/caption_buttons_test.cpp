#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/forms/skin_form.h"

namespace {

class CaptionForm : public SkinForm {
 public:
  ButtonBar& Bar() { return *CaptionButtons().Bar(); }
};

// Skinned forms with their real caption bars: the form's dispatch and the bar's own mouse
// handling together.
class CaptionButtonsTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    CaptionButtonsImage0 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE0);
    CaptionButtonsImage1 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE1);
  }
  void TearDown() override {
    for (auto& form : forms)
      if (HWND window = form->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    forms.clear();
    CaptionButtonsImage0.clear();
    CaptionButtonsImage1.clear();
    LibraryTest::TearDown();
  }

  CaptionForm& Make(int style, int x = 0, int y = 0, bool visible = false) {
    forms.push_back(std::make_unique<CaptionForm>());
    FormCreateOptions options;
    options.visible = visible;
    options.layered = false;
    options.x = x;
    options.y = y;
    options.width = 360;
    options.height = 120;
    options.rounded = true;  // a 2-pixel border: the bar ends at the right edge
    options.backgroundColor = RGB(44, 62, 92);
    options.title = style == 0 ? "标题栏按钮 0" : "标题栏按钮 1";
    options.captionHeight = 30;
    options.captionButtons = kCaptionClose | kCaptionMaximize | kCaptionMinimize | kCaptionMenu | kCaptionSkin;
    options.captionButtonStyle = style;
    EXPECT_NE(forms.back()->Create(options), nullptr);
    return *forms.back();
  }

  // Press and release in the form's client coordinates, at the centres of two buttons.
  static void Click(CaptionForm& form, int pressOn, int releaseOn) {
    ButtonBar& bar = form.Bar();
    auto centre = [&](int position) {
      const RECT r = bar.GetButtonRect(position);
      return MAKELPARAM(bar.GetHostX() + (r.left + r.right) / 2, bar.GetHostY() + (r.top + r.bottom) / 2);
    };
    HWND window = form.WindowHandle();
    SendMessageW(window, WM_MOUSEMOVE, 0, centre(pressOn));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, centre(pressOn));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, centre(releaseOn));
    SendMessageW(window, WM_LBUTTONUP, 0, centre(releaseOn));
  }

  std::vector<std::unique_ptr<CaptionForm>> forms;
};

TEST_F(CaptionButtonsTest, TheBarStandsInTheCornerInBothStyles) {
  for (int style : {0, 1}) {
    CaptionForm& form = Make(style);
    const RECT rect = form.GetCaptionButtonBarRect();
    EXPECT_EQ(rect.right - rect.left, style == 0 ? 154 : 151) << style;
    EXPECT_EQ(rect.bottom - rect.top, 21) << style;
    EXPECT_EQ(rect.right, 360) << style;
    EXPECT_EQ(rect.top, style == 0 ? 0 : -1) << style;
    ButtonBar& bar = form.Bar();
    ASSERT_EQ(bar.GetButtonCount(), 5);
    const char* const tips[] = {"换肤", "菜单", "最小化", "最大化", "关闭"};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(bar.GetButtonTip(n), tips[n - 1]) << style << " " << n;
  }
}

TEST_F(CaptionButtonsTest, ClicksReachTheHandlersOnlyWhenPressAndReleaseMeetOnOneButton) {
  CaptionForm& form = Make(0);
  HWND window = form.WindowHandle();
  std::vector<std::string> calls;
  intptr_t closeAnswer = 1;
  auto note = [&calls](const char* name, intptr_t answer) {
    return [&calls, name, answer](const EventArgs&) -> intptr_t {
      calls.push_back(name);
      return answer;
    };
  };
  form.SetCaptionButtonHandlers(note("menu", 0), note("skin", 0), note("minimize", 1), note("maximize", 1),
                                [&](const EventArgs&) -> intptr_t {
                                  calls.push_back("close");
                                  return closeAnswer;
                                });

  Click(form, 3, 5);  // pressed on 最小化, released on 关闭
  EXPECT_TRUE(calls.empty());
  Click(form, 5, 5);
  EXPECT_EQ(calls, std::vector<std::string>{"close"});
  EXPECT_TRUE(IsWindow(window)) << "a close handler answering 1 keeps the form";

  form.SetCaptionButtonsInert(true);
  calls.clear();
  for (int button : {3, 4, 5, 1, 2}) Click(form, button, button);
  EXPECT_EQ(calls, (std::vector<std::string>{"skin", "menu"})) << "inert: only skin and menu run";

  form.SetCaptionButtonsInert(false);
  closeAnswer = 0;
  Click(form, 5, 5);
  test::PumpMessagesFor(50);
  EXPECT_FALSE(IsWindow(window)) << "a close handler answering 0 lets the form close";
}

// Style 1 has no disabled frames: a disabled button keeps its normal look.
TEST_F(CaptionButtonsTest, AButtonWithoutADisabledFrameLooksTheSameDisabled) {
  CaptionForm& form = Make(1, 0, 0, true);
  ButtonBar& bar = form.Bar();
  ASSERT_EQ(bar.GetButtonCount(), 5);
  EXPECT_EQ(bar.GetButton(5)->disabledImage, bar.GetButton(5)->normalImage);
  const auto surface = [&] {
    GdiFlush();
    const ComponentRecord* record = RegistryEntryOf(form.WindowHandle())->Component(bar.GetComponentIndex());
    return test::ReadDibPixels(record->surface.Bitmap()).pixels;
  };
  const auto normal = surface();
  ASSERT_FALSE(normal.empty());
  ASSERT_TRUE(bar.SetButtonDisabled(5));
  EXPECT_EQ(surface(), normal);
}

TEST_F(CaptionButtonsTest, MaximizeTurnsIntoRestore) {
  CaptionForm& form = Make(1, 0, 0, true);
  Click(form, 4, 4);
  EXPECT_TRUE(form.IsMaximized());
  EXPECT_EQ(form.Bar().GetButtonTip(4), "还原");
  Click(form, 4, 4);
  EXPECT_FALSE(form.IsMaximized());
  EXPECT_EQ(form.Bar().GetButtonTip(4), "最大化");
}

// A caption bar's tip window is made when the pointer first comes onto one of its buttons; the
// tip of that very button shows once the pointer rests there, with no further move.
TEST_F(CaptionButtonsTest, ATipShowsWhenThePointerFirstRestsOnAButton) {
  struct Case {
    int style;
    int button;
    const wchar_t* tip;
  };
  const Case cases[] = {{0, 3, L"最小化"}, {1, 5, L"关闭"}};
  int y = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // The pointer away first, so that the form shows with nothing over it.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    CaptionForm& form = Make(c.style, 40, y, true);
    y += 160;
    test::PumpMessagesFor(100);
    ButtonBar& bar = form.Bar();
    ASSERT_EQ(bar.Tip().GetWindow(), nullptr) << "no tip window before the pointer comes";

    const RECT r = bar.GetButtonRect(c.button);
    POINT local{bar.GetHostX() + (r.left + r.right) / 2, bar.GetHostY() + (r.top + r.bottom) / 2};
    POINT screen = local;
    ClientToScreen(form.WindowHandle(), &screen);
    // The system's move for the new place, where it makes one, arrives and makes the window;
    // the move sent after it stands for it where it does not. Either is the window's first
    // move and no other follows: the tip must show from what the window was told when made.
    SetCursorPos(screen.x, screen.y);
    test::PumpMessagesFor(100);
    if (!bar.Tip().GetWindow()) SendMessageW(form.WindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(local.x, local.y));
    const HWND tip = bar.Tip().GetWindow();
    ASSERT_NE(tip, nullptr) << "made by the pointer's arrival";
    EXPECT_TRUE(test::PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 5000))
        << "the tip shows while the pointer rests on the button";
    wchar_t text[32]{};
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V1_SIZE;
    info.hwnd = form.WindowHandle();
    info.uId = static_cast<UINT_PTR>(bar.GetComponentIndex());
    info.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::wstring(text), c.tip);
  }
}

// Both styles on the screen, the pointer resting on a close button with its tip shown.
TEST_F(CaptionButtonsTest, Screenshot) {
  CaptionForm& first = Make(0, 40, 40, true);
  CaptionForm& second = Make(1, 40, 180, true);
  test::PumpMessagesFor(200);

  ButtonBar& bar = first.Bar();
  const RECT close = bar.GetButtonRect(5);
  POINT target{bar.GetHostX() + (close.left + close.right) / 2, bar.GetHostY() + (close.top + close.bottom) / 2};
  ClientToScreen(first.WindowHandle(), &target);
  SetCursorPos(target.x, target.y);
  POINT local = target;
  ScreenToClient(first.WindowHandle(), &local);
  SendMessageW(first.WindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(local.x, local.y));
  HWND tip = bar.Tip().GetWindow();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(test::PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 5000))
      << "the tip shows while the pointer rests on the button";
  EXPECT_EQ(bar.HotButton(), 5);

  wchar_t text[32]{};
  TTTOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V1_SIZE;
  info.hwnd = first.WindowHandle();
  info.uId = static_cast<UINT_PTR>(bar.GetComponentIndex());
  info.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(std::wstring(text), L"关闭");

  RECT area{}, tipRect{}, secondRect{};
  GetWindowRect(first.WindowHandle(), &area);
  GetWindowRect(second.WindowHandle(), &secondRect);
  GetWindowRect(tip, &tipRect);
  UnionRect(&area, &area, &secondRect);
  UnionRect(&area, &area, &tipRect);
  InflateRect(&area, 10, 10);
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  const test::PixelBuffer screen = test::ReadScreenPixels(area);
  test::SaveScreenshot(screen, "caption_buttons");

  // The hot close button stands on its red ground; the menu button of the second form does not.
  const uint32_t hot = screen.RgbAt(target.x - area.left, target.y - area.top + 6);
  EXPECT_GT(hot >> 16 & 0xFF, 0x90u) << std::hex << hot;
  EXPECT_LT(hot >> 8 & 0xFF, 0x80u) << std::hex << hot;
}

}  // namespace
