#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/builtin_resources.h"
#include "form_test_access.h"
#include "resource_ids.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/core/ui_library.h"
#include "ui/core/window_support.h"
#include "ui/forms/skin_form.h"

namespace {

RECT TestWorkArea() { return RECT{0, 0, 1024, 728}; }

// A button's frames as the bar holds them: a frame not given is the normal one.
CaptionButtonFrames FramesOf(const ButtonBarItem& item) {
  return {item.normalImage, item.hoverImage, item.pressedImage, item.disabledImage};
}

bool SameFrames(const CaptionButtonFrames& held, const CaptionButtonFrames& expected) {
  return held.normal == expected.normal && held.hover == expected.hover && held.pressed == expected.pressed &&
         (!expected.disabled || held.disabled == *expected.disabled);
}

std::string Describe(const CaptionButtonFrames& f) {
  return std::to_string(f.normal) + "," + std::to_string(f.hover) + "," + std::to_string(f.pressed) + "," +
         (f.disabled ? std::to_string(*f.disabled) : "-");
}

// The form's real bar, read back: its buttons, its place on the host, and its click.
struct BarView {
  struct Button {
    CaptionButtonFrames frames;
    std::string tip;
  };
  ButtonBar& bar;

  HWND Host() const { return bar.GetHostWindow(); }
  int Width() const { return bar.BarWidth(); }
  int Height() const { return bar.BarHeight(); }
  std::vector<Button> Buttons() const {
    std::vector<Button> buttons;
    for (int position = 1; position <= bar.GetButtonCount(); ++position)
      buttons.push_back({FramesOf(*bar.GetButton(position)), bar.GetButtonTip(position)});
    return buttons;
  }
  int PositionOf(const std::string& tip) const {
    for (int position = 1; position <= bar.GetButtonCount(); ++position)
      if (bar.GetButtonTip(position) == tip) return position;
    return 0;
  }
  POINT Place() const {
    const ComponentRecord* record = RegistryEntryOf(Host())->Component(bar.GetComponentIndex());
    return {record->FormRect().left, record->FormRect().top};
  }
  // The bar's click on the button at the position, as the control reports it.
  intptr_t Click(int position) const {
    return CallRoutineWithArgs(bar.GetButtonClickHandler(),
                               EventArgs{reinterpret_cast<intptr_t>(Host()), bar.GetComponentIndex(), position});
  }
};

// A form whose records the tests read and set.
class ButtonForm : public SkinForm {
 public:
  FormCaptionButtons::Kept& buttons() { return FormTestAccess::Kept(CaptionButtons()); }
  const FormPlacement::State& limits() const { return Placement().state(); }
  bool CloseRequested() { return FormTestAccess::BindingOf(*this).closeRequested; }
};

struct Look {
  int style;
  bool rounded;  // a rounded form has a 2-pixel border; any other none
};

class CaptionButtonsTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetWorkAreaRoutineForTesting(TestWorkArea);
    // The library's start-up loads them; the fixture does not.
    CaptionButtonsImage0 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE0);
    CaptionButtonsImage1 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE1);
  }
  void TearDown() override {
    if (form)
      if (HWND window = form->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    form.reset();
    SetWorkAreaRoutineForTesting(nullptr);
    CaptionButtonsImage0.clear();
    CaptionButtonsImage1.clear();
    LibraryTest::TearDown();
  }

  HWND Make(int flags, Look look = {0, false}, int width = 420) {
    if (form)
      if (HWND window = form->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    form = std::make_unique<ButtonForm>();
    FormCreateOptions options;
    options.visible = false;
    options.width = width;
    options.captionButtons = flags;
    options.captionButtonStyle = look.style;
    options.rounded = look.rounded;
    HWND window = form->Create(options);
    EXPECT_NE(window, nullptr);
    return window;
  }
  BarView Bar() const { return BarView{*form->buttons().bar}; }
  bool BarMade() const { return form->buttons().bar != nullptr; }

  std::unique_ptr<ButtonForm> form;
};

constexpr CaptionButtonFrames kStyle0Frames[] = {{6, 7, 8, 9}, {11, 12, 13, 14}, {15, 16, 17, 18}, {19, 20, 21, 22},
                                                {27, 28, 29, 30}};
// No disabled frames in style 1.
constexpr CaptionButtonFrames kStyle1Frames[] = {{16, 17, 18, std::nullopt}, {13, 14, 15, std::nullopt},
                                                {10, 11, 12, std::nullopt}, {4, 5, 6, std::nullopt},
                                                {1, 2, 3, std::nullopt}};
const char* const kAllTips[] = {"换肤", "菜单", "最小化", "最大化", "关闭"};

TEST_F(CaptionButtonsTest, AllFlagsBuildTheFiveButtonsInTheCornerWithTheirFramesAndTheMinimumSize) {
  struct Case {
    Look look;
    int barWidth, x, y, framesInPicture;
    const CaptionButtonFrames* frames;
  };
  // Client width 420: the bar ends 2 pixels past the border's inner edge and rises over it.
  const Case cases[] = {
      {{0, false}, 154, 420 - 154 + 2, -2, 30, kStyle0Frames},
      {{0, true}, 154, 420 - 154 - 2 + 2, 0, 30, kStyle0Frames},
      {{1, false}, 151, 420 - 151 + 2, -3, 18, kStyle1Frames},
      {{1, true}, 151, 420 - 151 - 2 + 2, -1, 18, kStyle1Frames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.look.style) + (c.look.rounded ? " rounded" : ""));
    HWND window = Make(31, c.look);
    ASSERT_TRUE(BarMade());
    const BarView bar = Bar();
    EXPECT_EQ(bar.Host(), window);
    EXPECT_EQ(bar.Width(), c.barWidth);
    EXPECT_EQ(bar.Height(), 21);
    EXPECT_EQ(bar.Place().x, c.x);
    EXPECT_EQ(bar.Place().y, c.y);
    EXPECT_EQ(bar.bar.Images().GetCount(), c.framesInPicture) << "the picture of the style, cut at its own separator";
    EXPECT_EQ(form->CaptionButtons().state().images.GetCount(), 0) << "the strip holds frames only during the build";
    const std::vector<BarView::Button> buttons = bar.Buttons();
    ASSERT_EQ(buttons.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(buttons[i].tip, kAllTips[i]);
      EXPECT_TRUE(SameFrames(buttons[i].frames, c.frames[i])) << i << ": " << Describe(buttons[i].frames);
      if (!c.frames[i].disabled) {
        EXPECT_EQ(buttons[i].frames.disabled.value_or(-1), c.frames[i].normal) << "the normal frame shows";
      }
    }
    EXPECT_EQ(form->buttons().maximizeIndex, 4);
    EXPECT_EQ(bar.bar.TopLayer(false, false), 1);
    EXPECT_TRUE(bar.bar.GetButtonClickHandler());

    const FormPlacement::State& sizing = form->limits();
    EXPECT_TRUE(sizing.limitsOn);
    EXPECT_EQ(sizing.minWidth, c.barWidth + 2 * form->BorderWidth());
    EXPECT_EQ(sizing.minHeight, 30);
    EXPECT_EQ(sizing.maxWidth, 1024);
    EXPECT_EQ(sizing.maxHeight, 728);

    const RECT rect = form->GetCaptionButtonBarRect();
    EXPECT_EQ(rect.left, c.x);
    EXPECT_EQ(rect.top, c.y);
    EXPECT_EQ(rect.right, c.x + c.barWidth);
    EXPECT_EQ(rect.bottom, c.y + 21);
  }
}

