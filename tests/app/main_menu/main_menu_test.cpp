#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/countdown/main_window_settings.h"
#include "app/main_menu/about_box.h"
#include "app/main_menu/main_menu.h"
#include "app/shell/product_settings.h"
#include "app/shell/settings_file.h"
#include "app/shell/program_constants.h"
#include "app/shell/text.h"
#include "app/countdown/countdown_window_fixture.h"
#include "support/pixels.h"
#include "support/test_windows.h"

namespace {

std::vector<std::wstring> opened;

HINSTANCE WINAPI RecordOpen(HWND, LPCWSTR, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
  opened.emplace_back(file ? file : L"");
  return reinterpret_cast<HINSTANCE>(33);
}

// The main window as the program has it, with the menu's routines installed and the shell's
// opening recorded.
class MainMenuTest : public test::CountdownWindowTest {
 protected:
  void SetUp() override {
    CountdownWindowTest::SetUp();
    AboutWindow.Create();
    AppVersion = "2.01";
    CompanyName = "Example Studio";
    ContactNumber = "10000000";
    WebSite = "https://www.example.com/";
    opened.clear();
    SetShellOpenRoutineForTesting(RecordOpen);
    InstallMainMenu();
    LoadMainWindowSettings();
  }
  void TearDown() override {
    SetShellOpenRoutineForTesting(nullptr);
    SetShowSettingsRoutine(nullptr);
    if (HWND about = AboutBoxWindow()) DestroyWindow(about);
    AboutWindow.Destroy();
    CountdownWindowTest::TearDown();
  }

  void ClickCaption(int button, int component = -1) {
    OnCaptionButtonClicked(EventArgs{reinterpret_cast<intptr_t>(window()),
                                     component < 0 ? w().captionBar.GetComponentIndex() : component, button});
  }
  void Choose(int item, HWND menu = nullptr) {
    OnMainMenuChosen(EventArgs{reinterpret_cast<intptr_t>(menu ? menu : MainMenu().GetWindow()), item});
  }
  static AboutBoxParts& About() { return *AboutWindow->parts; }
  // A left press on a control of the about box, as the form raises it.
  static void PressInAbout(const UiControl& control) {
    const HWND box = AboutBoxWindow();
    RECT r = About().form.Input().GetComponentRect(control.GetComponentIndex());
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(box, WM_MOUSEMOVE, 0, at);
    SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(box, WM_LBUTTONUP, 0, at);
    test::PumpMessagesFor(20);
  }
};

TEST_F(MainMenuTest, TheCaptionButtonsOpenTheMenuMinimiseAndMaximise) {
  ShowWindow(window(), SW_SHOW);
  RECT placed{};
  GetWindowRect(window(), &placed);
  // The menu opens at the pointer: over the menu button, as a person presses it.
  SetCursorPos(placed.left + 751, placed.top + 25);
  OnMainWindowMouseEnter(window());
  EXPECT_EQ(w().menu.GetWindow(), nullptr) << "nothing of the menu before its first show";
  ClickCaption(1);
  const HWND menu = w().menu.GetWindow();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(IsWindowVisible(menu));
  RECT shown{};
  GetWindowRect(menu, &shown);
  EXPECT_LE(std::abs(shown.left - (placed.left + 751)), 160) << "beside the pointer";
  // The window's picture with the menu's laid over it where it stands.
  w().form.Redraw(true, true);
  test::PumpMessagesFor(100);
  test::PixelBuffer picture = BackBuffer();
  GdiFlush();
  const test::PixelBuffer menuPicture =
      test::ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(w().menu.BackBuffer().Dc(), OBJ_BITMAP)));
  ASSERT_FALSE(menuPicture.empty());
  int opaque = 0;
  for (int y = 0; y < menuPicture.height; ++y)
    for (int x = 0; x < menuPicture.width; ++x) {
      const int px = shown.left - placed.left + x, py = shown.top - placed.top + y;
      if (menuPicture.AlphaAt(x, y) == 0 || px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
      picture.pixels[static_cast<size_t>(py) * picture.width + px] = menuPicture.At(x, y);
      ++opaque;
    }
  EXPECT_GT(opaque, 150 * 4 * 35 / 2) << "the menu's four rows are drawn";
  test::SaveScreenshot(picture, "main_menu_open");
  w().menu.HideMenuChain(true);

  ClickCaption(3);
  EXPECT_TRUE(IsZoomed(window()));
  EXPECT_EQ(w().timePanel.Width(), 1000);
  w().form.Redraw(true, true);
  test::PixelBuffer maximised = BackBuffer();
  EXPECT_EQ(maximised.width, w().form.Width());
  test::SaveScreenshot(maximised, "main_window_maximised");
  ClickCaption(3);
  EXPECT_EQ(w().form.Width(), 900);

  ClickCaption(2);
  EXPECT_TRUE(IsIconic(window()));
  ShowWindow(window(), SW_RESTORE);

  // Another control's click, or no control's, does nothing.
  ClickCaption(3, w().startButton.GetComponentIndex());
  ClickCaption(3, 0);
  EXPECT_FALSE(IsZoomed(window()));
}

