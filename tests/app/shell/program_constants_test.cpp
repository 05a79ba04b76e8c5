#include <windows.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "app/shell/program_constants.h"
#include "app/shell/text.h"
#include "app/shell/ringtone_files.h"
#include "app/shell/single_instance.h"

namespace {

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string AppDataFolder() {
  wchar_t path[MAX_PATH];
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
  return FromWide(path);
}

// A fresh folder under the temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = FromWide(temp) + "壳测试" + std::to_string(GetCurrentProcessId()) + "\\";
    test::RemoveFolder(ToWide(path_));
    CreateDirectoryW(ToWide(path_).c_str(), nullptr);
  }
  ~TempFolder() { test::RemoveFolder(ToWide(path_)); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(ProgramConstants, AreSetInTheirOrderAndFormat) {
  const ScopedInstanceMarkForTesting mark;  // the program's single-instance guard runs
  InitProgramConstants();
  EXPECT_EQ(ServerBaseUrl.rfind("https://", 0), 0u);
  EXPECT_EQ(AppId, "10022");
  ASSERT_EQ(ApiKey.size(), 32u);
  for (char c : ApiKey) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << ApiKey;
  ASSERT_EQ(ApiSecret.size(), 32u);
  for (char c : ApiSecret) EXPECT_TRUE(IsAlnum(c));
  EXPECT_EQ(SignRequests, 1);
  EXPECT_EQ(AppVersion, "2.01");
  EXPECT_EQ(ProductName, "Marlo倒计时");

  const std::string appData = AppDataFolder();
  EXPECT_EQ(SettingsFolder, appData + "\\tessun\\Marlo倒计时\\");
  EXPECT_TRUE(DirectoryExists(SettingsFolder));
  EXPECT_EQ(SettingsFilePath, SettingsFolder + "pelot.dll");

  EXPECT_FALSE(WebSite.empty());
  EXPECT_EQ(ThemeColor, RGB(83, 132, 245));
  EXPECT_FALSE(CompanyName.empty());
  EXPECT_FALSE(ContactNumber.empty());
  EXPECT_EQ(LabelTextColor, RGB(96, 96, 96));
  EXPECT_EQ(AppFontName, "微软雅黑");
}

TEST(ProgramConstants, TheInstanceEventHasANameOfItsOwn) {
  const std::string name = kInstanceEventName;
  ASSERT_EQ(name.size(), 32u);
  for (char c : name) EXPECT_TRUE(IsAlnum(c));
  const ScopedInstanceMarkForTesting mark;
  InitProgramConstants();
  EXPECT_NE(name, ApiSecret);
  HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, ToWide(name).c_str());
  EXPECT_NE(event, nullptr);
  if (event) CloseHandle(event);
}

TEST(ProgramConstants, SettingsFolderNeedsAnApplicationDataFolder) {
  EXPECT_EQ(SettingsFolderFor("C:\\Users\\x\\AppData\\Roaming", "Marlo倒计时"),
            "C:\\Users\\x\\AppData\\Roaming\\tessun\\Marlo倒计时\\");
  EXPECT_EQ(SettingsFolderFor("C:\\data\\", "P"), "C:\\data\\tessun\\P\\");
  EXPECT_EQ(SettingsFolderFor("", "Marlo倒计时"), "");
}

