#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "app/shell/text.h"

namespace {

// A settings file of its own in the temporary folder, removed afterwards.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    path_ = std::string(folder) + "settings_file_test_" + std::to_string(GetCurrentProcessId()) + ".ini";
    DeleteFileA(path_.c_str());
    saved_ = SettingsFilePath;
    SettingsFilePath = path_;
  }
  void TearDown() override {
    SettingsFilePath = saved_;
    DeleteFileA(path_.c_str());
  }
  void WriteFile(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string FileText() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string path_;
  std::string saved_;
};

TEST_F(SettingsFileTest, ValuesGoIntoASectionNamedAfterTheKey) {
  EXPECT_EQ(ReadSetting("ysz1"), "");  // no file yet
  WriteSetting("ysz1", "255");
  WriteSetting("btwb1", "倒计时标题");
  EXPECT_EQ(ReadSetting("ysz1"), "255");
  EXPECT_EQ(ReadSetting("btwb1"), "倒计时标题");
  const std::string text = FileText();
  EXPECT_NE(text.find("[ysz1]\r\nzhi=255"), std::string::npos) << text;
  // GBK bytes in the file, as the users' systems write them.
  EXPECT_NE(text.find("zhi=\xB5\xB9\xBC\xC6\xCA\xB1"), std::string::npos) << text;
}

TEST_F(SettingsFileTest, ALongValueIsReadWhole) {
  const std::string value(5000, 'x');
  WriteSetting("mp3lj", value);
  EXPECT_EQ(ReadSetting("mp3lj"), value);
}

// GBK text of exactly that many bytes: Chinese and ASCII mixed, ending in a character that is
// neither a blank nor a quote.
std::string MixedText(size_t bytes) {
  static const std::string piece = "倒计时标题 Title 可自定义编辑 0123456789 ";
  std::string text;
  while (text.size() + piece.size() <= bytes) text += piece;
  text.resize(bytes, 'x');
  text.back() = 'x';
  return text;
}

// Values around the length at which a 16-bit count wraps (64 KB) and at which UTF-16 of the
// value passes 64 KB, and far beyond: written into a new file and into one that holds a section
// already, each is read back whole and stands in the file as its GBK bytes.
TEST_F(SettingsFileTest, LongValuesAreWrittenAndReadBackWholeInTheFilesCodePage) {
  const struct {
    const char* name;
    std::string value;
  } cases[] = {
      {"63 KB", MixedText(63 * 1024)},
      {"64 KB", MixedText(64 * 1024)},
      {"65 KB", MixedText(65 * 1024)},
      {"96 KB of ASCII", std::string(96 * 1024, 'a')},
      {"512 K Chinese characters", [] {
         std::string text;
         for (int i = 0; i < 512 * 1024; ++i) text += "时";
         return text;
       }()},
      {"1 MB", MixedText(1024 * 1024)},
      {"4 MB", MixedText(4 * 1024 * 1024)},
  };
  const std::string existing = "[ysz1]\r\nzhi=倒计时\r\n";
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    DeleteFileA(path_.c_str());
    WriteSetting("btwb1", value);
    EXPECT_TRUE(FileText() == "[btwb1]\r\nzhi=" + value + "\r\n") << "a new file: " << FileText().size() << " bytes";
    EXPECT_TRUE(ReadSetting("btwb1") == value) << ReadSetting("btwb1").size() << " bytes read";

    WriteFile(existing);
    WriteSetting("btwb1", value);
    EXPECT_TRUE(FileText() == existing + "[btwb1]\r\nzhi=" + value + "\r\n") << "an existing file: " << FileText().size() << " bytes";
    EXPECT_TRUE(ReadSetting("btwb1") == value) << ReadSetting("btwb1").size() << " bytes read";
    EXPECT_EQ(ReadSetting("ysz1"), "倒计时");
  }
}

// The system drops blanks at a value's ends and a pair of quotes around it: such values go
// into the file quoted, and come back as they were. Every other value is written as it is.
TEST_F(SettingsFileTest, BlanksAndQuotesAtAValuesEndsComeBack) {
  const struct {
    std::string value;
    const char* inFile;  // the line as written
  } cases[] = {
      {" 前后的空格 ", "zhi=\" 前后的空格 \""},
      {"\t制表", "zhi=\"\t制表\""},
      {"末尾 ", "zhi=\"末尾 \""},
      {"  ", "zhi=\"  \""},
      {"\"引号\"", "zhi=\"\"引号\"\""},
      {"'单引号'", "zhi=\"'单引号'\""},
      {"\"", "zhi=\"\"\""},
      {"a\"", "zhi=\"a\"\""},
      {"中 间 的 空 格", "zhi=中 间 的 空 格"},
      {"a\"b'c", "zhi=a\"b'c"},
      {"", "zhi="},
      // Quoted, it fills the first read's room exactly.
      {" " + std::string(1022, 'x'), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.size() > 40 ? c.value.substr(0, 40) + "..." : c.value);
    DeleteFileA(path_.c_str());
    WriteSetting("btwb1", c.value);
    if (c.inFile) {
      EXPECT_EQ(FileText(), "[btwb1]\r\n" + std::string(c.inFile) + "\r\n");
    }
    EXPECT_EQ(ReadSetting("btwb1"), c.value);
  }
}

