#include "ui/menus_pictures/popup_menu.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menus_pictures_fixture.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/forms/recording_presenter.h"

namespace {

using Kind = test::RecordingPresenter::Kind;

RECT WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

LPARAM Centre(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

class PopupMenuTest : public test::MenusPicturesTest {
 protected:
  void SetUp() override {
    MenusPicturesTest::SetUp();
    ASSERT_TRUE(CreateForm(true, 300, 200));
    // The pointer out of every menu's way: what it would hear of it stays out of the tests.
    const RECT work = WorkArea();
    SetCursorPos(work.right - 5, work.bottom - 5);
  }
  void TearDown() override {
    menus.clear();
    MenusPicturesTest::TearDown();
  }

  PopupMenu& Make(std::initializer_list<MenuItemOptions> rows = {}) {
    menus.push_back(std::make_unique<PopupMenu>());
    PopupMenu& menu = *menus.back();
    EXPECT_NE(menu.Create(window), nullptr);
    for (const MenuItemOptions& row : rows) menu.InsertItem(row);
    return menu;
  }

  // Press on one row and release on another, as the window hears it.
  static void PressAndRelease(PopupMenu& menu, int pressRow, int releaseRow) {
    HWND w = menu.GetWindow();
    SendMessageW(w, WM_MOUSEMOVE, 0, Centre(menu.GetItemRect(pressRow)));
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Centre(menu.GetItemRect(pressRow)));
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, Centre(menu.GetItemRect(releaseRow)));
    SendMessageW(w, WM_LBUTTONUP, 0, Centre(menu.GetItemRect(releaseRow)));
  }

  std::vector<std::unique_ptr<PopupMenu>> menus;
};

TEST_F(PopupMenuTest, RowsLayOutAsSeparatorsAndHiddenRowsSay) {
  struct Case {
    std::vector<MenuItemOptions> rows;
    int height;
    std::vector<std::pair<int, int>> tops;  // each row's top and bottom
  } cases[] = {
      {{}, 100, {}},  // a new window keeps its created height until a row lays it out
      {{{.text = "一"}, {.separator = true}, {.text = "二"}}, 6 + 28 + 10 + 28, {{2, 30}, {30, 40}, {40, 68}}},
      {{{.text = "一", .hidden = true}, {.text = "二"}, {.text = "三", .hidden = true}}, 6 + 28,
       {{2, 2}, {2, 30}, {30, 30}}},
  };
  for (const Case& c : cases) {
    PopupMenu& menu = Make();
    for (const MenuItemOptions& row : c.rows) menu.InsertItem(row);
    const RECT placed = WindowRect(menu.GetWindow());
    EXPECT_EQ(placed.bottom - placed.top, c.height);
    EXPECT_EQ(placed.right - placed.left, 180);
    for (size_t n = 0; n < c.tops.size(); ++n) {
      const RECT r = menu.GetItemRect(static_cast<int>(n + 1));
      EXPECT_EQ(r.top, c.tops[n].first) << n;
      EXPECT_EQ(r.bottom, c.tops[n].second) << n;
      EXPECT_EQ(r.left, 2);
      EXPECT_EQ(r.right, 176);
    }
  }
  PopupMenu& menu = Make({{.text = "一"}, {.text = "二"}});
  menu.RemoveItem(2);
  menu.RemoveItem(1);
  EXPECT_EQ(WindowRect(menu.GetWindow()).bottom - WindowRect(menu.GetWindow()).top, 6) << "no rows: the frame";
  menu.InsertItem({.text = "一"});
  menu.InsertItem({.text = "二"});
  menu.ItemHidden(1, true);
  EXPECT_EQ(menu.GetItemRect(2).top, 2) << "the next row starts where the hidden one did";
  EXPECT_EQ(menu.ItemAtPoint(50, 2), 2) << "a hidden row is never hot";
}

