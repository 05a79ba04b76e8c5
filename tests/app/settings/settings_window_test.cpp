#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "app/countdown/countdown_controller.h"
#include "app/countdown/main_window_settings.h"
#include "app/countdown/toast.h"
#include "app/settings/file_names.h"
#include "app/settings/window_shadow.h"
#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "settings_window_fixture.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"

namespace {

using test::SettingsWindowTest;

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(SettingsWindowTest, WithoutASettingsFileTheControlsHoldTheDefaults) {
  Build();
  EXPECT_EQ(s().backgroundPicker.Color(), 0xF58453u);
  EXPECT_EQ(s().fontPicker.Color(), 0xFFFFFFu);
  EXPECT_EQ(s().labelColor, 0x606060u);
  EXPECT_EQ(s().opacitySlider.Position(), 200);
  EXPECT_EQ(s().opacityCaption.Text(), "透明度 200");
  const bool ticked[] = {true, false, true, false, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s().options[i].Checked(), ticked[i]) << "option " << i + 1;
  EXPECT_EQ(s().ringtonePath, SettingsFolder + "钢琴2.mp3");
  EXPECT_EQ(s().ringtoneName.Text(), "钢琴2.mp3");
  EXPECT_EQ(s().previewButton.Text(), "试听");
  // Built hidden, and its shadow with it.
  EXPECT_FALSE(IsWindowVisible(settingsWindow()));
  const HWND shadow = GetWindowShadow(settingsWindow());
  ASSERT_TRUE(IsWindow(shadow));
  EXPECT_FALSE(IsWindowVisible(shadow));
  EXPECT_EQ(GetShadowSettings(shadow), (ShadowSettings{.color = 0x606060, .size = 5, .strength = 50, .cornerRadius = 5}));
  // The countdown reads the window's values.
  const MainWindowSettings current = CurrentSettings();
  EXPECT_EQ(current.opacity, 200);
  EXPECT_EQ(current.ringtonePath, s().ringtonePath);
  EXPECT_TRUE(current.remindOnEnd);
}

// Hidden after a show, the window keeps no picture of its own or of its controls; the next
// show paints them again as they were.
TEST_F(SettingsWindowTest, HiddenItKeepsNoPicturesAndItsNextShowLooksTheSame) {
  Build();
  const auto presented = [&] { return s().form.Painting().Composite() && !s().form.Painting().IsPaintPending(); };
  s().form.Visible(1);
  ASSERT_TRUE(test::PumpUntil(presented, 5000));
  const test::PixelBuffer shown = SettingsBackBuffer();
  ASSERT_FALSE(shown.empty());

  s().form.Visible(0);
  EXPECT_FALSE(s().form.Painting().Composite());
  EXPECT_FALSE(s().form.Painting().BackgroundCache());
  RegistryEntry* entry = RegistryEntryOf(settingsWindow());
  ASSERT_NE(entry, nullptr);
  for (int index = 1; index <= entry->ComponentCount(); ++index) {
    if (const ComponentRecord* record = entry->Component(index)) {
      EXPECT_FALSE(record->surface) << "component " << index;
    }
  }

  s().form.Visible(1);
  ASSERT_TRUE(test::PumpUntil(presented, 5000));
  const test::PixelBuffer again = SettingsBackBuffer();
  EXPECT_EQ(again.width, shown.width);
  EXPECT_TRUE(again.pixels == shown.pixels) << "the show paints every control as it was";
}

TEST_F(SettingsWindowTest, ControlsSitWhereTheLayoutPutsThem) {
  Build();
  EXPECT_EQ(s().form.Width(), 485);
  EXPECT_EQ(s().form.Height(), 555);
  const struct {
    const char* name;
    const UiControl& control;
    RECT bounds;
  } cases[] = {
      {"title line", s().titleLine, {0, 50, 485, 52}},
      {"theme line", s().themeLine, {110, 95, 430, 96}},
      {"background picker", s().backgroundPicker, {100, 125, 180, 155}},
      {"font picker", s().fontPicker, {270, 125, 350, 155}},
      {"opacity slider", s().opacitySlider, {110, 170, 370, 200}},
      {"glass", s().options[0], {40, 210, 340, 240}},
      {"transparent", s().options[1], {40, 245, 340, 275}},
      {"controls", s().options[2], {40, 280, 340, 310}},
      {"titles", s().options[3], {40, 315, 340, 345}},
      {"ringtone line", s().ringtoneLine, {110, 395, 430, 396}},
      {"name box", s().ringtoneName, {100, 425, 260, 455}},
      {"preview", s().previewButton, {210, 425, 260, 455}},
      {"reset", s().resetButton, {100, 475, 260, 511}},
      {"reminder", s().options[4], {285, 423, 405, 453}},
      {"close", s().closeButton, {451, 20, 473, 40}},
  };
  for (const auto& c : cases) {
    const RECT r = c.control.GetBounds();
    EXPECT_EQ((std::array<LONG, 4>{r.left, r.top, r.right, r.bottom}),
              (std::array<LONG, 4>{c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom}))
        << c.name;
  }
  // Six rows of 35 pixels, the fifth a separator.
  EXPECT_EQ(s().ringtoneMenu.GetItemCount(), 6);
}

TEST_F(SettingsWindowTest, TheFileFillsTheControlsWithExactSwitchWords) {
  WriteSetting("ysz1", "255");
  WriteSetting("ysz2", "0");
  WriteSetting("cktmd", "90");
  WriteSetting("mp3lj", "D:\\音乐\\一二三四五六七八九.mp3");
  WriteSetting("mblxg", "JIA");   // not exactly "jia": on
  WriteSetting("szxzk2", "ZHEN");  // not exactly "zhen": off
  WriteSetting("szxzk3", "jia");
  WriteSetting("szxzk4", "zhen");
  WriteSetting("wchzdtx", "jia");
  Build();
  EXPECT_EQ(s().backgroundPicker.Color(), 255u);
  EXPECT_EQ(s().fontPicker.Color(), 0u);
  EXPECT_EQ(s().opacitySlider.Position(), 90);
  EXPECT_EQ(s().opacityCaption.Text(), "透明度 90");
  EXPECT_EQ(s().ringtoneName.Text(), "一二三四五六七八") << "eight characters, the extension cut off";
  const bool ticked[] = {true, false, false, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s().options[i].Checked(), ticked[i]) << "option " << i + 1;
  EXPECT_EQ(ThemeColor, 255u) << "the main window took the theme from the window";
}

TEST_F(SettingsWindowTest, ResetRestoresTheDefaultsButTheFirstPianoToneAndKeepsOptionsThreeAndFour) {
  WriteSetting("ysz1", "255");
  WriteSetting("cktmd", "90");
  WriteSetting("mblxg", "jia");
  WriteSetting("szxzk2", "zhen");
  WriteSetting("szxzk3", "jia");
  WriteSetting("szxzk4", "zhen");
  WriteSetting("wchzdtx", "jia");
  Build();
  PressButton(s().resetButton);
  EXPECT_EQ(ThemeColor, 0xF58453u);
  EXPECT_EQ(s().backgroundPicker.Color(), 0xF58453u);
  EXPECT_EQ(s().fontPicker.Color(), 0xFFFFFFu);
  EXPECT_EQ(s().opacitySlider.Position(), 200);
  EXPECT_EQ(s().opacityCaption.Text(), "透明度 200");
  EXPECT_EQ(s().ringtonePath, SettingsFolder + "钢琴1.mp3");
  EXPECT_EQ(s().ringtoneName.Text(), "钢琴1.mp3");
  const bool ticked[] = {true, false, false, true, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s().options[i].Checked(), ticked[i]) << "option " << i + 1;
  EXPECT_EQ(MainGround() >> 24, 200u) << "the main window shows the reset opacity at once";
  EXPECT_EQ(ReadSetting("cktmd"), "90") << "the reset writes nothing";
}

// The file after an exit: the eleven keys in their order, and the preset keys only as the
// start-up stored them.
TEST_F(SettingsWindowTest, SavingWritesTheKeysInOrderAndNoPreset) {
  Build();
  DeleteFileA(settingsPath.c_str());
  s().fontPicker.Color(0x0000FF);
  SaveSettings();
  SaveTitles();
  const std::string text = FileText(settingsPath);
  const char* keys[] = {"cktmd", "ysz1", "ysz2", "bqztys", "bqztdx", "mp3lj",
                        "mblxg", "szxzk2", "szxzk3", "szxzk4", "wchzdtx", "btwb1", "btwb2"};
  size_t last = 0;
  for (const char* key : keys) {
    const size_t at = text.find("[" + std::string(key) + "]");
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at + 1, last) << key << " comes after the one before";
    last = at + 1;
  }
  for (const char* preset : {"yszsjxs", "yszsjfz", "yszsjm"}) EXPECT_EQ(text.find(preset), std::string::npos);
  EXPECT_EQ(ReadSetting("ysz2"), "255");
  EXPECT_EQ(ReadSetting("cktmd"), "200");
  EXPECT_EQ(ReadSetting("mblxg"), "zhen");
  EXPECT_EQ(ReadSetting("szxzk2"), "jia");
  EXPECT_EQ(ReadSetting("mp3lj"), SettingsFolder + "钢琴2.mp3");
}

