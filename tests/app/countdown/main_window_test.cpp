#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/countdown/countdown_controller.h"
#include "app/countdown/main_window_settings.h"
#include "app/countdown/main_window_theme.h"
#include "app/countdown/time_fields.h"
#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "app/shell/threads.h"
#include "countdown_window_fixture.h"
#include "support/test_windows.h"
#include "ui/forms/form_painting.h"
#include "ui/forms/recording_presenter.h"

namespace {

using MainWindowTest = test::CountdownWindowTest;

// The main window as the program runs it, with its ends installed and a title and the opacity
// changed since the start.
class OrderlyEndTest : public test::CountdownWindowTest {
 protected:
  void SetUp() override {
    CountdownWindowTest::SetUp();
    LoadMainWindowSettings();
    InstallOrderlyEnd();
    SetSettingsProvider([this] {
      MainWindowSettings s;
      s.opacity = opacity;
      return s;
    });
    w().title1.Text("新的标题");
  }
  // As a taskbar or the session's end sends it: from another process, here another thread.
  void SendFromOutside(UINT message, WPARAM wParam) {
    const HWND target = window();
    std::atomic<bool> done{false};
    std::thread outside([&] {
      SendMessageW(target, message, wParam, 0);
      done = true;
    });
    test::PumpUntil([&] { return done.load(); }, 5000);
    outside.join();
  }
  static bool TakeQuit() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  }

  int opacity = 120;
  // The session's end stops the program's workers; the next test starts them again.
  ScopedWorkersEndForTesting workersEnd;
};

TEST_F(OrderlyEndTest, ACloseFromOutsideSavesTheSettingsAndTitles) {
  SendFromOutside(WM_CLOSE, 0);
  EXPECT_EQ(ReadSetting(setting_keys::kTitle1), "新的标题");
  EXPECT_EQ(ReadSetting(setting_keys::kOpacity), "120");
  EXPECT_TRUE(TakeQuit()) << "the program ends";
  EXPECT_FALSE(IsWindow(window()));
}

TEST_F(OrderlyEndTest, TheSessionsEndSavesOnceAndACalledOffEndNothing) {
  SendFromOutside(WM_QUERYENDSESSION, 0);
  SendFromOutside(WM_ENDSESSION, FALSE);
  EXPECT_NE(ReadSetting(setting_keys::kTitle1), "新的标题") << "the session goes on";
  EXPECT_FALSE(TakeQuit());
  SendFromOutside(WM_ENDSESSION, TRUE);
  EXPECT_EQ(ReadSetting(setting_keys::kTitle1), "新的标题");
  EXPECT_EQ(ReadSetting(setting_keys::kOpacity), "120");
  EXPECT_TRUE(TakeQuit());
  // Another road to the end after it saves nothing more.
  w().title1.Text("再改");
  opacity = 90;
  SendFromOutside(WM_CLOSE, 0);
  EXPECT_EQ(ReadSetting(setting_keys::kTitle1), "新的标题");
  EXPECT_EQ(ReadSetting(setting_keys::kOpacity), "120");
}

TEST_F(MainWindowTest, ControlsStandWhereTheWindowPutsThem) {
  struct Case {
    const char* name;
    const UiControl* control;
    RECT expected;
  };
  const Case cases[] = {
      {"hours", &w().hours, {180, 240, 330, 360}},
      {"minutes", &w().minutes, {375, 240, 525, 360}},
      {"seconds", &w().seconds, {570, 240, 720, 360}},
      {"dot 1", &w().dots[0], {538, 270, 558, 290}},
      {"dot 2", &w().dots[1], {538, 310, 558, 330}},
      {"dot 3", &w().dots[2], {343, 270, 363, 290}},
      {"dot 4", &w().dots[3], {343, 310, 363, 330}},
      {"control bar", &w().controlBar, {330, 450, 570, 510}},
      {"start button", &w().startButton, {417, 447, 485, 515}},
      {"reset link", &w().resetLink, {355, 450, 407, 510}},
      {"alert link", &w().alertLink, {501, 450, 553, 510}},
      {"product name", &w().productName, {15, 0, 87, 40}},
      {"caption tab", &w().captionTab, {715, 0, 900, 53}},
      {"caption bar", &w().captionBar, {732, 14, 887, 36}},
      {"save button", &w().saveButton, {380, 200, 520, 240}},
      {"title 1", &w().title1, {50, 70, 850, 130}},
      {"title 2", &w().title2, {50, 125, 850, 185}},
  };
  for (const Case& c : cases) {
    const RECT r = RectOf(*c.control);
    EXPECT_EQ(r.left, c.expected.left) << c.name;
    EXPECT_EQ(r.top, c.expected.top) << c.name;
    EXPECT_EQ(r.right, c.expected.right) << c.name;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
  }
  RECT client{};
  GetClientRect(window(), &client);
  EXPECT_EQ(client.right, 900);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_FALSE(IsWindowVisible(window())) << "built hidden";
  EXPECT_EQ(w().saveButton.Visible(), 0);
  EXPECT_EQ(w().captionBar.GetButtonCount(), 4);
  EXPECT_EQ(w().menu.GetWindow(), nullptr) << "the menu is built at its first use";
  EXPECT_EQ(MainMenu().GetItemCount(), 4);
  EXPECT_EQ(MainMenu().GetItemText(4), "退出");
  EXPECT_EQ(MainMenu().GetWindow(), w().menu.GetWindow()) << "built once";
  EXPECT_EQ(w().startButton.GetTip(), "启动");
}