TEST_F(PopupMenuTest, TheHotKeyIsTheCharacterAfterTheFirstAmpersand) {
  struct Case {
    const char* text;
    const char* hotKey;
  } cases[] = {{"打开(&O)", "O"}, {"abc&d", "d"}, {"退出&", ""}, {"&&x", "&"}, {"设置", ""}, {"&a&b", "a"}};
  for (const Case& c : cases) {
    PopupMenu& menu = Make({{.text = c.text}});
    EXPECT_EQ(menu.ItemRecord(1).hotKey, c.hotKey) << c.text;
    EXPECT_EQ(menu.GetItemText(1), c.text) << "the text keeps its ampersands";
    menu.SetItem(1, std::string("&Z"));
    EXPECT_EQ(menu.ItemRecord(1).hotKey, c.hotKey) << "a new text keeps the hot key";
  }
}

TEST_F(PopupMenuTest, InsertingPlacesRowsAndAMenuWithoutAWindowTakesNone) {
  PopupMenu& menu = Make({{.text = "a"}, {.text = "b"}});
  EXPECT_EQ(menu.InsertItem({.position = 0, .text = "c"}), -1);
  EXPECT_EQ(menu.InsertItem({.position = 4, .text = "d"}), -1);
  EXPECT_EQ(menu.InsertItem({.position = 1, .text = "e"}), 1);
  std::vector<std::string> texts;
  for (int n = 1; n <= menu.GetItemCount(); ++n) texts.push_back(menu.GetItemText(n));
  EXPECT_EQ(texts, (std::vector<std::string>{"e", "a", "b", "c", "d"}));
  EXPECT_FALSE(menu.RemoveItem(6));
  EXPECT_TRUE(menu.RemoveItem(1));
  EXPECT_EQ(menu.GetItemText(1), "a");
  EXPECT_EQ(menu.GetItemText(9), "");
  EXPECT_EQ(menu.GetItemRect(9).bottom, 0);

  PopupMenu unmade;
  EXPECT_EQ(unmade.InsertItem({.text = "x"}), 0);
  EXPECT_EQ(unmade.GetItemCount(), 0);
}

TEST_F(PopupMenuTest, HitTestsTakeEdgesAndSkipRowsThatCannotBeChosen) {
  PopupMenu& menu = Make({{.text = "a"}, {.separator = true}, {.text = "b", .disabled = true}, {.text = "c"}});
  const RECT a = menu.GetItemRect(1), c = menu.GetItemRect(4);
  EXPECT_EQ(menu.ItemAtPoint(a.left, a.top), 1);
  EXPECT_EQ(menu.ItemAtPoint(a.right, a.bottom), 1) << "the line between rows belongs to the upper one";
  EXPECT_EQ(menu.ItemAtPoint(a.right + 1, a.top + 3), 0);
  EXPECT_EQ(menu.ItemAtPoint(a.left + 3, menu.GetItemRect(2).top + 5), 0) << "a separator";
  EXPECT_EQ(menu.ItemAtPoint(a.left + 3, menu.GetItemRect(3).top + 5), 0) << "a disabled row";
  EXPECT_EQ(menu.ItemAtPoint(c.left, c.top + 1), 4);
  EXPECT_EQ(menu.ItemAtY(c.top + 1), 4);
}

TEST_F(PopupMenuTest, ARadioRowIsSelectedInItsGroupWhateverTheValue) {
  PopupMenu& menu = Make({{.text = "a", .radio = true, .checked = true},
                          {.text = "b", .radio = true},
                          {.text = "plain", .checked = true},
                          {.separator = true},
                          {.text = "c", .radio = true, .checked = true}});
  EXPECT_FALSE(menu.ItemChecked(2, false));
  EXPECT_TRUE(menu.ItemChecked(2));
  EXPECT_FALSE(menu.ItemChecked(1));
  EXPECT_TRUE(menu.ItemChecked(3)) << "not a radio row: left alone";
  EXPECT_TRUE(menu.ItemChecked(5)) << "beyond the separator";
  EXPECT_FALSE(menu.ItemChecked(3, false));
  EXPECT_FALSE(menu.ItemChecked(3));
}