TEST(Folders, CreateTestAndFindFoldersAndFiles) {
  TempFolder temp;
  const std::string nested = temp.path() + "甲\\乙 丙";
  EXPECT_FALSE(DirectoryExists(nested));
  EXPECT_FALSE(FileExists(nested));
  EXPECT_TRUE(CreateDirectoryPath(nested));
  EXPECT_TRUE(DirectoryExists(temp.path() + "甲"));
  EXPECT_TRUE(DirectoryExists(nested));
  EXPECT_TRUE(FileExists(nested));  // a folder counts as well
  EXPECT_TRUE(CreateDirectoryPath(nested + "\\"));  // already there

  const std::string file = temp.path() + "甲\\文件.txt";
  ASSERT_TRUE(test::WriteFileBytes(ToWide(file), "x"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(CreateDirectoryPath(file + "\\下面"));  // a file stands in the way

  EXPECT_FALSE(DirectoryExists(""));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(CreateDirectoryPath(""));
}

TEST(Fonts, FindsInstalledFamilies) {
  EXPECT_TRUE(IsFontInstalled("微软雅黑"));
  EXPECT_TRUE(IsFontInstalled("宋体"));
  EXPECT_FALSE(IsFontInstalled("NoSuchFamilyAtAll"));
  EXPECT_TRUE(IsFontInstalled("", L"WenQuanYi Micro Hei"));
  EXPECT_FALSE(IsFontInstalled("", L"NoSuchFamilyAtAll"));
  EXPECT_TRUE(IsFontInstalled(""));  // any family at all
}

TEST(BuiltInRingtones, ThreeCarryAnId3v24TagAndTheFourthStartsWithAFrameHeader) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(test::ExpectedRingtone(i).substr(0, 4), std::string("ID3\x04", 4)) << i;
  const std::string last = test::ExpectedRingtone(3);
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(last[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(last[1]) & 0xFE, 0xFA);  // frame sync, MPEG-1, Layer III
}

TEST(BuiltInRingtones, AreWrittenWhereMissingOrDifferentUnlessTheMarkerExists) {
  TempFolder temp;
  const std::wstring folder = ToWide(temp.path());
  WriteBuiltInRingtones(temp.path());
  for (int i = 0; i < kBuiltInRingtoneCount; ++i) {
    const std::string expected = test::ExpectedRingtone(i);
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(test::ReadFileBytes(test::RingtonePath(folder, i)), expected) << kBuiltInRingtones[i].fileName;
  }

  ASSERT_TRUE(test::WriteFileBytes(test::RingtonePath(folder, 0), "changed"));
  // A file that already holds its bytes is not written again: its time stays.
  const FILETIME old{0x10000000, 0x01C00000};
  {
    HANDLE file = CreateFileW(test::RingtonePath(folder, 1).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
  }
  WriteBuiltInRingtones(temp.path());
  EXPECT_EQ(test::ReadFileBytes(test::RingtonePath(folder, 0)), test::ExpectedRingtone(0));
  WIN32_FILE_ATTRIBUTE_DATA kept{};
  ASSERT_TRUE(GetFileAttributesExW(test::RingtonePath(folder, 1).c_str(), GetFileExInfoStandard, &kept));
  EXPECT_EQ(CompareFileTime(&kept.ftLastWriteTime, &old), 0);

  ASSERT_TRUE(CreateDirectoryW((folder + ToWide(kRingtoneMarkerName)).c_str(), nullptr));
  ASSERT_TRUE(test::WriteFileBytes(test::RingtonePath(folder, 0), "changed"));
  WriteBuiltInRingtones(temp.path());
  EXPECT_EQ(test::ReadFileBytes(test::RingtonePath(folder, 0)), "changed");
}

TEST(BuiltInRingtones, WithoutAFolderNothingIsWritten) {
  TempFolder temp;
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(ToWide(temp.path()).c_str()));
  WriteBuiltInRingtones("");
  SetCurrentDirectoryW(previous);
  for (int i = 0; i < kBuiltInRingtoneCount; ++i) {
    EXPECT_FALSE(FileExists(temp.path() + kBuiltInRingtones[i].fileName));
  }
}

// Each generated ringtone opens, has a length and plays through MCI.
TEST(BuiltInRingtones, PlayThroughTheMediaControlInterface) {
  for (const wchar_t* name : {L"bell.mp3", L"voice.mp3", L"piano1.mp3", L"piano2.mp3"}) {
    const std::wstring path = ToWide(RINGTONE_DIR) + L"\\" + name;
    ASSERT_EQ(mciSendStringW((L"open \"" + path + L"\" type mpegvideo alias tone").c_str(), nullptr, 0, nullptr), 0u)
        << FromWide(name);
    mciSendStringW(L"set tone time format milliseconds", nullptr, 0, nullptr);
    wchar_t answer[64] = {};
    EXPECT_EQ(mciSendStringW(L"status tone length", answer, 64, nullptr), 0u);
    EXPECT_GT(_wtoi(answer), 1500) << FromWide(name);
    EXPECT_EQ(mciSendStringW(L"play tone", nullptr, 0, nullptr), 0u);
    EXPECT_EQ(mciSendStringW(L"status tone mode", answer, 64, nullptr), 0u);
    EXPECT_EQ(std::wstring(answer), L"playing") << FromWide(name);
    mciSendStringW(L"close tone", nullptr, 0, nullptr);
  }
}

}  // namespace