TEST_F(SettingsWindowTest, ChosenColoursShowOnTheMainWindowAtOnce) {
  Build();
  COLORREF answer = 0x0000FF;
  SetColorDialogForTesting([&](CHOOSECOLORA& dialog) -> BOOL {
    dialog.rgbResult = answer;
    return TRUE;
  });
  s().backgroundPicker.ChooseColor();
  EXPECT_EQ(ThemeColor, 0x0000FFu);
  const uint32_t ground = MainGround();
  EXPECT_EQ(ground >> 24, 200u);
  EXPECT_NEAR(static_cast<int>((ground >> 16) & 0xFF), 255 * 200 / 255, 2) << "red";
  EXPECT_EQ(ground & 0xFFFF, 0u);
  EXPECT_EQ(s().opacitySlider.Look().filledColor, 0x0000FFu) << "the slider takes the theme colour";

  answer = 0x00FF00;
  s().fontPicker.ChooseColor();
  EXPECT_EQ(FontColor, 0x00FF00u);
  EXPECT_EQ(ThemeColor, 0x0000FFu);
  SetColorDialogForTesting({});
}

TEST_F(SettingsWindowTest, OpacityFollowsTheSliderByMouseKeysAndWheel) {
  Build();
  s().form.Visible(1);
  Slider& slider = s().opacitySlider;
  const RECT thumb = slider.ThumbRect();
  const int grip = (thumb.left + thumb.right) / 2;
  const int y = (thumb.top + thumb.bottom) / 2;
  auto at = [&](int x) { return MAKELPARAM(slider.GetHostX() + x, slider.GetHostY() + y); };
  SendMessageW(settingsWindow(), WM_MOUSEMOVE, 0, at(grip));
  SendMessageW(settingsWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at(grip));
  SendMessageW(settingsWindow(), WM_MOUSEMOVE, MK_LBUTTON, at(grip - 60));
  SendMessageW(settingsWindow(), WM_LBUTTONUP, 0, at(grip - 60));
  const int dragged = slider.Position();
  ASSERT_LT(dragged, 200);
  EXPECT_EQ(s().opacityCaption.Text(), "透明度 " + std::to_string(dragged));
  EXPECT_EQ(BackBuffer().At(20, w().form.Height() - 20) >> 24, static_cast<uint32_t>(dragged))
      << "the step's own picture shows the opacity";
  EXPECT_EQ(MainGround() >> 24, static_cast<uint32_t>(dragged));

  // Keys and the wheel apply it at once as well, not only at the next start.
  SendComponentMessage(slider.GetComponentIndex(), settingsWindow(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(slider.Position(), dragged + 1);
  EXPECT_EQ(s().opacityCaption.Text(), "透明度 " + std::to_string(dragged + 1));
  EXPECT_EQ(MainGround() >> 24, static_cast<uint32_t>(dragged + 1));
  SendComponentMessage(slider.GetComponentIndex(), settingsWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(slider.Position(), dragged);
  EXPECT_EQ(MainGround() >> 24, static_cast<uint32_t>(dragged));
  EXPECT_EQ(CurrentSettings().opacity, dragged);
}

TEST_F(SettingsWindowTest, TheLeastOpacityAndTheTransparentMaximisedWindow) {
  WriteSetting("cktmd", "0");
  Build();
  EXPECT_EQ(s().opacitySlider.Position(), 1) << "a stored 0 would hide the window for good";
  EXPECT_EQ(MainGround() >> 24, 1u);

  PressButton(s().resetButton);
  s().form.Visible(1);
  // At the normal width the option waits for the window to be maximised.
  Click(s().options[1]);
  ASSERT_TRUE(s().options[1].Checked());
  EXPECT_EQ(MainGround() >> 24, 200u);
  w().form.Width(1200);
  Click(s().options[1]);
  Click(s().options[1]);
  EXPECT_EQ(MainGround() >> 24, 1u) << "maximised and ticked: all but transparent";
  Click(s().options[1]);
  EXPECT_FALSE(s().options[1].Checked());
  EXPECT_EQ(MainGround() >> 24, 200u) << "unticked: the opacity, whatever the width";
}

TEST_F(SettingsWindowTest, OptionsHideTheMainWindowsPartsAtOnceAndGlassOffIsToldInAToast) {
  Build();
  s().form.Visible(1);
  Click(s().options[2]);
  EXPECT_FALSE(s().options[2].Checked());
  EXPECT_NE(w().controlArea.Visible(), 0);
  Click(s().options[2]);
  EXPECT_EQ(w().controlArea.Visible(), 0);
  Click(s().options[3]);
  EXPECT_EQ(w().title1.Visible(), 0);
  EXPECT_EQ(w().title2.Visible(), 0);
  Click(s().options[3]);
  EXPECT_NE(w().title1.Visible(), 0);

  std::string toast;
  CatchNextToast(toast);
  Click(s().options[0]);
  EXPECT_FALSE(s().options[0].Checked());
  EXPECT_EQ(toast, kGlassOffToast);
  EXPECT_FALSE(CurrentSettings().frostedGlass);
}

TEST_F(SettingsWindowTest, PreviewPlaysAndStopsWithBothCaptions) {
  Build();
  s().form.Visible(1);
  Click(s().previewButton);
  EXPECT_EQ(s().previewButton.Text(), "停止");
  EXPECT_EQ(w().alertLink.Text(), "停止");
  EXPECT_TRUE(timers.Runs(kRingtonePollTimerId));
  ASSERT_TRUE(SettleRingtone());
  ASSERT_EQ(ringtone.played, (std::vector<std::string>{SettingsFolder + "钢琴2.mp3"}));
  PressButton(s().previewButton);
  ASSERT_TRUE(SettleRingtone());
  EXPECT_FALSE(ringtone.playing);
  EXPECT_EQ(s().previewButton.Text(), "试听");
  EXPECT_EQ(w().alertLink.Text(), "提醒");
  EXPECT_FALSE(timers.Runs(kRingtonePollTimerId));

  // The end of the track found by the poll puts both back.
  PressButton(s().previewButton);
  ASSERT_TRUE(SettleRingtone());
  ASSERT_TRUE(EndTrack());
  OnRingtonePoll();
  EXPECT_EQ(s().previewButton.Text(), "试听");
  EXPECT_EQ(w().alertLink.Text(), "提醒");

  // The close button silences it and hides the window; nothing is left saying "停止".
  PressButton(s().previewButton);
  Click(s().closeButton);
  ASSERT_TRUE(SettleRingtone());
  EXPECT_FALSE(ringtone.playing);
  EXPECT_FALSE(IsWindowVisible(settingsWindow()));
  EXPECT_EQ(s().previewButton.Text(), "试听");
  EXPECT_EQ(w().alertLink.Text(), "提醒");

  // An empty name box has nothing to play.
  s().ringtoneName.Text("");
  PressButton(s().previewButton);
  ASSERT_TRUE(SettleRingtone());
  EXPECT_EQ(ringtone.played.size(), 3u);
}

TEST_F(SettingsWindowTest, AMissingRingtoneIsToldAtThePreviewAndAtZero) {
  Build();
  ringtone.answer = RingtoneStart::kMissing;
  std::string toast;
  PressButton(s().previewButton);
  ASSERT_TRUE(SettleRingtone());
  // Told once the poll hears of it.
  CatchNextToast(toast);
  OnRingtonePoll();
  EXPECT_EQ(toast, kRingtoneMissingToast);
  EXPECT_EQ(s().previewButton.Text(), "试听") << "nothing plays";
  EXPECT_FALSE(timers.Runs(kRingtonePollTimerId));

  WriteSetting("yszsjm", "1");
  Press(w().startButton.GetComponentIndex());
  Tick(1000);
  ASSERT_TRUE(SettleRingtone());
  CatchNextToast(toast);
  OnRingtonePoll();
  EXPECT_EQ(toast, kRingtoneMissingToast);
  EXPECT_EQ(w().alertLink.Text(), "提醒");
  EXPECT_TRUE(timers.Runs(kOvertimeTimerId)) << "the overtime counts all the same";
}

TEST_F(SettingsWindowTest, TheRingtoneMenuChoosesABuiltInToneAndStopsThePreview) {
  Build();
  const HWND menu = s().ringtoneMenu.GetWindow();
  const struct {
    int item;
    const char* path;  // in the settings folder; nullptr: unchanged
  } cases[] = {{1, "铃声.mp3"}, {2, "人声.mp3"}, {3, "钢琴1.mp3"}, {4, "钢琴2.mp3"}, {5, nullptr}, {9, nullptr}};
  for (const auto& c : cases) {
    SetRingtonePath(SettingsFolder + "铃声.mp3");
    PressButton(s().previewButton);
    ASSERT_TRUE(SettleRingtone());
    ASSERT_TRUE(ringtone.playing);
    OnRingtoneMenuChosen(EventArgs{reinterpret_cast<intptr_t>(menu), c.item});
    ASSERT_TRUE(SettleRingtone());
    EXPECT_FALSE(ringtone.playing) << c.item;
    EXPECT_EQ(s().previewButton.Text(), "试听") << c.item;
    const std::string expected = SettingsFolder + (c.path ? c.path : "铃声.mp3");
    EXPECT_EQ(s().ringtonePath, expected) << c.item;
    EXPECT_EQ(s().ringtoneName.Text(), LeftChars(FileNameFromPath(expected, true), 8)) << c.item;
  }
  // Another menu's event changes nothing.
  OnRingtoneMenuChosen(EventArgs{reinterpret_cast<intptr_t>(MainMenu().GetWindow()), 3});
  EXPECT_EQ(s().ringtonePath, SettingsFolder + "铃声.mp3");
}

TEST_F(SettingsWindowTest, ARightPressOnTheNameBoxOpensTheMenu) {
  Build();
  s().form.Visible(1);
  const RECT box = s().ringtoneName.GetBounds();
  const LPARAM at = MAKELPARAM(box.left + 20, box.top + 10);
  SendMessageW(settingsWindow(), WM_MOUSEMOVE, 0, at);
  SendMessageW(settingsWindow(), WM_RBUTTONDOWN, MK_RBUTTON, at);
  SendMessageW(settingsWindow(), WM_RBUTTONUP, 0, at);
  EXPECT_TRUE(IsWindowVisible(s().ringtoneMenu.GetWindow()));
  s().ringtoneMenu.HideMenuChain(true);
  OnRingtoneNameBoxPressed(
      EventArgs{reinterpret_cast<intptr_t>(settingsWindow()), s().previewButton.GetComponentIndex(), 5, 5, 0});
  EXPECT_FALSE(IsWindowVisible(s().ringtoneMenu.GetWindow()));
}

// The import through the dialog's seam, with real files: only an MP3 that opens is copied
// into the settings folder and chosen.
class RingtoneImportTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    source = std::string(temp) + "import_source_" + std::to_string(GetCurrentProcessId()) + "\\";
    SettingsFolder = std::string(temp) + "import_folder_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(source.c_str(), nullptr);
    CreateDirectoryA(SettingsFolder.c_str(), nullptr);
    SetOpenFileDialogForTesting([this](OPENFILENAMEA& dialog) -> BOOL {
      asked.push_back({dialog.lpstrTitle, dialog.lpstrInitialDir, dialog.hwndOwner});
      if (answer.empty()) return FALSE;
      lstrcpynA(dialog.lpstrFile, answer.c_str(), static_cast<int>(dialog.nMaxFile));
      return TRUE;
    });
  }
  void TearDown() override {
    for (const std::string& folder : {source, SettingsFolder}) {
      WIN32_FIND_DATAA found;
      const HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
      if (find != INVALID_HANDLE_VALUE) {
        do DeleteFileA((folder + found.cFileName).c_str());
        while (FindNextFileA(find, &found));
        FindClose(find);
      }
      RemoveDirectoryA(folder.c_str());
    }
    SettingsWindowTest::TearDown();
  }
  void Choose(const std::string& path) {
    answer = path;
    OnRingtoneMenuChosen(EventArgs{reinterpret_cast<intptr_t>(s().ringtoneMenu.GetWindow()), kImportRingtoneItem});
  }
  static bool Exists(const std::string& path) { return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

  struct Asked {
    std::string title, folder;
    HWND owner;
  };
  std::vector<Asked> asked;
  std::string answer, source;
};

TEST_F(RingtoneImportTest, OnlyAnMp3ThatOpensIsCopiedAndChosen) {
  Build();
  const std::string before = s().ringtonePath;
  const std::string song = source + "我的铃声.mp3";
  ASSERT_TRUE(CopyFileW(ToWide(std::string(RINGTONE_DIR) + "\\piano1.mp3").c_str(), ToWide(song).c_str(), FALSE));
  std::ofstream(source + "text.mp3") << "no sound here";
  std::ofstream(source + "song.wav") << "RIFF";

  std::string toast;
  for (const std::string& bad : {source + "text.mp3", source + "song.wav", source + "gone.mp3"}) {
    CatchNextToast(toast);
    Choose(bad);
    EXPECT_EQ(toast, kUnplayableRingtoneToast) << bad;
    EXPECT_EQ(s().ringtonePath, before) << bad;
    EXPECT_FALSE(Exists(SettingsFolder + FileNameFromPath(bad, true))) << bad;
  }
  Choose("");
  EXPECT_EQ(s().ringtonePath, before) << "cancelled";

  Choose(song);
  EXPECT_EQ(s().ringtonePath, SettingsFolder + "我的铃声.mp3");
  EXPECT_TRUE(Exists(SettingsFolder + "我的铃声.mp3"));
  EXPECT_EQ(s().ringtoneName.Text(), "我的铃声.mp3");
  // A tone named like a built-in one keeps its own copy.
  const std::string named = source + "钢琴1.mp3";
  ASSERT_TRUE(CopyFileW(ToWide(song).c_str(), ToWide(named).c_str(), FALSE));
  Choose(named);
  EXPECT_EQ(s().ringtonePath, SettingsFolder + "导入_钢琴1.mp3");

  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].title, "铃声选择");
  EXPECT_EQ(asked[0].owner, settingsWindow()) << "owned by the settings window it was opened from";
  EXPECT_FALSE(asked[0].folder.empty());
  EXPECT_EQ(asked[0].folder.back(), '\\');
}