TEST_F(CaptionButtonsTest, SomeFlagsKeepTheOrderAndTheMaximiseButtonsPosition) {
  struct Case {
    int flags, style, width;
    std::vector<std::string> tips;
    int maximizeIndex;  // 0: none built
  };
  const Case cases[] = {
      {kCaptionClose | kCaptionMinimize, 0, 70, {"最小化", "关闭"}, 0},
      {kCaptionClose | kCaptionMinimize, 1, 67, {"最小化", "关闭"}, 0},
      {kCaptionMaximize | kCaptionSkin, 0, 56, {"换肤", "最大化"}, 2},
      {kCaptionMenu, 1, 28, {"菜单"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Make(c.flags, {c.style, false});
    std::vector<std::string> tips;
    for (const BarView::Button& button : Bar().Buttons()) tips.push_back(button.tip);
    EXPECT_EQ(tips, c.tips);
    EXPECT_EQ(Bar().Width(), c.width);
    EXPECT_EQ(form->limits().minWidth, c.width);
    EXPECT_EQ(form->buttons().maximizeIndex, c.maximizeIndex);
  }
}

TEST_F(CaptionButtonsTest, NoFlagsOrAnUnknownStyleBuildNoBar) {
  Make(0);
  EXPECT_FALSE(BarMade()) << "no flags: not even a bar object";
  EXPECT_FALSE(form->limits().limitsOn);
  EXPECT_FALSE(form->CaptionButtons().HasCaptionButtonBar());

  // Any other style cuts no picture and makes no control, but the minimum size still follows
  // the width of the four square buttons: close counts for nothing there.
  Make(31, {2, true});
  ASSERT_TRUE(BarMade());
  EXPECT_FALSE(form->CaptionButtons().HasCaptionButtonBar());
  EXPECT_EQ(Bar().bar.GetButtonCount(), 0);
  EXPECT_TRUE(form->limits().limitsOn);
  EXPECT_EQ(form->limits().minWidth, 4 * 28 + 2 * 2);
  const RECT rect = form->GetCaptionButtonBarRect();
  EXPECT_EQ(rect.right, 0);
}

TEST_F(CaptionButtonsTest, RebuildingReusesTheBarAndLeavesTheCreationFlags) {
  HWND window = Make(31);
  const ButtonBar* made = form->buttons().bar.get();
  const BarView bar = Bar();
  form->SetCaptionButtons(kCaptionClose, 1);
  EXPECT_EQ(form->buttons().bar.get(), made) << "the one bar object is built again";
  EXPECT_EQ(bar.bar.GetButtonCount(), 1);
  EXPECT_EQ(bar.Width(), 39);
  EXPECT_EQ(form->GetCaptionButtonStyle(), 1);
  EXPECT_EQ(form->GetCaptionButtonFlags(), 31);

  // The style alone changes nothing until the next build.
  form->SetCaptionButtons(std::nullopt, 0);
  EXPECT_EQ(bar.Width(), 39);
  form->ResetCaptionButtons(kCaptionMinimize | kCaptionClose);
  EXPECT_EQ(bar.bar.GetButtonCount(), 2);
  EXPECT_EQ(bar.Width(), 70);
  EXPECT_EQ(form->GetCaptionButtonFlags(), 31);

  // The caption's double click still follows the creation flags, which include maximise.
  form->CaptionHeight(30);
  SendMessageW(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 10));
  EXPECT_TRUE(form->IsMaximized());

  // Rebuilding with no flags closes the bar and builds none; the limits stay.
  form->ResetCaptionButtons(0);
  EXPECT_FALSE(bar.bar.HasHostWindow());
  EXPECT_FALSE(form->CaptionButtons().HasCaptionButtonBar());
  EXPECT_EQ(form->limits().minWidth, 70);
  const RECT rect = form->GetCaptionButtonBarRect();
  EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 0);
}

