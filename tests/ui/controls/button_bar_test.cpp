#include "ui/controls/button_bar.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "control_fixture.h"
#include "support/pixels.h"
#include "ui/core/component_registry.h"
#include "ui/drawing/image_samples.h"

namespace {

using test::ControlTest;
using test::PixelBuffer;

// Strip images 1 to 4 are the four looks of a 20 x 20 button; 5 is a wider, lower one.
constexpr uint32_t kNormal = 0xFFFF0000, kHover = 0xFF00FF00, kPressed = 0xFF0000FF, kDisabled = 0xFF808080;
constexpr uint32_t kWide = 0xFFFFFF00;
constexpr int kBarX = 20, kBarY = 30;

ImageStrip MakeStrip() {
  ImageStrip strip;
  for (const uint32_t colour : {kNormal, kHover, kPressed, kDisabled}) strip.AddImage(test::MakeSolidPng(20, 20, colour));
  strip.AddImage(test::MakeSolidPng(30, 16, kWide));
  return strip;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

std::string Describe(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

// The bar's one tool as the system control holds it.
struct ToolState {
  bool found = false;
  RECT rect{};
  std::string text;
};

ToolState ReadTool(const ToolTip& tip, int toolId) {
  ToolState state;
  char text[256] = {};
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.hwnd = tip.Owner();
  tool.uId = static_cast<UINT_PTR>(toolId);
  state.found = SendMessageA(tip.GetWindow(), TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
  if (!state.found) return state;
  state.rect = tool.rect;
  tool.lpszText = text;
  SendMessageA(tip.GetWindow(), TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
  state.text = text;
  return state;
}

class ButtonBarTest : public ControlTest {
 protected:
  // A horizontal bar 25 high at (kBarX, kBarY) with buttons of images 1 to 4 tipped "1", "2", ...
  std::unique_ptr<ButtonBar> MakeBar(ButtonBarOptions options = {}, int buttons = 3) {
    auto bar = std::make_unique<ButtonBar>();
    options.place.x = kBarX;
    options.place.y = kBarY;
    options.place = options.place.WithDefaultSize(100, 25);
    if (bar->Create(window, strip, options) < 1) return bar;
    for (int n = 1; n <= buttons; ++n)
      bar->AddButton({.normalImage = 1, .hoverImage = 2, .pressedImage = 3, .disabledImage = 4,
                      .tip = std::to_string(n)});
    return bar;
  }

  PixelBuffer Surface(const ButtonBar& bar) {
    GdiFlush();
    return test::ReadDibPixels(entry()->Component(bar.GetComponentIndex())->surface.Bitmap());
  }

  // The colour in the middle of a button, read from the bar's surface.
  uint32_t Face(const ButtonBar& bar, int position) {
    const RECT r = bar.GetButtonRect(position);
    return Surface(bar).At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  std::vector<uint32_t> Faces(const ButtonBar& bar) {
    std::vector<uint32_t> faces;
    for (int n = 1; n <= bar.GetButtonCount(); ++n) faces.push_back(Face(bar, n));
    return faces;
  }

  // Form coordinates of the middle of a button.
  static POINT Centre(const ButtonBar& bar, int position) {
    const RECT r = bar.GetButtonRect(position);
    return POINT{kBarX + (r.left + r.right) / 2, kBarY + (r.top + r.bottom) / 2};
  }

  static void RunFades(ButtonBar& bar) {
    for (int tick = 0; tick < 20 && bar.FadeTimerId() != 0; ++tick)
      bar.OnFadeTimer(nullptr, WM_TIMER, bar.FadeTimerId(), 0);
    EXPECT_EQ(bar.FadeTimerId(), 0u);
  }

  void Mouse(UINT message, POINT at) {
    SendMessageW(window, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(at.x, at.y));
  }

  const ImageStrip strip = MakeStrip();
};

TEST_F(ButtonBarTest, LayoutCentresAcrossTheBarAndStepsByTheSpacing) {
  ASSERT_TRUE(CreateForm());
  struct Case {
    const char* name;
    bool vertical;
    int width, height, spacing;
    std::vector<SIZE> sizes;
    std::vector<RECT> expected;
  };
  const Case cases[] = {
      {"horizontal", false, 100, 25, 0, {{20, 20}, {20, 20}}, {{0, 2, 20, 22}, {20, 2, 40, 22}}},
      {"vertical", true, 30, 100, 0, {{25, 25}, {25, 25}}, {{2, 0, 27, 25}, {2, 25, 27, 50}}},
      {"spaced, mixed sizes", false, 100, 20, 4, {{20, 20}, {30, 16}}, {{0, 0, 20, 20}, {24, 2, 54, 18}}},
      {"vertical, spaced", true, 40, 100, 3, {{20, 10}, {30, 10}}, {{10, 0, 30, 10}, {5, 13, 35, 23}}},
      {"wider than the bar", true, 20, 60, 0, {{23, 10}}, {{-1, 0, 22, 10}}},
      {"longer than the bar", false, 30, 20, 0, {{20, 20}, {20, 20}}, {{0, 0, 20, 20}, {20, 0, 40, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonBar bar;
    ASSERT_GE(bar.Create(window, strip, {.place = {.width = c.width, .height = c.height}, .spacing = c.spacing,
                                         .vertical = c.vertical}),
              1);
    for (const SIZE size : c.sizes)
      bar.AddButton({.normalImage = 1, .width = static_cast<int>(size.cx), .height = static_cast<int>(size.cy)});
    for (size_t n = 0; n < c.expected.size(); ++n) {
      const RECT got = bar.GetButtonRect(static_cast<int>(n + 1));
      EXPECT_TRUE(SameRect(got, c.expected[n])) << "button " << n + 1 << ": " << Describe(got);
    }
    EXPECT_TRUE(SameRect(bar.GetButtonRect(0), RECT{}));
    EXPECT_TRUE(SameRect(bar.GetButtonRect(static_cast<int>(c.sizes.size()) + 1), RECT{}));
  }
}

TEST_F(ButtonBarTest, HitTestTakesEdgesSkipsGapsAndNeverHitsADisabledButton) {
  ASSERT_TRUE(CreateForm());
  struct Probe {
    int localX, localY, expected;
  };
  struct Case {
    const char* name;
    int spacing;
    int disabled;  // 0: none
    std::vector<Probe> probes;
  };
  // Buttons are 20 x 20 on a bar 25 high: rows 2 to 22.
  const Case cases[] = {
      {"touching", 0, 0,
       {{0, 2, 1}, {20, 12, 1}, {21, 12, 2}, {40, 22, 2}, {60, 22, 3}, {61, 12, 0}, {-1, 12, 0}, {10, 1, 0}, {10, 23, 0}}},
      {"touching, first disabled", 0, 1, {{10, 12, 0}, {20, 12, 2}, {21, 12, 2}}},
      {"spaced", 4, 0, {{20, 12, 1}, {21, 12, 0}, {23, 12, 0}, {24, 12, 2}, {44, 12, 2}, {47, 12, 0}, {48, 12, 3}}},
      {"spaced, middle disabled", 4, 2, {{24, 12, 0}, {34, 12, 0}, {44, 12, 0}, {48, 12, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = MakeBar({.spacing = c.spacing});
    ASSERT_TRUE(bar->IsCreated());
    if (c.disabled) {
      EXPECT_TRUE(bar->SetButtonDisabled(c.disabled)) << "disables without a value";
    }
    for (const Probe& p : c.probes)
      EXPECT_EQ(bar->HitTest(kBarX + p.localX, kBarY + p.localY), p.expected) << p.localX << "," << p.localY;
  }

  // Once its buttons are gone, nothing of the bar reacts.
  auto bar = MakeBar({}, 2);
  EXPECT_TRUE(bar->DeleteButton(1));
  EXPECT_FALSE(bar->DeleteButton(2));
  EXPECT_EQ(bar->HitTest(kBarX + 10, kBarY + 12), 1) << "the second moved into the first place";
  EXPECT_TRUE(bar->DeleteButton(1));
  EXPECT_EQ(bar->GetButtonCount(), 0);
  for (const int x : {0, 10, 20, 50})
    EXPECT_EQ(bar->HitTest(kBarX + x, kBarY + 12), 0);
  EXPECT_FALSE(bar->SetButtonDisabled(1));
}

TEST_F(ButtonBarTest, AddingPlacesSizesAndDefaultsTheNewButton) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar();
  EXPECT_EQ(bar->AddButton({.normalImage = 1, .tip = "零", .position = 0}), 0);
  EXPECT_EQ(bar->AddButton({.normalImage = 1, .tip = "负", .position = -3}), 0);
  EXPECT_EQ(bar->GetButtonCount(), 3) << "refused positions add nothing";
  EXPECT_EQ(bar->AddButton({.normalImage = 5, .tip = "末", .position = 99}), 4);
  EXPECT_EQ(bar->AddButton({.normalImage = 1, .tip = "插", .position = 2, .width = 12, .height = 8}), 2);
  std::vector<std::string> tips;
  for (int n = 1; n <= bar->GetButtonCount(); ++n) tips.push_back(bar->GetButtonTip(n));
  EXPECT_EQ(tips, (std::vector<std::string>{"1", "插", "2", "3", "末"}));
  EXPECT_EQ(bar->GetButtonTip(0), "");
  EXPECT_EQ(bar->GetButtonTip(6), "");

  // Without a size the button takes its normal image's; the other looks default to it.
  const ButtonBarItem* wide = bar->GetButton(5);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->width, 30);
  EXPECT_EQ(wide->height, 16);
  EXPECT_EQ(wide->hoverImage, 5);
  EXPECT_EQ(wide->pressedImage, 5);
  EXPECT_EQ(wide->disabledImage, 5);
  EXPECT_TRUE(SameRect(bar->GetButtonRect(2), RECT{20, 8, 32, 16}));
  EXPECT_TRUE(SameRect(bar->GetButtonRect(5), RECT{72, 4, 102, 20})) << "laid out after the insert";
  EXPECT_EQ(Face(*bar, 5), kWide) << "repainted";

  // A bar that is not checkable keeps no checked values.
  EXPECT_EQ(bar->AddButton({.normalImage = 1, .checked = 1, .userValue = 77}), 6);
  EXPECT_EQ(bar->GetButton(6)->checked, 0);
  EXPECT_EQ(bar->IsButtonChecked(6), 0);
  EXPECT_EQ(bar->GetButtonValue(6), 77);
  EXPECT_TRUE(bar->SetButtonValue(6, -5));
  EXPECT_EQ(bar->GetButtonValue(6), -5);
  EXPECT_FALSE(bar->SetButtonValue(7, 1));
  EXPECT_EQ(bar->GetButtonValue(7), 0);
}

// Through the form's own mouse routing: the hover look fades in and out, a press shows the
// pressed look and the release the hover look at once; a disabled button shows its own image
// and never becomes hot.
TEST_F(ButtonBarTest, FacesFollowThePointer) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar({.spacing = 4});
  ASSERT_TRUE(bar->SetButtonDisabled(3));
  EXPECT_EQ(Faces(*bar), (std::vector<uint32_t>{kNormal, kNormal, kDisabled}));

  Mouse(WM_MOUSEMOVE, Centre(*bar, 2));
  EXPECT_EQ(bar->HotButton(), 2);
  ASSERT_NE(bar->FadeTimerId(), 0u) << "the hover look fades in";
  EXPECT_NE(Face(*bar, 2), kHover);
  RunFades(*bar);
  EXPECT_EQ(Faces(*bar), (std::vector<uint32_t>{kNormal, kHover, kDisabled}));

  Mouse(WM_LBUTTONDOWN, Centre(*bar, 2));
  EXPECT_EQ(bar->PressedButton(), 2);
  EXPECT_EQ(Face(*bar, 2), kPressed);
  Mouse(WM_LBUTTONUP, Centre(*bar, 2));
  EXPECT_EQ(bar->PressedButton(), 0);
  EXPECT_EQ(Face(*bar, 2), kHover);
  EXPECT_EQ(bar->FadeTimerId(), 0u) << "both at once";

  Mouse(WM_MOUSEMOVE, Centre(*bar, 1));
  RunFades(*bar);
  EXPECT_EQ(Faces(*bar), (std::vector<uint32_t>{kHover, kNormal, kDisabled}));

  Mouse(WM_MOUSEMOVE, Centre(*bar, 3));
  EXPECT_EQ(bar->HotButton(), 0) << "disabled";
  RunFades(*bar);
  EXPECT_EQ(Faces(*bar), (std::vector<uint32_t>{kNormal, kNormal, kDisabled}));
  Mouse(WM_LBUTTONDOWN, Centre(*bar, 3));
  EXPECT_EQ(bar->PressedButton(), 0);
  EXPECT_EQ(Face(*bar, 3), kDisabled);
  Mouse(WM_LBUTTONUP, Centre(*bar, 3));

  Mouse(WM_MOUSEMOVE, Centre(*bar, 1));
  RunFades(*bar);
  Mouse(WM_MOUSEMOVE, POINT{kBarX + 150, kBarY + 150});
  EXPECT_EQ(bar->HotButton(), 0);
  RunFades(*bar);
  EXPECT_EQ(Face(*bar, 1), kNormal) << "left the bar";

  // A full repaint shows every button at rest.
  Mouse(WM_MOUSEMOVE, Centre(*bar, 2));
  RunFades(*bar);
  bar->Redraw();
  EXPECT_EQ(Faces(*bar), (std::vector<uint32_t>{kNormal, kNormal, kDisabled}));
}

// The form's pending repaint will show the face anyway: it is put in place at once.
TEST_F(ButtonBarTest, NoFadeWhileTheFormHasARepaintPending) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar();
  // Only a shown window keeps an update region.
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  InvalidateRect(window, nullptr, FALSE);
  ASSERT_TRUE(bar->HasPendingUpdate());
  presenter.calls.clear();
  Mouse(WM_MOUSEMOVE, Centre(*bar, 2));
  EXPECT_EQ(bar->FadeTimerId(), 0u);
  EXPECT_EQ(Face(*bar, 2), kHover);
  PresentPendingNow();
  EXPECT_FALSE(presenter.calls.empty()) << "presented";
}

// A click is a press and a release over the same enabled button; letting go anywhere else
// calls nothing, while the faces still follow the pointer.
TEST_F(ButtonBarTest, ClickNeedsTheReleaseOverThePressedButton) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar({.spacing = 4});
  ASSERT_TRUE(bar->SetButtonDisabled(3));
  std::vector<std::vector<intptr_t>> clicks;
  bar->SetButtonClickHandler([&](const EventArgs& args) -> intptr_t {
    clicks.push_back(args.Items());
    return 0;
  });
  const POINT gap{kBarX + 22, kBarY + 12};
  const POINT outside{kBarX + 150, kBarY + 150};
  struct Case {
    const char* name;
    POINT press, release;
    int clicked;  // 0: no call
  };
  const Case cases[] = {
      {"same button", Centre(*bar, 2), Centre(*bar, 2), 2},
      {"same button, other pixel", POINT{kBarX + 24, kBarY + 2}, POINT{kBarX + 44, kBarY + 22}, 2},
      {"first button", Centre(*bar, 1), Centre(*bar, 1), 1},
      {"slid to the next", Centre(*bar, 2), Centre(*bar, 1), 0},
      {"slid to a gap", Centre(*bar, 2), gap, 0},
      {"slid to a disabled one", Centre(*bar, 2), Centre(*bar, 3), 0},
      {"pressed on a gap", gap, Centre(*bar, 2), 0},
      {"pressed on a disabled one", Centre(*bar, 3), Centre(*bar, 3), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.clear();
    Mouse(WM_MOUSEMOVE, c.press);
    Mouse(WM_LBUTTONDOWN, c.press);
    Mouse(WM_MOUSEMOVE, c.release);
    Mouse(WM_LBUTTONUP, c.release);
    if (c.clicked == 0) {
      EXPECT_TRUE(clicks.empty());
    } else {
      ASSERT_EQ(clicks.size(), 1u);
      EXPECT_EQ(clicks[0], (std::vector<intptr_t>{reinterpret_cast<intptr_t>(window), bar->GetComponentIndex(),
                                                  c.clicked}));
    }
    EXPECT_EQ(bar->PressedButton(), 0);
    Mouse(WM_MOUSEMOVE, outside);
    RunFades(*bar);
  }

  // The release over another button ends its fade and shows it hot at once, unclicked.
  clicks.clear();
  Mouse(WM_MOUSEMOVE, Centre(*bar, 2));
  RunFades(*bar);
  Mouse(WM_LBUTTONDOWN, Centre(*bar, 2));
  Mouse(WM_MOUSEMOVE, Centre(*bar, 1));
  ASSERT_NE(bar->FindFade(1), 0);
  Mouse(WM_LBUTTONUP, Centre(*bar, 1));
  EXPECT_EQ(bar->FindFade(1), 0);
  EXPECT_EQ(Face(*bar, 1), kHover);
  EXPECT_TRUE(clicks.empty());
  RunFades(*bar);
  Mouse(WM_MOUSEMOVE, outside);
  RunFades(*bar);

  // Leaving the bar with the button held forgets the press.
  Mouse(WM_MOUSEMOVE, Centre(*bar, 2));
  Mouse(WM_LBUTTONDOWN, Centre(*bar, 2));
  Mouse(WM_MOUSEMOVE, outside);
  Mouse(WM_MOUSEMOVE, Centre(*bar, 2));
  Mouse(WM_LBUTTONUP, Centre(*bar, 2));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonBarTest, CheckableBarIsARadioGroup) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar({.checkable = 1}, 4);
  std::vector<intptr_t> clicked;
  bar->SetButtonClickHandler([&](const EventArgs& args) -> intptr_t {
    clicked.push_back(args[2]);
    return 0;
  });
  auto checked = [&] {
    std::vector<int> values;
    for (int n = 1; n <= bar->GetButtonCount(); ++n) values.push_back(bar->IsButtonChecked(n));
    return values;
  };

  EXPECT_TRUE(bar->SetButtonChecked(2, 0, true));
  EXPECT_EQ(checked(), (std::vector<int>{1, 0, 1, 1})) << "unchecking one exclusively checks the others";
  EXPECT_EQ(Faces(*bar), (std::vector<uint32_t>{kPressed, kNormal, kPressed, kPressed})) << "checked looks pressed";
  EXPECT_TRUE(bar->SetButtonChecked(4, 0));
  EXPECT_EQ(checked(), (std::vector<int>{1, 0, 1, 0})) << "not exclusive: the others stay";
  EXPECT_FALSE(bar->SetButtonChecked(5, 1));

  // A press checks the button exclusively; a click on the checked button keeps it.
  for (const int round : {1, 2}) {
    SCOPED_TRACE(round);
    Mouse(WM_MOUSEMOVE, Centre(*bar, 3));
    Mouse(WM_LBUTTONDOWN, Centre(*bar, 3));
    EXPECT_EQ(checked(), (std::vector<int>{0, 0, 1, 0}));
    Mouse(WM_LBUTTONUP, Centre(*bar, 3));
    EXPECT_EQ(checked(), (std::vector<int>{0, 0, 1, 0}));
    Mouse(WM_MOUSEMOVE, POINT{kBarX + 150, kBarY + 150});
    RunFades(*bar);
    EXPECT_EQ(Faces(*bar), (std::vector<uint32_t>{kNormal, kNormal, kPressed, kNormal}));
  }
  EXPECT_EQ(clicked, (std::vector<intptr_t>{3, 3}));

  EXPECT_FALSE(bar->UncheckButtons(9));
  EXPECT_TRUE(bar->UncheckButtons(3));
  EXPECT_EQ(Face(*bar, 3), kNormal);
  bar->SetButtonChecked(1, 1);
  bar->SetButtonChecked(4, 1);
  EXPECT_TRUE(bar->UncheckButtons());
  EXPECT_EQ(checked(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(Faces(*bar), (std::vector<uint32_t>{kNormal, kNormal, kNormal, kNormal}));

  // Checked values are kept on any checkable bar, but only a flag of exactly 1 checks by mouse.
  bar->CloseComponent();
  auto loose = MakeBar({.checkable = 2}, 2);
  EXPECT_EQ(loose->AddButton({.normalImage = 1, .checked = 1}), 3);
  EXPECT_EQ(loose->IsButtonChecked(3), 1);
  Mouse(WM_MOUSEMOVE, Centre(*loose, 1));
  Mouse(WM_LBUTTONDOWN, Centre(*loose, 1));
  EXPECT_EQ(loose->IsButtonChecked(1), 0);
  Mouse(WM_LBUTTONUP, Centre(*loose, 1));

  // Not checkable: nothing to check.
  loose->CloseComponent();
  auto plain = MakeBar({}, 2);
  EXPECT_FALSE(plain->SetButtonChecked(1, 1));
  EXPECT_EQ(plain->IsButtonChecked(1), 0);
  EXPECT_FALSE(plain->UncheckButtons());
}

TEST_F(ButtonBarTest, ToolFollowsTheHotButton) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar({.spacing = 4});
  const ToolTip& tip = bar->Tip();
  EXPECT_EQ(tip.GetWindow(), nullptr) << "made when a button first gets hot";
  EXPECT_EQ(tip.Owner(), window);
  EXPECT_EQ(tip.GetToolCount(), 1);
  const int id = bar->GetComponentIndex();

  Mouse(WM_MOUSEMOVE, Centre(*bar, 2));
  ASSERT_NE(tip.GetWindow(), nullptr);
  EXPECT_EQ(tip.GetToolCount(), 1) << "the one tool, kept until then";
  ToolState tool = ReadTool(tip, id);
  ASSERT_TRUE(tool.found) << "the tool's id is the component index";
  EXPECT_EQ(tool.text, "2");
  EXPECT_TRUE(SameRect(tool.rect, RECT{kBarX + 24, kBarY + 2, kBarX + 44, kBarY + 22})) << Describe(tool.rect);

  Mouse(WM_MOUSEMOVE, POINT{kBarX + 22, kBarY + 12});
  tool = ReadTool(tip, id);
  EXPECT_EQ(tool.text, "2") << "a gap keeps the last button's tool";
  EXPECT_TRUE(SameRect(tool.rect, RECT{kBarX + 24, kBarY + 2, kBarX + 44, kBarY + 22}));

  bar->SetBounds(kBarX + 10, kBarY + 5);
  EXPECT_TRUE(SameRect(ReadTool(tip, id).rect, RECT{kBarX + 34, kBarY + 7, kBarX + 54, kBarY + 27}))
      << "the tool moves with the bar";
  bar->SetBounds(kBarX, kBarY);

  Mouse(WM_MOUSEMOVE, Centre(*bar, 1));
  EXPECT_EQ(ReadTool(tip, id).text, "1");
  EXPECT_TRUE(bar->ModifyButton(3, {.tip = "第三"}));
  EXPECT_EQ(ReadTool(tip, id).text, "第三") << "a modified button's tip goes to the tool";
  EXPECT_EQ(bar->GetButtonTip(3), "第三");
  EXPECT_FALSE(bar->ModifyButton(4, {.tip = "无"}));

  bar->Visible(0);
  EXPECT_TRUE(SameRect(ReadTool(tip, id).rect, RECT{})) << "no tip while hidden";
  bar->Visible(1);
  EXPECT_TRUE(SameRect(ReadTool(tip, id).rect, RECT{})) << "only the next hot change brings it back";
  Mouse(WM_MOUSEMOVE, Centre(*bar, 3));
  EXPECT_TRUE(SameRect(ReadTool(tip, id).rect, RECT{kBarX + 48, kBarY + 2, kBarX + 68, kBarY + 22}));
  EXPECT_EQ(ReadTool(tip, id).text, "第三");
}

TEST_F(ButtonBarTest, ModifyAndNewStripRepaintWithTheNewImages) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar();
  EXPECT_TRUE(bar->ModifyButton(1, {.normalImage = 4}, false));
  EXPECT_EQ(Face(*bar, 1), kNormal) << "no repaint asked for";
  bar->Redraw();
  EXPECT_EQ(Face(*bar, 1), kDisabled);
  EXPECT_EQ(bar->GetButton(1)->hoverImage, 2) << "what is not given stays";
  EXPECT_TRUE(bar->ModifyButton(2, {.normalImage = 5}));
  EXPECT_EQ(bar->GetButtonRect(2).right - bar->GetButtonRect(2).left, 20) << "the size stays";
  EXPECT_EQ(Face(*bar, 2), kWide);

  // A new strip: the buttons keep their images' numbers and sizes.
  ImageStrip other;
  for (const uint32_t colour : {kHover, kNormal, kPressed, kDisabled, kNormal})
    other.AddImage(test::MakeSolidPng(10, 10, colour));
  bar->SetImages(other);
  EXPECT_EQ(bar->Images().GetCount(), 5);
  EXPECT_EQ(Faces(*bar), (std::vector<uint32_t>{kDisabled, kNormal, kHover}));
  EXPECT_TRUE(SameRect(bar->GetButtonRect(3), RECT{40, 2, 60, 22}));
}

TEST_F(ButtonBarTest, CreatesOnceAndTheDestroyLeavesANewBarForTheNextBuild) {
  static_assert(!std::is_copy_constructible_v<ButtonBar>, "a copy would share the tip window");
  static_assert(!std::is_copy_assignable_v<ButtonBar>);
  ASSERT_TRUE(CreateForm());
  ButtonBar stray;
  EXPECT_EQ(stray.Create(GetDesktopWindow(), strip), 0);
  EXPECT_FALSE(stray.IsCreated());
  EXPECT_EQ(stray.Images().GetCount(), 0);

  // Width and height default to the strip's.
  ButtonBar sized;
  ASSERT_GE(sized.Create(window, strip), 1);
  EXPECT_EQ(sized.BarWidth(), strip.GetTotalWidth());
  EXPECT_EQ(sized.BarHeight(), strip.GetHeight());
  EXPECT_EQ(GetComponentKind(window, sized.GetComponentIndex()), kKindButtonBar);

  auto bar = MakeBar({.spacing = 2, .checkable = 1, .vertical = true});
  const int index = bar->GetComponentIndex();
  ASSERT_GE(index, 1);
  ImageStrip other;
  other.AddImage(test::MakeSolidPng(5, 5, kWide));
  EXPECT_EQ(bar->Create(window, other, {.place = {.width = 7}, .spacing = 9}), index);
  EXPECT_EQ(bar->Images().GetCount(), 5);
  EXPECT_EQ(bar->BarWidth(), 100);
  EXPECT_EQ(bar->Spacing(), 2);
  EXPECT_EQ(bar->GetButtonCount(), 3);

  int calls = 0;
  bar->SetButtonClickHandler([&](const EventArgs&) -> intptr_t { return ++calls; });
  Mouse(WM_MOUSEMOVE, Centre(*bar, 1));
  ASSERT_NE(bar->FadeTimerId(), 0u);
  const HWND tipWindow = bar->Tip().GetWindow();
  ASSERT_NE(tipWindow, nullptr);
  bar->CloseComponent();
  EXPECT_FALSE(bar->IsCreated());
  EXPECT_FALSE(IsWindow(tipWindow));
  EXPECT_EQ(bar->FadeTimerId(), 0u);

  // Built again on the same object it is a new bar: a row without spacing, not checkable,
  // with no buttons of the old one and without its routine.
  ButtonBar fresh;
  ASSERT_GE(fresh.Create(window, strip, {.place = {.x = kBarX, .y = kBarY + 60, .width = 100, .height = 25}}), 1);
  ASSERT_GE(bar->Create(window, strip, {.place = {.x = kBarX, .y = kBarY, .width = 100, .height = 25}}), 1);
  EXPECT_EQ(bar->Tip().GetWindow(), nullptr);
  EXPECT_EQ(bar->Tip().GetToolCount(), 1) << "a new tool waits for the first hot button";
  for (ButtonBar* each : {bar.get(), &fresh}) {
    each->AddButton({.normalImage = 1});
    each->AddButton({.normalImage = 1});
  }
  EXPECT_TRUE(SameRect(bar->GetButtonRect(2), fresh.GetButtonRect(2))) << Describe(bar->GetButtonRect(2));
  EXPECT_EQ(Surface(*bar).pixels, Surface(fresh).pixels);
  EXPECT_FALSE(bar->SetButtonChecked(1, 1));
  Mouse(WM_MOUSEMOVE, Centre(*bar, 1));
  Mouse(WM_LBUTTONDOWN, Centre(*bar, 1));
  Mouse(WM_LBUTTONUP, Centre(*bar, 1));
  EXPECT_EQ(calls, 0);
  bar->SetButtonClickHandler([&](const EventArgs&) -> intptr_t { return ++calls; });
  Mouse(WM_LBUTTONDOWN, Centre(*bar, 1));
  Mouse(WM_LBUTTONUP, Centre(*bar, 1));
  EXPECT_EQ(calls, 1);
}

TEST_F(ButtonBarTest, ClickRoutineMayCloseTheBar) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar();
  bar->SetButtonClickHandler([&](const EventArgs&) -> intptr_t {
    bar->CloseComponent();
    return 0;
  });
  Mouse(WM_MOUSEMOVE, Centre(*bar, 2));
  Mouse(WM_LBUTTONDOWN, Centre(*bar, 2));
  Mouse(WM_LBUTTONUP, Centre(*bar, 2));
  EXPECT_FALSE(bar->IsCreated());
  EXPECT_EQ(bar->GetButtonCount(), 0);
}

TEST_F(ButtonBarTest, CaptureIsTheWholeBarAtRest) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar({.checkable = 1});
  bar->SetButtonChecked(2, 1);
  Mouse(WM_MOUSEMOVE, Centre(*bar, 1));
  RunFades(*bar);
  const PixelBuffer before = Surface(*bar);
  const PixelBuffer captured = test::DecodeImage(bar->Snapshot("", std::nullopt, std::nullopt, true));
  ASSERT_EQ(captured.width, 100);
  ASSERT_EQ(captured.height, 25);
  EXPECT_EQ(captured.At(10, 12), kNormal);
  EXPECT_EQ(captured.At(30, 12), kPressed);
  EXPECT_EQ(captured.At(50, 12), kNormal);
  EXPECT_EQ(captured.AlphaAt(80, 12), 0) << "no button there";
  EXPECT_EQ(Surface(*bar).pixels, before.pixels) << "the surface keeps what the form shows";
}

TEST_F(ButtonBarTest, DrawHookFinishesEachFace) {
  ASSERT_TRUE(CreateForm());
  auto bar = MakeBar();
  std::vector<intptr_t> finished;
  bar->SetDrawHook([&](const EventArgs& args) -> intptr_t {
    const DrawHookArgs hook = DrawHookArgs::FromEventArgs(args);
    if (hook.code == static_cast<intptr_t>(DrawOpCode::Finished)) finished.push_back(hook.component);
    return 0;
  });
  bar->Redraw();
  EXPECT_EQ(finished, std::vector<intptr_t>(3, bar->GetComponentIndex())) << "once per face";
}

}  // namespace