TEST_F(MainMenuTest, TheCloseButtonAndExitEndTheProgramWithSettingsAndTitlesSaved) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // One name for the process that ends and this one, which reads what it saved.
  SettingsFilePath = std::string(temp) + "main_menu_exit_test.ini";
  for (const int item : {0, 4}) {
    DeleteFileA(SettingsFilePath.c_str());
    w().title1.Text("标题一");
    if (item == 0) {
      EXPECT_EXIT(ClickCaption(4), testing::ExitedWithCode(0), "");
    } else {
      EXPECT_EXIT(Choose(item), testing::ExitedWithCode(0), "");
    }
    EXPECT_EQ(ReadSetting("cktmd"), "200") << item;
    EXPECT_EQ(ReadSetting("btwb1"), "标题一") << item;
  }
  DeleteFileA(SettingsFilePath.c_str());
  SettingsFilePath = settingsPath;
}

TEST_F(MainMenuTest, TheMenuOpensTheSettingsTheContactPageAndTheAboutBox) {
  int settingsShown = 0;
  Choose(1);  // nothing installed yet: nothing happens
  SetShowSettingsRoutine([&] { ++settingsShown; });
  Choose(1);
  EXPECT_EQ(settingsShown, 1);
  Choose(2);
  EXPECT_EQ(opened, std::vector<std::wstring>{ToWide(ContactPageUrl())});
  Choose(3);
  EXPECT_TRUE(AboutBoxWindow());
  // Only the main menu's own window counts.
  Choose(1, window());
  EXPECT_EQ(settingsShown, 1);
}

TEST_F(MainMenuTest, TheAboutBoxShowsTheProgramsOwnVersionAndItsLinksOpenInTheShell) {
  ShowAboutBox();
  const HWND box = AboutBoxWindow();
  ASSERT_TRUE(box);
  EXPECT_TRUE(IsWindowVisible(box));
  RECT r{};
  GetWindowRect(box, &r);
  EXPECT_EQ(r.right - r.left, kAboutBoxWidth);
  EXPECT_EQ(r.bottom - r.top, kAboutBoxHeight);
  EXPECT_EQ(About().labels[0].Text(), "Marlo倒计时V2.01");
  EXPECT_EQ(About().labels[1].Text(), "Example Studio 版权所有");
  EXPECT_EQ(About().logo.Width(), 100);
  test::PumpMessagesFor(100);
  test::SaveWindowScreenshot(box, "about_box");
  const test::PixelBuffer pixels = test::ReadWindowPixels(box);
  EXPECT_EQ(pixels.At(20, 100), 0xFFFFFFFFu) << "white ground";
  EXPECT_NE(pixels.At(176, 243), 0xFFFFFFFFu) << "the first contact button";

  PressInAbout(About().buttons[1]);
  PressInAbout(About().buttons[2]);
  PressInAbout(About().labels[1]);
  const std::vector<std::wstring> expected{ToWide(MessengerChatLink("10000000")),
                                           ToWide(MessengerChatLink(PRODUCT_SECOND_CONTACT_NUMBER)),
                                           L"https://www.example.com/"};
  EXPECT_EQ(opened, expected);

  // A second request brings the first box forward instead of making another.
  SetForegroundWindow(window());
  ShowAboutBox();
  EXPECT_EQ(AboutBoxWindow(), box);
  EXPECT_EQ(GetForegroundWindow(), box);

  PressInAbout(About().buttons[0]);
  EXPECT_TRUE(test::PumpUntil([] { return AboutBoxWindow() == nullptr; }, 2000));
  ShowAboutBox();
  EXPECT_TRUE(AboutBoxWindow()) << "a closed box opens again";
}

TEST(MessengerChat, OnlyADigitNumberMakesALink) {
  const std::string link = MessengerChatLink("10000000");
  EXPECT_EQ(link.rfind(std::string(PRODUCT_MESSENGER_SCHEME) + "://", 0), 0u) << link;
  EXPECT_NE(link.find("uin=10000000&"), std::string::npos) << link;
  for (const char* bad : {"", "123 456", "1&uin=2", "12\"3", "１２３"}) EXPECT_EQ(MessengerChatLink(bad), "") << bad;
}

}  // namespace