TEST_F(MainWindowTest, LeavingHidesWhatTheSettingsAsk) {
  struct Case {
    bool hideControls, hideTitles;
    bool controlsShown, titlesShown;
  };
  const Case cases[] = {{false, false, true, true}, {true, false, false, true}, {true, true, false, false}};
  for (const Case& c : cases) {
    SetSettingsProvider([c] {
      MainWindowSettings s;
      s.hideControlsOutside = c.hideControls;
      s.hideTitlesOutside = c.hideTitles;
      return s;
    });
    w().saveButton.Visible(1);
    OnMainWindowMouseLeave(window());
    EXPECT_EQ(w().captionTab.Visible(), 0);
    EXPECT_EQ(w().productName.Visible(), 0);
    EXPECT_EQ(w().saveButton.Visible(), 0);
    EXPECT_EQ(w().controlArea.Visible(), c.controlsShown ? 1 : 0);
    EXPECT_EQ(w().startButton.Visible(), c.controlsShown ? 1 : 0) << "the area takes its children";
    EXPECT_EQ(w().title1.Visible(), c.titlesShown ? 1 : 0);
    EXPECT_EQ(w().title2.Visible(), c.titlesShown ? 1 : 0);
    EXPECT_EQ(w().hours.Visible(), 1) << "the time display never hides";
    // Another window's events change nothing.
    OnMainWindowMouseEnter(GetDesktopWindow());
    EXPECT_EQ(w().captionTab.Visible(), 0);
    OnMainWindowMouseEnter(window());
    for (const UiControl* shown : std::initializer_list<const UiControl*>{
             &w().captionTab, &w().captionBar, &w().productName, &w().controlArea, &w().startButton, &w().title1,
             &w().title2})
      EXPECT_EQ(const_cast<UiControl*>(shown)->Visible(), 1);
    EXPECT_EQ(w().saveButton.Visible(), 0) << "entering never shows the save button";
    OnMainWindowMouseLeave(GetDesktopWindow());
    EXPECT_EQ(w().captionTab.Visible(), 1);
  }
}

TEST_F(MainWindowTest, TheFirstRunStoresAndShowsSixtySeconds) {
  LoadMainWindowSettings();
  EXPECT_EQ(Fields(), (std::array<std::string, 3>{"00", "01", "00"}));
  EXPECT_EQ(ReadSetting("yszsjxs"), "00");
  EXPECT_EQ(ReadSetting("yszsjfz"), "00");
  EXPECT_EQ(ReadSetting("yszsjm"), "60");
  EXPECT_EQ(ReadSetting("ysz1"), "") << "only the preset is written on the first run";
  EXPECT_EQ(w().title1.Text(), "倒计时标题 可自定义编辑");
  EXPECT_EQ(w().title2.Text(), "");
  EXPECT_TRUE(IsWindowVisible(window())) << "the theme shows the window";
  EXPECT_EQ(w().form.GetBackgroundColor(), 0xF58453);
  EXPECT_EQ(w().form.GetBackgroundAlpha(), 200);
  // The start counts the stored 60 seconds.
  Press(w().startButton.GetComponentIndex());
  Tick(1000);
  EXPECT_EQ(Fields(), (std::array<std::string, 3>{"00", "00", "59"}));
}