// What the earlier program wrote reads as it always did.
TEST_F(SettingsFileTest, AFileOfTheEarlierProgramReadsAsBefore) {
  WriteFile("[btwb1]\r\nzhi=  倒计时标题  \r\n[btwb2]\r\nzhi=\"第二行\"\r\n[ysz1]\r\nzhi=16090195\r\n"
            "[mp3lj]\r\nzhi=C:\\铃声\\钢琴1.mp3\r\n[yszsjm]\r\nzhi=\r\n");
  EXPECT_EQ(ReadSetting("btwb1"), "倒计时标题");
  EXPECT_EQ(ReadSetting("btwb2"), "第二行");
  EXPECT_EQ(ReadSetting("ysz1"), "16090195");
  EXPECT_EQ(ReadSetting("mp3lj"), "C:\\铃声\\钢琴1.mp3");
  EXPECT_EQ(ReadSetting("yszsjm"), "");
}

TEST_F(SettingsFileTest, WritingKeepsWhatElseTheFileHolds) {
  WriteFile("[other]\r\nkey=kept\r\n[ysz1]\r\nzhi=1\r\nextra=also kept\r\n");
  WriteSetting("ysz1", "255");
  const std::string text = FileText();
  EXPECT_NE(text.find("key=kept"), std::string::npos);
  EXPECT_NE(text.find("extra=also kept"), std::string::npos);
  EXPECT_EQ(ReadSetting("ysz1"), "255");
}

TEST_F(SettingsFileTest, NothingIsReadOrWrittenWithoutAPath) {
  SettingsFilePath.clear();
  WriteSetting("ysz1", "1");
  EXPECT_EQ(ReadSetting("ysz1"), "");
  EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsFileTest, SwitchesReadTheirDefaultUnlessTheExactWordSaysOtherwise) {
  struct Case {
    const char* stored;  // nullptr: missing
    bool defaultOn;
    bool expected;
  };
  const Case cases[] = {
      {nullptr, true, true}, {"", true, true},    {"jia", true, false}, {"JIA", true, true},
      {"zhen", true, true},  {nullptr, false, false}, {"zhen", false, true}, {"ZHEN", false, false},
      {"jia", false, false},
  };
  for (const Case& c : cases) {
    DeleteFileA(path_.c_str());
    if (c.stored) WriteSetting("mblxg", c.stored);
    EXPECT_EQ(ReadSettingSwitch("mblxg", c.defaultOn), c.expected)
        << (c.stored ? c.stored : "(missing)") << " default " << c.defaultOn;
  }
  WriteSettingSwitch("szxzk2", true);
  EXPECT_EQ(ReadSetting("szxzk2"), "zhen");
  WriteSettingSwitch("szxzk2", false);
  EXPECT_EQ(ReadSetting("szxzk2"), "jia");
}

TEST_F(SettingsFileTest, ColoursAndNumbersFallBackOnWhatIsNoNumber) {
  struct Case {
    const char* stored;
    COLORREF color;    // default 0xF58453
    int32_t opacity;   // default 200, held to 1..255
  };
  const Case cases[] = {
      {"255", 255, 255},          {"16777215", 0xFFFFFF, 255}, {"16777216", 0xF58453, 255},
      {"-1", 0xF58453, 1},        {"0", 0, 1},                 {"abc", 0xF58453, 200},
      {"", 0xF58453, 200},        {" 12x", 12, 12},            {"\xA3\xB1\xA3\xB2", 12, 12},  // full-width 12
      {"99999999999", 0xF58453, 255},
  };
  for (const Case& c : cases) {
    WriteSetting("ysz1", c.stored);
    EXPECT_EQ(ReadSettingColor("ysz1", 0xF58453), c.color) << c.stored;
    EXPECT_EQ(ReadSettingNumber("ysz1", 200, 1, 255), c.opacity) << c.stored;
  }
}

TEST_F(SettingsFileTest, AFileOfGarbageGivesTheDefaults) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  WriteFile(garbage);
  EXPECT_EQ(ReadSettingColor("ysz1", 0xF58453), 0xF58453u);
  EXPECT_EQ(ReadSettingNumber("cktmd", 200, 1, 255), 200);
  EXPECT_TRUE(ReadSettingSwitch("mblxg", true));
  EXPECT_FALSE(ReadSettingSwitch("szxzk2", false));
}

TEST(LeadingWholeNumber, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  };
  const Case cases[] = {
      {"60", 60},     {"05", 5},      {"  -5", -5}, {"+7x", 7},  {"\xA3\xAD\xA3\xB5", -5},  // full-width -5
      {"", std::nullopt},  {"x1", std::nullopt}, {"-", std::nullopt}, {"倒1", std::nullopt},
      {"2147483648", INT32_MAX}, {"-99999999999", INT32_MIN}, {"1.9", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingWholeNumber(c.text), c.expected) << c.text;
}

}  // namespace
