// The tips of several controls on one form, reached with the real pointer: each control keeps a
// tip window of its own over the same form window, and every one of them shows its tip whatever
// was hovered before and whichever tip window went meanwhile.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/builtin_resources.h"
#include "app/shell/text.h"
#include "resource_ids.h"
#include "support/test_windows.h"
#include "ui/controls/button.h"
#include "ui/core/library_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/forms/skin_form.h"
#include "ui/menus_pictures/picture_box.h"

namespace {

class TipsForm : public SkinForm {
 public:
  ButtonBar& Bar() { return *CaptionButtons().Bar(); }
};

// The system's calling convention: a lambda without it is refused by the 32-bit compiler.
BOOL CALLBACK NoteShownTip(HWND window, LPARAM data) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (IsWindowVisible(window) && _wcsicmp(name, TOOLTIPS_CLASSW) == 0)
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  return TRUE;
}

// The texts of this thread's tip windows on the screen now, as each answers for itself.
std::vector<std::string> ShownTips() {
  std::vector<HWND> shown;
  EnumThreadWindows(GetCurrentThreadId(), NoteShownTip, reinterpret_cast<LPARAM>(&shown));
  std::vector<std::string> texts;
  for (HWND tip : shown) {
    wchar_t text[64] = {};
    SendMessageW(tip, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    texts.push_back(FromWide(text));
  }
  return texts;
}

// A form with its caption bar (skin, menu, minimise, maximise, close) and two buttons with tips.
class FormTipsTest : public test::LibraryTest {
 protected:
  enum Control { kMenu, kMinimise, kMaximise, kClose, kStart, kReset };

  void SetUp() override {
    LibraryTest::SetUp();
    CaptionButtonsImage0 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE0);
    CaptionButtonsImage1 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE1);
  }
  void TearDown() override {
    DestroyForm();
    CaptionButtonsImage0.clear();
    CaptionButtonsImage1.clear();
    LibraryTest::TearDown();
  }

  void MakeForm(bool hideOnLeave = false) {
    DestroyForm();
    // Away first, so that the form shows with nothing under the pointer.
    test::SendPointerMove({GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1});
    form_ = std::make_unique<TipsForm>();
    area_ = std::make_unique<PictureBox>();
    start_ = std::make_unique<Button>();
    reset_ = std::make_unique<Button>();
    FormCreateOptions options;
    options.x = 60;
    options.y = 60;
    options.width = 360;
    options.height = 180;
    options.layered = false;
    options.backgroundColor = RGB(44, 62, 92);
    options.title = "提示";
    options.captionHeight = 30;
    options.captionButtons = kCaptionClose | kCaptionMaximize | kCaptionMinimize | kCaptionMenu | kCaptionSkin;
    HWND window = form_->Create(options);
    ASSERT_NE(window, nullptr);
    // Where the controls hide with the pointer's leave, the two buttons stand in a container
    // that hides, as a bar does.
    int parent = 0;
    POINT origin{};
    if (hideOnLeave) {
      parent = area_->Create(window, {.place = {.x = 20, .y = 60, .width = 320, .height = 80}});
      ASSERT_GE(parent, 1);
      origin = {20, 60};
    }
    ASSERT_GE(start_->CreateStyled(window, {.place = {.parent = parent,
                                                      .x = 40 - origin.x,
                                                      .y = 80 - origin.y,
                                                      .width = 100,
                                                      .height = 40},
                                            .caption = "开始",
                                            .tip = "启动"}),
              1);
    ASSERT_GE(reset_->CreateStyled(window, {.place = {.parent = parent,
                                                      .x = 200 - origin.x,
                                                      .y = 80 - origin.y,
                                                      .width = 100,
                                                      .height = 40},
                                            .caption = "重来",
                                            .tip = "重置"}),
              1);
    if (hideOnLeave) {
      // The form's own enter and leave show and hide the container and the caption bar.
      form_->SetMouseEnterHandler([this](const EventArgs&) -> intptr_t {
        ++enters_;
        ShowControls(true);
        return 0;
      });
      form_->SetMouseLeaveHandler([this](const EventArgs&) -> intptr_t {
        ShowControls(false);
        return 0;
      });
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    test::PumpMessagesFor(100);
  }

  void ShowControls(bool shown) {
    area_->SetVisible(shown);
    form_->Bar().SetVisible(shown);
    controlsShown_ = shown;
  }

  void DestroyForm() {
    if (form_ && form_->WindowHandle() && IsWindow(form_->WindowHandle())) DestroyWindow(form_->WindowHandle());
    start_.reset();
    reset_.reset();
    area_.reset();
    form_.reset();
    controlsShown_ = true;
    enters_ = 0;
  }

  // The control's centre on the screen, and the text its tip shows.
  std::pair<POINT, std::string> Target(Control control) {
    RECT area{};
    std::string text;
    if (control == kStart || control == kReset) {
      Button& button = control == kStart ? *start_ : *reset_;
      area = button.GetBounds();
      text = button.GetTip();
    } else {
      const int position = control - kMenu + 2;  // after the skin button
      ButtonBar& bar = form_->Bar();
      area = bar.GetButtonRect(position);
      OffsetRect(&area, bar.GetHostX(), bar.GetHostY());
      text = bar.GetButtonTip(position);
    }
    POINT centre{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ClientToScreen(form_->WindowHandle(), &centre);
    return {centre, text};
  }

  // One move onto the control and a rest there: its tip, and only it, shows. Then the pointer
  // goes to the ground and the tip goes.
  void ExpectTipOf(Control control) {
    const auto [at, text] = Target(control);
    ASSERT_FALSE(text.empty());
    test::SendPointerMove(at);
    // A rest of the real clock: the tip's initial delay.
    EXPECT_TRUE(test::PumpUntil([&] { return ShownTips() == std::vector<std::string>{text}; }, 4000))
        << "the tip " << text << " did not show; shown: " << ShownTips().size();
    POINT ground{20, 160};
    ClientToScreen(form_->WindowHandle(), &ground);
    test::SendPointerMove(ground);
    EXPECT_TRUE(test::PumpUntil([] { return ShownTips().empty(); }, 4000)) << "the tip " << text << " stayed";
  }

  std::unique_ptr<TipsForm> form_;
  std::unique_ptr<PictureBox> area_;
  std::unique_ptr<Button> start_, reset_;
  bool controlsShown_ = true;
  int enters_ = 0;
};

// The orders in which a form's tips used to silence each other: the tip window made last took
// the form's pointer from the others.
TEST_F(FormTipsTest, EveryTipShowsWhateverWasHoveredBefore) {
  const std::vector<std::vector<Control>> orders = {
      {kMenu, kStart, kMinimise},
      {kStart, kMenu, kClose},
      {kClose, kMaximise, kStart, kClose},
      {kStart, kReset, kStart, kMenu, kReset},
  };
  for (const auto& order : orders) {
    MakeForm();
    for (std::size_t step = 0; step < order.size(); ++step) {
      SCOPED_TRACE("order starting with " + Target(order[0]).second + ", step " + std::to_string(step + 1));
      ExpectTipOf(order[step]);
    }
  }
}

// A control's tip window that goes (the button reset, the bar rebuilt) leaves the others' tips
// working; the control given a tip again shows it.
TEST_F(FormTipsTest, TipsShowAfterAnotherControlsTipWindowWent) {
  MakeForm();
  ExpectTipOf(kStart);
  ExpectTipOf(kReset);
  ExpectTipOf(kMenu);
  reset_->ResetButton();
  ExpectTipOf(kStart);
  ExpectTipOf(kClose);
  reset_->SetTip("再来");
  ExpectTipOf(kReset);
  ExpectTipOf(kStart);
}

// A form whose controls hide when the pointer leaves it and show when it comes back: the pointer
// rests on the ground, leaves, and comes back straight onto a control, which shows again under
// the resting pointer. Its tip shows, the first time (the tip window made at that first need)
// and the next (the tip window there already).
TEST_F(FormTipsTest, TipsShowWhenTheControlsComeBackUnderTheRestingPointer) {
  const POINT away{GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1};
  for (Control control : {kStart, kReset, kMenu, kClose}) {
    MakeForm(true);
    const auto [at, text] = Target(control);
    SCOPED_TRACE("the tip " + text);
    POINT ground{20, 160};
    ClientToScreen(form_->WindowHandle(), &ground);
    test::SendPointerMove(ground);
    ASSERT_TRUE(test::PumpUntil([&] { return enters_ >= 1; }, 4000)) << "the form saw no pointer";
    for (int visit = 1; visit <= 2; ++visit) {
      SCOPED_TRACE("return " + std::to_string(visit));
      test::SendPointerMove(away);
      ASSERT_TRUE(test::PumpUntil([&] { return !controlsShown_; }, 4000)) << "the controls stayed";
      EXPECT_TRUE(test::PumpUntil([] { return ShownTips().empty(); }, 4000)) << "a tip stayed after the leave";
      test::SendPointerMove(at);
      ASSERT_TRUE(test::PumpUntil([&] { return controlsShown_; }, 4000)) << "the controls did not come back";
      // A rest of the real clock: the tip's initial delay.
      EXPECT_TRUE(test::PumpUntil([&] { return ShownTips() == std::vector<std::string>{text}; }, 4000))
          << "shown: " << ShownTips().size();
    }
  }
}

}  // namespace