// The window's first picture is whole: the start button shows its mark in it, not in a
// picture of its own a frame later, and no other part comes after it either.
TEST_F(MainWindowTest, TheFirstPictureIsWholeWithTheStartButtonsMark) {
  test::RecordingPresenter presenter;
  presenter.keepPixels = true;
  const test::ScopedFormPresenter installed(presenter);
  LoadMainWindowSettings();
  PresentPendingNow();
  std::vector<test::RecordingPresenter::Call> shown;
  for (const test::RecordingPresenter::Call& call : presenter.Presents())
    if (call.window == window()) shown.push_back(call);
  ASSERT_FALSE(shown.empty()) << "the theme shows the window";
  const test::PixelBuffer& first = shown.front().pixels;
  ASSERT_EQ(first.width, 900);
  ASSERT_EQ(first.height, 600);
  // Inside the theme's disc, only the mark is in the font colour (white, opaque).
  const RECT button = RectOf(w().startButton);
  const RECT middle{button.left + 14, button.top + 14, button.right - 14, button.bottom - 14};
  int markPixels = 0;
  for (int y = middle.top; y < middle.bottom; ++y)
    for (int x = middle.left; x < middle.right; ++x) markPixels += first.At(x, y) == 0xFFFFFFFFu;
  EXPECT_GT(markPixels, 100) << "the first picture's start button has no mark";
  // Nothing comes a picture later: the first is the one the window settles on.
  const test::PixelBuffer settled = BackBuffer();
  int changed = 0;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) changed += first.At(x, y) != settled.At(x, y);
  EXPECT_EQ(changed, 0) << "pixels changed after the first picture";
}

TEST_F(MainWindowTest, AFileOfGarbageGivesTheDefaultsAndAStoredFileItsValues) {
  std::string garbage;
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 131 + 7) % 251);
  WriteFile(garbage);
  LoadMainWindowSettings();
  EXPECT_EQ(Fields(), (std::array<std::string, 3>{"00", "01", "00"}));
  EXPECT_EQ(w().form.GetBackgroundColor(), 0xF58453);
  EXPECT_EQ(w().form.GetBackgroundAlpha(), 200);

  WriteFile("[btwb1]\r\nzhi=第一行\r\n[btwb2]\r\nzhi=第二行\r\n[ysz1]\r\nzhi=255\r\n[cktmd]\r\nzhi=0\r\n"
            "[yszsjxs]\r\nzhi=1\r\n[yszsjfz]\r\nzhi=30\r\n[yszsjm]\r\nzhi=5\r\n");
  LoadMainWindowSettings();
  EXPECT_EQ(w().title1.Text(), "第一行");
  EXPECT_EQ(w().title2.Text(), "第二行");
  EXPECT_EQ(Fields(), (std::array<std::string, 3>{"01", "30", "05"}));
  EXPECT_EQ(w().form.GetBackgroundColor(), 255);
  EXPECT_EQ(w().form.GetBackgroundAlpha(), 1) << "an opacity of 0 is held at 1";
}

TEST_F(MainWindowTest, SavingSettingsWritesTheChosenValuesAndKeepsTheRest) {
  WriteFile("[other]\r\nkey=kept\r\n[yszsjm]\r\nzhi=42\r\n");
  SetSettingsProvider([] {
    MainWindowSettings s;
    s.backgroundColor = 255;  // pure red
    s.frostedGlass = false;
    s.hideTitlesOutside = true;
    s.ringtonePath = "C:\\铃声.mp3";
    return s;
  });
  w().title1.Text("标题");
  SaveSettings();
  SaveTitles();
  EXPECT_EQ(ReadSetting("ysz1"), "255");
  EXPECT_EQ(ReadSetting("ysz2"), "16777215");
  EXPECT_EQ(ReadSetting("cktmd"), "200");
  EXPECT_EQ(ReadSetting("mblxg"), "jia");
  EXPECT_EQ(ReadSetting("szxzk4"), "zhen");
  EXPECT_EQ(ReadSetting("wchzdtx"), "zhen");
  EXPECT_EQ(ReadSetting("mp3lj"), "C:\\铃声.mp3");
  EXPECT_EQ(ReadSetting("btwb1"), "标题");
  EXPECT_EQ(ReadSetting("yszsjm"), "42") << "the preset is not written at exit";
  EXPECT_EQ(GetPrivateProfileIntA("other", "key", 0, settingsPath.c_str()), 0);
  char kept[16] = {};
  GetPrivateProfileStringA("other", "key", "", kept, sizeof kept, settingsPath.c_str());
  EXPECT_STREQ(kept, "kept");
}

