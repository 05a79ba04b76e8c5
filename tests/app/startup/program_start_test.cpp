// The real program: its settings folder, its ringtones and its single instance.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/shell/program_constants.h"
#include "app/shell/text.h"
#include "app/shell/ringtone_files.h"
#include "support/child_process.h"
#include "support/pixels.h"
#include "support/test_windows.h"

namespace {

// The program's settings folder in the prefix that this test shares with it.
std::wstring ProgramSettingsFolder() {
  wchar_t appData[MAX_PATH];
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE));
  return std::wstring(appData) + L"\\tessun\\Marlo倒计时\\";
}

bool AllRingtonesWritten(const std::wstring& folder) {
  for (int i = 0; i < kBuiltInRingtoneCount; ++i) {
    if (test::ReadFileBytes(test::RingtonePath(folder, i)) != test::ExpectedRingtone(i)) return false;
  }
  return true;
}

bool NoRingtoneExists(const std::wstring& folder) {
  for (int i = 0; i < kBuiltInRingtoneCount; ++i) {
    if (GetFileAttributesW(test::RingtonePath(folder, i).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  }
  return true;
}

// Runs the program until it has started (WM_QUIT waits in its queue until the message
// loop) and lets it end.
DWORD RunProgramOnce() {
  test::ChildProcess program;
  if (!program.Start(test::ProgramExePath())) return 255;
  EXPECT_EQ(program.Width(), test::AskedWidth()) << "the width of the started program";
  if (!program.PostQuit() || !program.Wait(20000)) return 255;
  return program.ExitCode();
}

class ProgramStart : public testing::Test {
 protected:
  ProgramStart() : folder_(ProgramSettingsFolder()) { test::RemoveFolder(folder_); }
  ~ProgramStart() override { test::RemoveFolder(folder_); }
  const std::wstring folder_;
};

TEST_F(ProgramStart, AFirstStartCreatesTheSettingsFolderWithTheBuiltInRingtones) {
  ASSERT_EQ(GetFileAttributesW(folder_.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(RunProgramOnce(), 0u);
  ASSERT_NE(GetFileAttributesW(folder_.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(AllRingtonesWritten(folder_));

  // A ringtone the user changed is written again at the next start ...
  ASSERT_TRUE(test::WriteFileBytes(test::RingtonePath(folder_, 0), "changed"));
  ASSERT_EQ(RunProgramOnce(), 0u);
  EXPECT_TRUE(AllRingtonesWritten(folder_));

  // ... unless the marker stands in the folder.
  ASSERT_TRUE(test::WriteFileBytes(folder_ + ToWide(kRingtoneMarkerName), ""));
  ASSERT_TRUE(test::WriteFileBytes(test::RingtonePath(folder_, 0), "changed"));
  ASSERT_TRUE(DeleteFileW(test::RingtonePath(folder_, 3).c_str()));
  ASSERT_EQ(RunProgramOnce(), 0u);
  EXPECT_EQ(test::ReadFileBytes(test::RingtonePath(folder_, 0)), "changed");
  EXPECT_EQ(GetFileAttributesW(test::RingtonePath(folder_, 3).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProgramStart, TheMainWindowShowsWithTheFirstRunsPreset) {
  test::ChildProcess program;
  ASSERT_TRUE(program.Start(test::ProgramExePath()));
  // The program's own: tests of the window elsewhere make windows of the same class.
  HWND window = nullptr;
  ASSERT_TRUE(test::PumpUntil(
      [&] {
        for (window = FindWindowExW(nullptr, nullptr, L"marlobizhi", nullptr); window;
             window = FindWindowExW(nullptr, window, L"marlobizhi", nullptr)) {
          DWORD process = 0;
          GetWindowThreadProcessId(window, &process);
          if (process == program.ProcessId() && IsWindowVisible(window)) return true;
        }
        return false;
      },
      20000));
  RECT placed{};
  GetWindowRect(window, &placed);
  EXPECT_EQ(placed.right - placed.left, 900);
  EXPECT_EQ(placed.bottom - placed.top, 600);
  EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  // For people to look at, named after the width of the program under test. Its picture is
  // more than a ground and a frame: titles, digits and links are drawn.
  BOOL is32Bit = FALSE;
  IsWow64Process(program.ProcessHandle(), &is32Bit);
  test::PixelBuffer screen;
  EXPECT_TRUE(test::PumpUntil(
      [&] {
        screen = test::ReadScreenPixels(placed);
        return std::set<uint32_t>(screen.pixels.begin(), screen.pixels.end()).size() > 64;
      },
      10000));
  test::SaveScreenshot(screen, is32Bit ? "program_main_window_32bit" : "program_main_window_64bit");
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Marlo倒计时");
  // The first run stored the 60 seconds it shows.
  const std::wstring settings = folder_ + L"pelot.dll";
  wchar_t seconds[16] = {};
  GetPrivateProfileStringW(L"yszsjm", L"zhi", L"", seconds, 16, settings.c_str());
  EXPECT_STREQ(seconds, L"60");
  // The settings window is built when the main menu first shows it, not at start.
  for (HWND found = FindWindowExW(nullptr, nullptr, nullptr, L"设置"); found;
       found = FindWindowExW(nullptr, found, nullptr, L"设置")) {
    DWORD process = 0;
    GetWindowThreadProcessId(found, &process);
    EXPECT_NE(process, program.ProcessId());
  }
  ASSERT_TRUE(program.PostQuit());
  ASSERT_TRUE(program.Wait(20000));
  EXPECT_EQ(program.ExitCode(), 0u);
}

TEST_F(ProgramStart, ASecondStartEndsAtOnceAndLeavesTheFirstUndisturbed) {
  test::ChildProcess first;
  ASSERT_TRUE(first.Start(test::ProgramExePath()));
  ASSERT_TRUE(test::PumpUntil([&] { return AllRingtonesWritten(folder_); }, 20000));
  // Clear what the first one wrote, so that a write by the second would show.
  ASSERT_TRUE(test::PumpUntil(
      [&] {
        for (int i = 0; i < kBuiltInRingtoneCount; ++i) DeleteFileW(test::RingtonePath(folder_, i).c_str());
        return NoRingtoneExists(folder_);
      },
      5000));

  test::ChildProcess second;
  ASSERT_TRUE(second.Start(test::ProgramExePath()));
  ASSERT_TRUE(second.Wait(20000));
  EXPECT_EQ(second.ExitCode(), 0u);
  EXPECT_EQ(second.Output(), "");
  EXPECT_TRUE(NoRingtoneExists(folder_));

  EXPECT_TRUE(first.Running());
  ASSERT_TRUE(first.PostQuit());
  ASSERT_TRUE(first.Wait(20000));
  EXPECT_EQ(first.ExitCode(), 0u);

  // With the first one gone, a new start runs: it writes its ringtones and stays.
  test::ChildProcess third;
  ASSERT_TRUE(third.Start(test::ProgramExePath()));
  ASSERT_TRUE(test::PumpUntil([&] { return AllRingtonesWritten(folder_); }, 20000));
  EXPECT_FALSE(third.Wait(1000));
  ASSERT_TRUE(third.PostQuit());
  ASSERT_TRUE(third.Wait(20000));
  EXPECT_EQ(third.ExitCode(), 0u);
}

TEST_F(ProgramStart, AProgramStartedByAnUpdateWaitsForTheOneItReplacesThenRemovesIt) {
  // The replaced program: running, so that it holds the single instance.
  test::ChildProcess old;
  ASSERT_TRUE(old.Start(test::ProgramExePath()));
  ASSERT_TRUE(test::PumpUntil([&] { return AllRingtonesWritten(folder_); }, 20000));

  // The new one in a folder of its own, beside the executable the update set aside.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"更新启动" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring executable = folder + L"\\app.exe", setAside = executable + L".old";
  ASSERT_TRUE(CopyFileW(test::ProgramExePath().c_str(), executable.c_str(), FALSE));
  ASSERT_TRUE(test::WriteFileBytes(setAside, "the replaced executable"));
  // A download that outlived the program that made it.
  const std::wstring staleDownload = folder + L"\\BexoMD5.exe.tmp";
  ASSERT_TRUE(test::WriteFileBytes(staleDownload, "half a download"));
  HANDLE oldHandle = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), old.ProcessHandle(), GetCurrentProcess(), &oldHandle,
                              SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0));
  test::ChildProcess updated;
  ASSERT_TRUE(updated.Start(executable, L"/updated-from:" + std::to_wstring(reinterpret_cast<uintptr_t>(oldHandle))));
  CloseHandle(oldHandle);

  // It waits rather than ending as a second instance.
  EXPECT_FALSE(updated.Wait(1500));
  EXPECT_NE(GetFileAttributesW(setAside.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW(staleDownload.c_str()), INVALID_FILE_ATTRIBUTES) << "not while another instance may be downloading";
  ASSERT_TRUE(old.PostQuit());
  ASSERT_TRUE(old.Wait(20000));

  // Then it removes the old executable and the stale download, and runs as the one instance.
  EXPECT_TRUE(test::PumpUntil([&] { return GetFileAttributesW(setAside.c_str()) == INVALID_FILE_ATTRIBUTES; }, 20000));
  EXPECT_TRUE(test::PumpUntil([&] { return GetFileAttributesW(staleDownload.c_str()) == INVALID_FILE_ATTRIBUTES; }, 20000));
  EXPECT_FALSE(updated.Wait(1000));
  ASSERT_TRUE(updated.PostQuit());
  ASSERT_TRUE(updated.Wait(20000));
  EXPECT_EQ(updated.ExitCode(), 0u);
  DeleteFileW(executable.c_str());
  DeleteFileW(staleDownload.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