TEST_F(PopupMenuTest, TheStyleTakesWhatIsGiven) {
  PopupMenu& menu = Make({{.text = "a"}});
  EXPECT_EQ(menu.TextIndent(), 0) << "until a style is set";
  menu.SetStyle({.backAlpha = 250, .iconColumnShown = false, .borderAlpha = 255, .separatorColor = RGB(236, 236, 236),
                 .separatorAlpha = 255});
  EXPECT_EQ(menu.TextIndent(), 10);
  EXPECT_EQ(menu.Look().backAlpha, 250);
  EXPECT_EQ(menu.Look().iconColumnWidth, 0);
  StatePainter painter;
  ASSERT_TRUE(painter.SetColorMode(0xFF202020));
  painter.SetBorder(4, 9);
  menu.SetStyle({.painter = &painter, .textIndent = 3});
  EXPECT_EQ(menu.Look().cornerRadius, 9);
  EXPECT_EQ(menu.Look().borderWidth, 4);
  EXPECT_EQ(menu.TextIndent(), 3);
  EXPECT_EQ(menu.GetItemRect(1).top, 5) << "laid out again inside the wider border";
}

// A row is chosen by a press and a release on it; the menu hides, then reports it.
TEST_F(PopupMenuTest, OnlyAPressAndAReleaseOnOneRowChooseIt) {
  PopupMenu& menu = Make({{.text = "a"}, {.text = "b"}, {.text = "c", .disabled = true}});
  std::vector<intptr_t> chosen;
  menu.SetItemCallback([&](const EventArgs& args) {
    chosen = args.Items();
    EXPECT_FALSE(IsWindowVisible(menu.GetWindow())) << "hidden before the report";
    return intptr_t{0};
  });
  menu.Popup(100, 100);
  ASSERT_TRUE(IsWindowVisible(menu.GetWindow()));
  PressAndRelease(menu, 1, 2);
  EXPECT_TRUE(chosen.empty());
  PressAndRelease(menu, 3, 3);
  EXPECT_TRUE(chosen.empty()) << "a disabled row";
  PressAndRelease(menu, 2, 2);
  EXPECT_EQ(chosen, (std::vector<intptr_t>{reinterpret_cast<intptr_t>(menu.GetWindow()), 2}));
  EXPECT_TRUE(menu.IsHidden());
}

TEST_F(PopupMenuTest, ACloseRoutineAnsweringOneKeepsTheMenuUntilItIsPoppedAgain) {
  PopupMenu& menu = Make({{.text = "a"}, {.text = "b"}});
  int asked = 0, chosen = 0;
  intptr_t answer = 1;
  menu.SetCloseCallback([&](const EventArgs& args) {
    ++asked;
    EXPECT_EQ(args[0], reinterpret_cast<intptr_t>(menu.GetWindow()));
    return answer;
  });
  menu.SetItemCallback([&](const EventArgs&) { return intptr_t{++chosen}; });
  menu.Popup(100, 100);
  menu.HideMenuChain();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(IsWindowVisible(menu.GetWindow()));
  PressAndRelease(menu, 1, 1);
  EXPECT_EQ(chosen, 1) << "still chosen";
  EXPECT_EQ(asked, 1) << "no longer asked";
  EXPECT_TRUE(IsWindowVisible(menu.GetWindow()));

  answer = 0;
  menu.Popup(100, 100);
  menu.HideMenuChain();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(IsWindowVisible(menu.GetWindow()));
  menu.Popup(100, 100);
  menu.HideMenuChain(true);
  EXPECT_EQ(asked, 2) << "skipped";
}