TEST_F(MainWindowTest, TheThemeColoursTheWindowAndItsMarks) {
  LoadMainWindowSettings();
  struct Case {
    COLORREF theme;
    COLORREF menuBorder, controlBarBack;
  };
  // The first theme is there before the menu, which takes it when it is built; the second
  // comes while the menu stands.
  ASSERT_EQ(w().menu.GetWindow(), nullptr);
  for (const Case& c : {Case{0xFFFFFF, 12632256, 0x606060}, Case{0x336699, 0x336699, 0}}) {
    ApplyTheme(c.theme, 0x00FF00, 120, false);
    EXPECT_EQ(ThemeColor, c.theme);
    EXPECT_EQ(MainMenu().Look().borderColor, c.menuBorder);
    EXPECT_EQ(MainMenu().Look().hoverColor, c.theme == 0xFFFFFF ? 15527148u : c.theme);
    EXPECT_EQ(static_cast<COLORREF>(w().controlBar.BackColor()), c.controlBarBack);
    EXPECT_EQ(w().form.GetBackgroundAlpha(), 120);
    EXPECT_EQ(w().hours.GetFont().colour, 0x00FF00u);
    EXPECT_EQ(w().hours.GetFont().size, 100);
    EXPECT_EQ(w().title1.GetFont().size, 30);
    EXPECT_EQ(w().resetLink.GetFont().colour, 0x00FF00u);
    // The play mark is tinted with the font colour.
    const test::PixelBuffer play = test::DecodeImage(w().playIcon);
    ASSERT_EQ(play.width, 100);
    EXPECT_EQ(play.RgbAt(50, 50), 0x00FF00u);
    EXPECT_EQ(play.AlphaAt(2, 2), 0);
    const test::PixelBuffer logo = test::DecodeImage(w().logoIcon);
    ASSERT_EQ(logo.width, 100);
  }
  const ButtonStyle style = MakeButtonStyle(0x123456, 0xABCDEF, true, 36);
  EXPECT_EQ(style.normal.overlayColor, 0x123456);
  EXPECT_EQ(style.normal.overlayAlpha, 200);
  EXPECT_EQ(style.hot.overlayAlpha, 255);
  EXPECT_EQ(style.normal.outerBorderWidth, 2);
  EXPECT_EQ(style.pressed.outerBorderWidth, 1);
  EXPECT_EQ(style.cornerRadius, 36);
  EXPECT_EQ(MakeButtonStyle(1, 2, false).hot.outerBorderAlpha, 0);
  // Wine has no blur behind windows: the call is skipped, not failed.
  EnableBlurBehind(window());
}

TEST_F(MainWindowTest, TheSaveButtonFollowsTheFocusOfAField) {
  const int hours = w().hours.GetComponentIndex();
  EXPECT_EQ(OnTimeFieldFocus(EventArgs{reinterpret_cast<intptr_t>(window()), w().title1.GetComponentIndex()}), 0);
  EXPECT_EQ(w().saveButton.Visible(), 0) << "a title is no time field";
  OnTimeFieldFocus(EventArgs{reinterpret_cast<intptr_t>(window()), hours});
  EXPECT_EQ(w().saveButton.Visible(), 1);
  RECT r = RectOf(w().saveButton);
  EXPECT_EQ(r.left, 380);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right - r.left, 140);
  EXPECT_EQ(r.bottom - r.top, 40);
  // A one-digit entry gets its zero when the field loses the focus.
  w().minutes.Text("7");
  OnTimeFieldBlur(EventArgs{reinterpret_cast<intptr_t>(window()), w().minutes.GetComponentIndex()});
  EXPECT_EQ(w().minutes.Text(), "07");
  EXPECT_EQ(w().saveButton.Visible(), 0);
  // At 1920 x 1080 the button is wider and a little higher.
  SetWindowPos(window(), nullptr, 0, 0, 1920, 1080, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(w().form.Width(), 1920);
  OnTimeFieldFocus(EventArgs{reinterpret_cast<intptr_t>(window()), hours});
  r = RectOf(w().saveButton);
  EXPECT_EQ(r.left, 820);
  EXPECT_EQ(r.top, 435);
  EXPECT_EQ(r.right - r.left, 280);
  EXPECT_EQ(r.bottom - r.top, 40);
}

}  // namespace