TEST_F(CaptionButtonsTest, ResizingAndTheLayeredSwitchPutTheBarBackInTheCorner) {
  struct Case {
    Look look;
    int y;
  };
  // Placed again, the bar meets the right edge; without a border it no longer reaches past
  // it as when it was built, and in style 1 it rises one pixel less.
  const Case cases[] = {{{0, false}, 0}, {{0, true}, 0}, {{1, false}, -1}, {{1, true}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.look.style) + (c.look.rounded ? " rounded" : ""));
    HWND window = Make(31, c.look);
    const BarView bar = Bar();
    SetWindowPos(window, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(bar.Place().x, 500 - bar.Width());
    EXPECT_EQ(bar.Place().y, c.y);
    EXPECT_EQ(form->GetCaptionButtonBarRect().left, 500 - bar.Width());

    bar.bar.SetBounds(0, 0);
    form->SetLayeredMode(false);
    EXPECT_EQ(bar.Place().x, 500 - bar.Width());
    EXPECT_EQ(bar.Place().y, c.y);
  }
}

TEST_F(CaptionButtonsTest, ANewShadowBorderPutsTheBarAgainstIt) {
  form = std::make_unique<ButtonForm>();
  StatePainter shadow;
  shadow.SetColorMode(0xFF000000, 0, 0, 0, 0, 6);
  FormCreateOptions options;
  options.visible = false;
  options.shadowStyle = &shadow;
  options.captionButtons = 31;
  HWND window = form->Create(options);
  ASSERT_NE(window, nullptr);
  Bar().bar.SetBounds(0, 0);
  // As a change of the form's geometry asks for it.
  SendToFormProcedure(window, private_message::kApplyShadowStyle);
  const int border = form->BorderWidth();
  ASSERT_EQ(border, 5) << "a layered form's border is the shadow's, less one";
  EXPECT_EQ(Bar().Place().x, form->Width() - 154 - border + 2);
  EXPECT_EQ(Bar().Place().y, border - 2);
}

