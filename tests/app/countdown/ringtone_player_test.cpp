#include "app/countdown/ringtone_player.h"

#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/text.h"
#include "support/waits.h"

namespace {

// Devices the media control interface holds open in this process.
int OpenDevices() {
  wchar_t answer[32] = {};
  mciSendStringW(L"sysinfo all quantity open", answer, 32, nullptr);
  return _wtoi(answer);
}

// A folder of its own under the temporary folder, with a space and Chinese in its name,
// holding a copy of the bell ringtone, a text file that is no sound and a file whose name
// holds a double quote where the system allows none.
class RingtoneTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"铃声 test " + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    bell = FromWide(folder + L"\\bell copy.mp3");
    ASSERT_TRUE(CopyFileW((ToWide(RINGTONE_DIR) + L"\\bell.mp3").c_str(), ToWide(bell).c_str(), FALSE));
    notSound = FromWide(folder + L"\\note.mp3");
    HANDLE file = CreateFileW(ToWide(notSound).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "no sound here", 13, &written, nullptr);
    CloseHandle(file);
  }
  void TearDown() override {
    DeleteFileW(ToWide(bell).c_str());
    DeleteFileW(ToWide(notSound).c_str());
    RemoveDirectoryW(folder.c_str());
  }

  std::wstring folder;
  std::string bell, notSound;
};

// Notes what the ringtone asks of the windows.
struct RecordingHost : RingtoneHost {
  bool timerOn = false;
  std::vector<RingtoneCaptions> captions;
  void StartPollTimer() override { timerOn = true; }
  void StopPollTimer() override { timerOn = false; }
  void ShowCaptions(const RingtoneCaptions& shown) override { captions.push_back(shown); }
};

TEST_F(RingtoneTest, PlaysOurMp3AndThePollFindsItsEnd) {
  RecordingHost host;
  Ringtone ringtone(host, "RingtoneTest");
  ASSERT_EQ(ringtone.Start(bell), RingtoneStart::kPlaying);
  EXPECT_TRUE(host.timerOn);
  ASSERT_EQ(host.captions.size(), 1u);
  EXPECT_EQ(host.captions[0].alertLink, "停止");
  EXPECT_EQ(host.captions[0].previewButton, "停止");
  const int length = ringtone.Player().Length();
  EXPECT_GT(length, 500) << "milliseconds";
  EXPECT_EQ(OpenDevices(), 1) << "the length is read on the playing device";

  // The countdown window's timer polls it until it ends.
  const DWORD started = GetTickCount();
  int lastPosition = 0;
  bool advanced = false;
  test::WaitFor(
      [&] {
        const int position = ringtone.Player().Position();
        advanced = advanced || position > lastPosition;
        lastPosition = std::max(lastPosition, position);
        ringtone.OnPollTick();
        return !ringtone.IsPlaying();
      },
      length + 10000);
  const DWORD took = GetTickCount() - started;
  EXPECT_FALSE(ringtone.IsPlaying()) << "the end was not found";
  EXPECT_TRUE(advanced) << "the position moved while it played";
  EXPECT_GE(took + 300, static_cast<DWORD>(length)) << "it ended only after the track";
  EXPECT_FALSE(host.timerOn);
  ASSERT_EQ(host.captions.size(), 2u);
  EXPECT_EQ(host.captions[1].alertLink, "提醒");
  EXPECT_EQ(host.captions[1].previewButton, "试听");
  EXPECT_EQ(OpenDevices(), 0) << "nothing stays open";
}

TEST_F(RingtoneTest, StopAndARestartLeaveOneDeviceAtMost) {
  RecordingHost host;
  Ringtone ringtone(host, "RingtoneTest");
  ASSERT_EQ(ringtone.Start(bell), RingtoneStart::kPlaying);
  ASSERT_TRUE(test::WaitFor([&] { return ringtone.Player().Position() >= 300; }, 10000)) << "the track did not play";
  ASSERT_EQ(ringtone.Start(bell), RingtoneStart::kPlaying) << "a start while it plays begins again";
  EXPECT_EQ(OpenDevices(), 1);
  EXPECT_LT(ringtone.Player().Position(), 300);
  ringtone.Stop();
  EXPECT_FALSE(ringtone.IsPlaying());
  EXPECT_FALSE(host.timerOn);
  EXPECT_EQ(host.captions.back().alertLink, "提醒");
  EXPECT_EQ(OpenDevices(), 0);
  ringtone.OnPollTick();
  EXPECT_EQ(OpenDevices(), 0);

  // The player's destructor closes what plays.
  {
    RingtonePlayer player("RingtoneTest2");
    ASSERT_EQ(player.Play(bell), RingtoneStart::kPlaying);
    EXPECT_EQ(OpenDevices(), 1);
  }
  EXPECT_EQ(OpenDevices(), 0);
}

// Nothing plays, nothing stays open, the captions stay silent and the caller learns why.
TEST_F(RingtoneTest, RefusedMissingAndUnplayableFilesEndAtOnce) {
  const struct {
    const char* what;
    std::string path;
    std::string alias;
    RingtoneStart result;
  } cases[] = {
      {"a quote in the path", FromWide(folder) + "\\x\" alias y", "RingtoneTest", RingtoneStart::kRefused},
      {"a quote in the alias", bell, "Ring\"tone", RingtoneStart::kRefused},
      {"a space in the alias", bell, "Ring tone", RingtoneStart::kRefused},
      {"no alias", bell, "", RingtoneStart::kRefused},
      {"a missing file", FromWide(folder) + "\\gone.mp3", "RingtoneTest", RingtoneStart::kMissing},
      {"a folder", FromWide(folder), "RingtoneTest", RingtoneStart::kMissing},
      {"no sound", notSound, "RingtoneTest", RingtoneStart::kOpenFailed},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    host.timerOn = true;
    Ringtone ringtone(host, c.alias);
    EXPECT_EQ(ringtone.Start(c.path), c.result) << c.what;
    EXPECT_FALSE(ringtone.IsPlaying()) << c.what;
    EXPECT_FALSE(host.timerOn) << c.what;
    ASSERT_EQ(host.captions.size(), 1u) << c.what;
    EXPECT_EQ(host.captions[0].alertLink, "提醒") << c.what;
    EXPECT_EQ(OpenDevices(), 0) << c.what;
  }
  EXPECT_TRUE(IsMciSafeText("C:\\铃声 文件夹\\a.mp3"));
  EXPECT_FALSE(IsMciSafeText("a\"b"));
}

}  // namespace