TEST(FileNamesTest, NameAndExtensionOfAPath) {
  const struct {
    const char* path;
    const char* withExtension;
    const char* without;
    const char* extension;
  } cases[] = {
      {"C:\\音乐\\钢琴2.mp3", "钢琴2.mp3", "钢琴2", ".mp3"},
      {"a.mp3", "a.mp3", "a", ".mp3"},
      {"C:\\folder\\", "", "", ""},
      {"C:\\folder\\readme", "readme", "readme", ""},
      {"C:\\a.b\\c.tar.gz", "c.tar.gz", "c.tar", ".gz"},
      // The second byte of 淺 is a backslash: the name is not cut there.
      {"D:\\歌\\淺.mp3", "淺.mp3", "淺", ".mp3"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameFromPath(c.path, true), c.withExtension) << c.path;
    EXPECT_EQ(FileNameFromPath(c.path, false), c.without) << c.path;
    EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
  }
}

TEST(FileNamesTest, TheOpenDialogGetsItsFilterAndPutsTheFolderBack) {
  char start[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, start);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string filter, title, folder;
  DWORD size = 0, index = 0;
  SetOpenFileDialogForTesting([&](OPENFILENAMEA& dialog) -> BOOL {
    const char* p = dialog.lpstrFilter;
    while (*p) p += lstrlenA(p) + 1;
    filter.assign(dialog.lpstrFilter, p + 1);
    title = dialog.lpstrTitle;
    folder = dialog.lpstrInitialDir;
    size = dialog.lStructSize;
    index = dialog.nFilterIndex;
    SetCurrentDirectoryA(temp);
    lstrcpyA(dialog.lpstrFile, "C:\\x\\y.mp3");
    return TRUE;
  });
  EXPECT_EQ(ShowOpenFileDialog(nullptr, {.filter = "所有文件(*.mp3)|*.MP3|所有文件(*.*)|*.*"}), "C:\\x\\y.mp3");
  static const char expected[] = "所有文件(*.mp3)\0*.MP3\0所有文件(*.*)\0*.*\0\0";
  EXPECT_EQ(filter, std::string(expected, sizeof(expected) - 1));
  EXPECT_EQ(title, "打开文件");
  EXPECT_EQ(folder, start) << "without a folder it opens in the current one";
  EXPECT_EQ(size, sizeof(OPENFILENAMEA));
  EXPECT_EQ(index, 1u);
  char now[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, now);
  EXPECT_STREQ(now, start) << "the folder is put back";

  ShowOpenFileDialog(nullptr, {.initialFolder = std::string(temp), .keepCurrentFolder = true});
  EXPECT_EQ(folder, temp);
  GetCurrentDirectoryA(MAX_PATH, now);
  EXPECT_NE(std::string(now), std::string(start)) << "asked to, it stays where the dialog left it";
  SetCurrentDirectoryA(start);
  SetOpenFileDialogForTesting([](OPENFILENAMEA&) -> BOOL { return FALSE; });
  EXPECT_EQ(ShowOpenFileDialog(nullptr), "");
  SetOpenFileDialogForTesting({});
}

}  // namespace