TEST_F(CaptionButtonsTest, MaximiseAndRestoreSwapTheButtonsFramesAndTip) {
  struct Case {
    int style;
    CaptionButtonFrames restore, maximize;
  };
  const Case cases[] = {{0, {23, 24, 25, 26}, {19, 20, 21, 22}},
                        {1, {7, 8, 9, std::nullopt}, {4, 5, 6, std::nullopt}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HWND window = Make(kCaptionMaximize | kCaptionClose, {c.style, false});
    const BarView bar = Bar();
    SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(bar.Buttons()[0].tip, "还原");
    EXPECT_TRUE(SameFrames(bar.Buttons()[0].frames, c.restore)) << Describe(bar.Buttons()[0].frames);
    EXPECT_EQ(bar.Buttons()[1].tip, "关闭");

    SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(bar.Buttons()[0].tip, "最大化");
    EXPECT_TRUE(SameFrames(bar.Buttons()[0].frames, c.maximize)) << Describe(bar.Buttons()[0].frames);
  }

  // Back from minimised the button keeps what it shows.
  HWND window = Make(kCaptionMaximize);
  form->SetLayeredMode(false);
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(Bar().Buttons()[0].tip, "还原");
}

class CaptionClickTest : public CaptionButtonsTest {
 protected:
  struct Call {
    std::string routine;
    std::vector<intptr_t> args;
  };

  void SetUp() override {
    CaptionButtonsTest::SetUp();
    window = Make(31);
    UserRoutine routines[5];
    const char* const names[] = {"menu", "skin", "minimise", "maximise", "close"};
    for (int i = 0; i < 5; ++i) {
      const std::string name = names[i];
      routines[i] = [this, name](const EventArgs& args) -> intptr_t {
        calls.push_back({name, args.Items()});
        return answer;
      };
    }
    form->SetCaptionButtonHandlers(routines[0], routines[1], routines[2], routines[3], routines[4]);
  }

  HWND window = nullptr;
  intptr_t answer = 0;
  std::vector<Call> calls;
};

TEST_F(CaptionClickTest, EachButtonReachesItsOwnRoutineWithTheFormsWindow) {
  struct Case {
    const char* tip;
    const char* routine;
    std::vector<intptr_t> extra;
  };
  const Case cases[] = {{"换肤", "skin", {}}, {"菜单", "menu", {}}, {"最小化", "minimise", {}},
                        {"最大化", "maximise", {1}}, {"关闭", "close", {}}};
  answer = 1;  // the routines do the work: no default action
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_EQ(Bar().Click(Bar().PositionOf(c.tip)), 1) << c.tip;
    ASSERT_EQ(calls.size(), 1u) << c.tip;
    EXPECT_EQ(calls[0].routine, c.routine);
    std::vector<intptr_t> expected{reinterpret_cast<intptr_t>(window)};
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(calls[0].args, expected) << c.tip;
  }
  EXPECT_FALSE(form->IsMaximized());
  EXPECT_FALSE(form->IsMinimized());
  EXPECT_FALSE(form->CloseRequested());

  calls.clear();
  EXPECT_EQ(Bar().Click(9), 1) << "a position with no button does nothing";
  EXPECT_TRUE(calls.empty());
}

TEST_F(CaptionClickTest, ARoutineAnsweringZeroOrNoneLetsTheDefaultRunUnlessTheButtonsAreInert) {
  struct Case {
    const char* tip;
    bool routineSet;
    bool inert;
    bool routineCalled, defaultRan;
  };
  const Case cases[] = {
      {"关闭", true, false, true, true},      {"关闭", false, false, false, true},
      {"关闭", true, true, false, false},     {"最小化", true, false, true, true},
      {"最小化", false, false, false, true},  {"最小化", true, true, false, false},
      {"最大化", true, false, true, true},    {"最大化", false, false, false, true},
      {"最大化", true, true, false, false},   {"换肤", true, true, true, false},
      {"菜单", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tip) + (c.routineSet ? " routine" : " none") + (c.inert ? " inert" : ""));
    window = Make(31);
    calls.clear();
    if (c.routineSet) {
      const UserRoutine record = [this](const EventArgs& args) -> intptr_t {
        calls.push_back({"", args.Items()});
        return 0;
      };
      form->SetCaptionButtonHandlers(record, record, record, record, record);
    }
    form->SetCaptionButtonsInert(c.inert);
    Bar().Click(Bar().PositionOf(c.tip));
    EXPECT_EQ(calls.size(), c.routineCalled ? 1u : 0u);
    const std::string tip = c.tip;
    const bool ran = tip == "关闭"     ? form->CloseRequested()
                     : tip == "最小化" ? form->IsMinimized()
                                       : form->IsMaximized();
    EXPECT_EQ(ran, c.defaultRan);
  }
}