// A menu closed, or gone, while its close routine runs is not touched afterwards.
TEST_F(PopupMenuTest, AMenuThatGoesWhileItClosesIsLeftAlone) {
  PopupMenu& menu = Make({{.text = "a"}});
  HWND first = menu.GetWindow();
  int chosen = 0;
  menu.SetItemCallback([&](const EventArgs&) { return intptr_t{++chosen}; });
  menu.SetCloseCallback([&](const EventArgs&) {
    menu.DestroyWindow();
    return intptr_t{0};
  });
  menu.Popup(100, 100);
  PressAndRelease(menu, 1, 1);
  EXPECT_EQ(chosen, 0) << "a destroyed menu reports nothing";
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(menu.GetWindow(), nullptr);
  EXPECT_NE(menu.Create(window), nullptr) << "made again";
  EXPECT_EQ(menu.GetItemCount(), 0);

  // The object itself goes during the pause before the routine.
  menus.push_back(std::make_unique<PopupMenu>());
  PopupMenu* doomed = menus.back().get();
  ASSERT_NE(doomed->Create(window), nullptr);
  doomed->InsertItem({.text = "x"});
  doomed->SetCloseCallback([](const EventArgs&) { return intptr_t{0}; });
  doomed->Popup(100, 100);
  test::TestWindow helper(10, 10, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_APP) menus.pop_back();
    return std::nullopt;
  });
  PostMessageW(helper.hwnd(), WM_APP, 0, 0);
  doomed->HideMenuChain();
  EXPECT_EQ(menus.size(), 1u);
}