TEST_F(CaptionClickTest, CloseRoutineAnsweringOneKeepsTheFormAndZeroClosesIt) {
  answer = 1;
  Bar().Click(5);
  test::PumpMessagesFor(50);
  EXPECT_TRUE(IsWindow(window));

  answer = 0;
  Bar().Click(5);
  EXPECT_TRUE(test::PumpUntil([&] { return !IsWindow(window); }, 2000));
}

TEST_F(CaptionClickTest, MaximiseThenRestoreThroughTheSameButton) {
  const int position = Bar().PositionOf("最大化");
  form->buttons().maximizeIndex = 0;
  Bar().Click(position);
  EXPECT_TRUE(form->IsMaximized());
  EXPECT_EQ(form->buttons().maximizeIndex, position) << "the click records where the button is";
  EXPECT_EQ(Bar().bar.GetButtonTip(position), "还原");

  // Inert, the click still records the position but does nothing else.
  form->SetCaptionButtonsInert(true);
  form->buttons().maximizeIndex = 0;
  calls.clear();
  Bar().Click(position);
  EXPECT_EQ(form->buttons().maximizeIndex, position);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(form->IsMaximized());

  form->SetCaptionButtonsInert(false);
  Bar().Click(position);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<intptr_t>{reinterpret_cast<intptr_t>(window), 0}));
  EXPECT_FALSE(form->IsMaximized());
  EXPECT_EQ(Bar().bar.GetButtonTip(position), "最大化");
}

TEST_F(CaptionClickTest, AFormWithoutItsWindowIgnoresClicks) {
  const UserRoutine click = Bar().bar.GetButtonClickHandler();
  const ButtonBar* bar = &Bar().bar;
  DestroyWindow(window);
  ASSERT_TRUE(BarMade()) << "the bar object stays for the next window";
  EXPECT_EQ(form->CaptionButtons().OnCaptionButtonClick(window, 1, 1), 0);
  EXPECT_EQ(click({0, 1, 1}), 0) << "the form's routine ends with its window";
  EXPECT_EQ(form->GetCaptionButtonBarRect().right, 0);

  // The next window builds on the same object.
  FormCreateOptions options;
  options.visible = false;
  options.captionButtons = kCaptionClose;
  window = form->Create(options);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(&Bar().bar, bar);
  EXPECT_EQ(Bar().Host(), window);
  EXPECT_EQ(Bar().Click(1), 1);
  EXPECT_TRUE(form->CloseRequested());
}

TEST_F(CaptionButtonsTest, TakenOverAndEmbeddedWindowsGetTheirBar) {
  form = std::make_unique<ButtonForm>();
  test::TestWindow plain(300, 200, WS_POPUP);
  TakeOverOptions options;
  options.captionButtons = kCaptionClose;
  ASSERT_EQ(form->TakeOverWindow(plain.hwnd(), options), plain.hwnd());
  ASSERT_TRUE(BarMade());
  EXPECT_EQ(Bar().Host(), plain.hwnd());
  EXPECT_EQ(Bar().Buttons().size(), 1u);

  ButtonForm embedded;
  test::TestWindow host(300, 200, WS_POPUP);
  test::TestWindow child(100, 80, WS_CHILD, 0, {}, host.hwnd());
  EmbedOptions embedOptions;
  embedOptions.captionButtons = kCaptionClose | kCaptionMinimize;
  embedOptions.captionButtonStyle = 1;
  ASSERT_EQ(embedded.TakeOverChildWindow(child.hwnd(), embedOptions), child.hwnd());
  const ButtonBar* embeddedBar = FormTestAccess::Kept(embedded.CaptionButtons()).bar.get();
  ASSERT_NE(embeddedBar, nullptr);
  EXPECT_EQ(embeddedBar->GetHostWindow(), child.hwnd());
  EXPECT_EQ(embeddedBar->BarWidth(), 67);
}

}  // namespace