TEST_F(PopupMenuTest, ASubmenuOpensOnTheSideWhereItFits) {
  PopupMenu& sub = Make({{.text = "甲"}, {.text = "乙"}});
  PopupMenu& menu = Make({{.text = "a"}, {.text = "更多", .submenu = sub.GetWindow()}});
  EXPECT_EQ(GetPropW(sub.GetWindow(), PopupMenu::kParentMenuProperty), menu.GetWindow());
  const RECT work = WorkArea();
  struct Case {
    int x;
    bool right;
  } cases[] = {{static_cast<int>(work.left) + 20, true}, {static_cast<int>(work.right) - 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    menu.Popup(c.x, work.top + 20);
    const RECT parent = WindowRect(menu.GetWindow());
    ASSERT_EQ(parent.left, c.x);
    SendMessageW(menu.GetWindow(), WM_MOUSEMOVE, 0, Centre(menu.GetItemRect(2)));
    ASSERT_TRUE(IsWindowVisible(sub.GetWindow()));
    const RECT child = WindowRect(sub.GetWindow());
    if (c.right) EXPECT_EQ(child.left, parent.right - 3) << "overlapping by twice the border and one";
    else EXPECT_EQ(child.right, parent.left + 1) << "its right edge inside the parent's left edge";
    EXPECT_EQ(child.top, parent.top + menu.GetItemRect(2).top - 1);
    EXPECT_TRUE(sub.AutoHide() == menu.AutoHide());
    // Leaving the row for another hides the submenu.
    SendMessageW(menu.GetWindow(), WM_MOUSEMOVE, 0, Centre(menu.GetItemRect(1)));
    EXPECT_FALSE(IsWindowVisible(sub.GetWindow()));
    menu.HideMenuChain();
  }
  // A choice in the submenu hides its parent too.
  menu.Popup(work.left + 20, work.top + 20);
  SendMessageW(menu.GetWindow(), WM_MOUSEMOVE, 0, Centre(menu.GetItemRect(2)));
  PressAndRelease(sub, 1, 1);
  EXPECT_FALSE(IsWindowVisible(sub.GetWindow()));
  EXPECT_FALSE(IsWindowVisible(menu.GetWindow()));
}

TEST_F(PopupMenuTest, PoppingKeepsTheMenuInsideTheWorkArea) {
  PopupMenu& menu = Make({{.text = "a"}, {.text = "b"}});
  const RECT work = WorkArea();
  const int h = 6 + 2 * 28;
  struct Case {
    POINT at;
    RECT expected;
  } cases[] = {
      {{work.left + 10, work.top + 10}, {work.left + 10, work.top + 10, work.left + 190, work.top + 10 + h}},
      {{work.right - 50, work.top + 10}, {work.right - 230, work.top + 10, work.right - 50, work.top + 10 + h}},
      {{work.left + 10, work.bottom - 10}, {work.left + 10, work.bottom - 10 - h, work.left + 190, work.bottom - 10}},
  };
  for (const Case& c : cases) {
    menu.Popup(c.at.x, c.at.y);
    const RECT placed = WindowRect(menu.GetWindow());
    EXPECT_EQ(placed.left, c.expected.left);
    EXPECT_EQ(placed.top, c.expected.top);
    EXPECT_EQ(placed.right, c.expected.right);
    EXPECT_EQ(placed.bottom, c.expected.bottom);
    menu.HideMenuChain();
  }
  menu.Popup(work.left + 10, work.top + 10, std::nullopt, 7);
  EXPECT_EQ(WindowRect(menu.GetWindow()).top, work.top + 17) << "the offset lowers it";
}

// Moving from one row to the next draws the two rows and presents their area once.
TEST_F(PopupMenuTest, HotTrackingDrawsAndPresentsOnlyTheTwoRows) {
  PopupMenu& menu = Make();
  for (int n = 0; n < 12; ++n) menu.InsertItem({.text = "第" + std::to_string(n + 1) + "项"});
  menu.Popup(100, 100);
  ASSERT_EQ(presenter.Of(Kind::kLayered).size(), 1u) << "the whole menu when shown";
  SendMessageW(menu.GetWindow(), WM_MOUSEMOVE, 0, Centre(menu.GetItemRect(3)));
  presenter.calls.clear();
  SendMessageW(menu.GetWindow(), WM_MOUSEMOVE, 0, Centre(menu.GetItemRect(4)));
  EXPECT_EQ(menu.HotItem(), 4);
  ASSERT_EQ(presenter.calls.size(), 1u);
  const auto& call = presenter.calls[0];
  EXPECT_EQ(call.kind, Kind::kLayeredArea);
  EXPECT_EQ(call.area.top, menu.GetItemRect(3).top);
  EXPECT_EQ(call.area.bottom, menu.GetItemRect(4).bottom + 2);
  presenter.calls.clear();
  SendMessageW(menu.GetWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(50, menu.GetItemRect(4).top + 5));
  EXPECT_TRUE(presenter.calls.empty()) << "the same row: nothing";

  // The hot row in the hover colour, the others in the back colour.
  const test::PixelBuffer pixels = test::ReadDibPixels(menu.BackBuffer().Bitmap());
  const RECT hot = menu.GetItemRect(4), other = menu.GetItemRect(6);
  EXPECT_EQ(pixels.RgbAt(hot.right - 3, hot.top + 3), pixels.RgbAt(hot.right - 4, hot.bottom - 3));
  EXPECT_NE(pixels.RgbAt(hot.right - 3, hot.top + 3), pixels.RgbAt(other.right - 3, other.top + 3));
}

TEST_F(PopupMenuTest, HotKeysNeedTheirModifiersAndUpperCase) {
  PopupMenu& menu = Make({{.text = "打开(&O)"}, {.text = "保存(&S)", .modifierCode = VK_CONTROL},
                          {.text = "全部(&A)", .modifierCode = VK_CONTROL | VK_MENU}, {.text = "小(&x)"}});
  std::vector<intptr_t> chosen;
  menu.SetItemCallback([&](const EventArgs& args) {
    chosen.push_back(args[1]);
    return intptr_t{0};
  });
  auto press = [&](WPARAM key, const std::vector<int>& held) {
    BYTE keys[256]{};
    for (int k : held) keys[k] = 0x80;
    SetKeyboardState(keys);
    menu.Popup(100, 100);
    SendMessageW(menu.GetWindow(), WM_KEYUP, key, 0);
    BYTE none[256]{};
    SetKeyboardState(none);
  };
  struct Case {
    WPARAM key;
    std::vector<int> held;
    std::vector<intptr_t> chosen;
  } cases[] = {
      {'O', {}, {1}},
      {'O', {VK_SHIFT}, {1}},
      {'S', {}, {}},
      {'S', {VK_CONTROL}, {2}},
      {'S', {VK_CONTROL, VK_SHIFT}, {2}},  // 17 | 16 is 17
      {'A', {VK_CONTROL}, {}},
      {'A', {VK_CONTROL, VK_MENU}, {3}},
      {'A', {VK_CONTROL, VK_MENU, VK_SHIFT}, {3}},
      {'X', {}, {}},  // the row's key is a lower-case letter
  };
  for (const Case& c : cases) {
    chosen.clear();
    press(c.key, c.held);
    EXPECT_EQ(chosen, c.chosen) << static_cast<char>(c.key) << " with " << c.held.size();
    menu.HideMenuChain();
  }
}

TEST_F(PopupMenuTest, MessagesFromOutsideAreDroppedAndDropsNotTaken) {
  PopupMenu& menu = Make({{.text = "a"}});
  HWND w = menu.GetWindow();
  EXPECT_EQ(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  EXPECT_NE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_NOACTIVATE, 0);
  PostMessageW(w, private_message::kSetAutoHide, 1, 0);
  test::PumpMessagesFor(50);
  EXPECT_FALSE(menu.AutoHide()) << "the system's road carries no private message";
  SendToFormProcedure(w, private_message::kSetAutoHide, 1, 0);
  EXPECT_TRUE(menu.AutoHide()) << "the in-process one does";
  EXPECT_EQ(PopupMenu::FromWindow(w), &menu);
  EXPECT_EQ(PopupMenu::FromWindow(window), nullptr) << "a form is no menu";
}

TEST_F(PopupMenuTest, AutoHideWaitsForTheMouseToRestFirst) {
  PopupMenu& menu = Make({{.text = "a"}, {.text = "b"}});
  menu.Popup(100, 100, true);
  HWND w = menu.GetWindow();
  SendMessageW(w, WM_MOUSEMOVE, 0, Centre(menu.GetItemRect(1)));
  SendMessageW(w, WM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(w)) << "never rested in it";
  EXPECT_FALSE(menu.IsMouseInside());
  SendMessageW(w, WM_MOUSEMOVE, 0, Centre(menu.GetItemRect(1)));
  SendMessageW(w, WM_MOUSEHOVER, 0, 0);
  EXPECT_TRUE(menu.IsMouseInside());
  SendMessageW(w, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(menu.HotItem(), 0);
}

TEST_F(PopupMenuTest, TheTeardownFreesTheEntryAndKeepsTheRoutines) {
  PopupMenu& menu = Make({{.text = "a"}});
  HWND w = menu.GetWindow();
  const int index = RegistryIndexOf(w);
  ASSERT_GE(index, 1);
  menu.AutoHide(true);
  menu.SetIconSize(20, 20);
  menu.DestroyWindow();
  EXPECT_EQ(menu.GetWindow(), nullptr);
  EXPECT_TRUE(ComponentRegistry->Entry(index)->free);
  EXPECT_TRUE(menu.AutoHide()) << "kept for the next window";
  ASSERT_NE(menu.Create(window), nullptr);
  EXPECT_EQ(menu.GetItemCount(), 0);
  char name[64]{};
  GetClassNameA(menu.GetWindow(), name, sizeof name);
  EXPECT_EQ(std::string(name), "MeCDck_" + std::to_string(RegistryIndexOf(menu.GetWindow())));
}

}  // namespace
